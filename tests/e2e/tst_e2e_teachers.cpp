// The administrator's teachers section against the real development server: a new teacher with a
// decimal-comma rate and a subject chip, then an edit that empties the phone and uploads a CV; the
// server's record is read back after every step.
#include "features/teachers/cv_upload_widget.h"
#include "features/teachers/teacher_form_dialog.h"
#include "support/app_harness.h"
#include "support/await.h"
#include "support/dev_server_process.h"
#include "ui/lists/list_toolbar.h"
#include "ui/lists/record_table_delegate.h"
#include "ui/lists/record_table_view.h"
#include "ui/widgets/form_field.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace dersova;
using dersova::test::AppHarness;
using dersova::test::DevServerProcess;
using dersova::test::saveAndClose;
using dersova::test::waitForDialog;
using dersova::test::waitUntil;

namespace {

// Sets the value directly instead of sending keystrokes. The form must contain a FormField of that
// name, as the result of the lookup is used at once.
void setText(QDialog *form, const char *field, const QString &text)
{
    form->findChild<FormField *>(QLatin1String(field))->setText(text);
}

} // namespace

// One scenario carries a single teacher from creation to edit; m_token reads the records straight
// from the server, independently of the window's own session.
class TestE2eTeachers : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // A skip in initTestCase skips the scenario as well, and cleanupTestCase then resets an
        // empty pointer.
        if (DevServerProcess::executable().isEmpty())
            QSKIP("DERSOVA_DEVSERVER is not set");
        m_server = std::make_unique<DevServerProcess>();
        QVERIFY2(m_server->start(), qPrintable(m_server->lastError()));
        m_token = m_server->signIn(QStringLiteral("admin@demo.dersova"));
        QVERIFY(!m_token.isEmpty());
    }
    void cleanupTestCase() { m_server.reset(); }

    void addThenEditWithCv()
    {
        AppHarness app(m_server->baseUrl());
        // The edit step clicks at a position computed from the table's layout, so the window gets
        // a fixed size instead of depending on the default one.
        app.window().resize(1280, 800);
        QVERIFY(app.signIn(QStringLiteral("admin@demo.dersova"), DevServerProcess::demoPassword()));
        QVERIFY(app.openSection(QStringLiteral("Müəllimlər")));
        auto *table = app.section()->findChild<RecordTableView *>(QStringLiteral("teachersTable"));
        // Waits for the seeded teachers to arrive, so the list is loaded before a new one is
        // added.
        QVERIFY(waitUntil([&] { return table->model()->rowCount() >= 8; }));

        app.section()->findChild<ListToolbar *>()->addButton()->click();
        QDialog *form = waitForDialog(QStringLiteral("teacherFormDialog"));
        QVERIFY(form);
        QPushButton *physics = nullptr;
        // The chips are polled for because they need not exist when the dialog opens. The "chip"
        // property tells them from the form's other push buttons, and the text picks the subject.
        QVERIFY(waitUntil([&] {
            for (QPushButton *chip : form->findChildren<QPushButton *>()) {
                if (chip->property("chip").toBool() && chip->text() == QStringLiteral("Fizika"))
                    physics = chip;
            }
            return physics != nullptr;
        }));
        setText(form, "firstNameField", QStringLiteral("Fərid"));
        setText(form, "lastNameField", QStringLiteral("Nağıyev"));
        // Entered in the local form: the record must hold +994505554433, with the spaces gone and
        // the leading 0 replaced by +994.
        setText(form, "phoneField", QStringLiteral("050 555 44 33"));
        // The decimal comma must arrive as the number 18.5, neither cut to 18 nor read as 185.
        setText(form, "hourlyRateField", QStringLiteral("18,5"));
        physics->click();
        // saveAndClose answers an empty text on success, so comparing it prints any other answer
        // when the save fails.
        QCOMPARE(saveAndClose(form), QString());

        QJsonObject stored;
        QVERIFY(waitUntil([&] {
            const auto list = m_server->request("GET", QStringLiteral("/teachers"), m_token, {},
                                               QUrlQuery{{QStringLiteral("search"), QStringLiteral("Nağıyev")}}).dataArray();
            // Each poll overwrites stored, so after the wait it holds the record from the
            // successful answer, and its uuid serves the final read.
            stored = list.isEmpty() ? QJsonObject() : list.first().toObject();
            return !stored.isEmpty();
        }));
        QCOMPARE(stored.value("hourly_rate").toDouble(), 18.5);
        QCOMPARE(stored.value("phone").toString(), QStringLiteral("+994505554433"));
        // The test never fills in a hire date; today's date is expected as the default.
        QCOMPARE(stored.value("hire_date").toString(), QDate::currentDate().toString(Qt::ISODate));
        QCOMPARE(stored.value("subjects").toArray().first()["name"].toString(), QStringLiteral("Fizika"));

        // The new teacher is the newest row: edit it, upload a CV, empty the phone.
        QVERIFY(waitUntil([&] { return table->model()->index(0, 0).data().toString() == QStringLiteral("Fərid Nağıyev"); }));
        // The actions in column 5 have no button to find, so the delegate supplies the rectangle
        // of action 1. visualRect works in viewport coordinates, which is why the click goes to
        // the viewport and not to the table.
        const QRect actions = table->visualRect(table->model()->index(0, 5));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, RecordTableDelegate::actionRect(actions, 1).center());
        form = waitForDialog(QStringLiteral("teacherFormDialog"));
        QVERIFY(form);
        // The directory and the file in it are removed when this object goes out of scope, so it
        // has to outlive the upload.
        QTemporaryDir dir;
        QFile cv(dir.filePath(QStringLiteral("Nağıyev CV.pdf")));
        QVERIFY(cv.open(QIODevice::WriteOnly));
        cv.write("%PDF-1.4\n1 0 obj << >> endobj\n%%EOF\n");
        // Closing flushes the buffered bytes, so the upload reads the complete file.
        cv.close();
        // Stands in for the file dialog, which the test could not operate. The path is captured by
        // value; the picker is static and so shared by all the widgets, hence the reset after the
        // upload.
        CvUploadWidget::setFilePicker([path = cv.fileName()](QWidget *) { return path; });
        auto *panel = form->findChild<CvUploadWidget *>();
        form->findChild<QPushButton *>(QStringLiteral("cvUpload"))->click();
        // Both conditions are needed: the path read below exists only once there is a CV, and the
        // save should not start during the upload.
        QVERIFY(waitUntil([&] { return panel->hasCv() && !panel->isBusy(); }));
        CvUploadWidget::setFilePicker({});
        // Copied before saving, because the panel belongs to the form that is about to close.
        const QString uploaded = *panel->cvPath();
        setText(form, "phoneField", QString());
        QCOMPARE(saveAndClose(form), QString());

        const QJsonObject edited = m_server->request("GET", QStringLiteral("/teachers/") + stored.value("uuid").toString(), m_token).dataObject();
        // Requires an explicit null: an absent member is Undefined and an empty text is a string,
        // so both would fail.
        QVERIFY(edited.value("phone").isNull());
        QVERIFY(edited.value("cv_path").toString().endsWith(QStringLiteral(".pdf")));
        QCOMPARE(edited.value("cv_path").toString(), uploaded);  // the save did not send an older path
    }

private:
    std::unique_ptr<DevServerProcess> m_server;
    QString m_token;
};

QTEST_MAIN(TestE2eTeachers)
#include "tst_e2e_teachers.moc"
