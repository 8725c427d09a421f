// The administrator's students section against the real development server: create through the
// form, find it in the list and by the search field, edit (a changed field and an emptied optional
// one), delete after the question; the server's records are read back after every step.
#include "shell/router.h"
#include "features/dashboard/dashboard_screen.h"
#include "features/students/students_table_model.h"
#include "ui/lists/record_table_view.h"
#include "app/app_container.h"
#include "support/app_harness.h"
#include "support/await.h"
#include "support/dev_server_process.h"
#include "support/round_trip.h"
#include "ui/widgets/form_field.h"
#include "ui/widgets/snack_bar.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using namespace dersova;
using dersova::test::AppHarness;
using dersova::test::clickAction;
using dersova::test::DevServerProcess;
using dersova::test::lastSnack;
using dersova::test::openDialog;
using dersova::test::snackShows;
using dersova::test::waitUntil;

namespace {

// A surname no seeded student has.
const QString kLastName = QStringLiteral("Şükürzadə");
// Not assumed unique, unlike the surname: the search by it accepts one or more rows and looks for
// the record's uuid among them.
const QString kFirstName = QStringLiteral("Gülnarə");

// Returns the inner QLineEdit, since the keystrokes go to it and not to the FormField around it;
// null when root has no FormField of that object name.
QLineEdit *fieldEdit(QWidget *root, const char *name)
{
    auto *field = root->findChild<FormField *>(QLatin1String(name));
    return field ? field->lineEdit() : nullptr;
}

// A missing field yields a marker text instead of an empty one. The check that the e-mail was
// emptied compares with an empty string, so an absent field would otherwise pass as an emptied
// one.
QString fieldText(QWidget *root, const char *name)
{
    auto *field = root->findChild<FormField *>(QLatin1String(name));
    return field ? field->text() : QStringLiteral("<no field %1>").arg(QLatin1String(name));
}

// The multi-line counterpart of fieldEdit, null when the area does not exist.
QPlainTextEdit *areaEdit(QWidget *root, const char *name)
{
    auto *area = root->findChild<FormTextArea *>(QLatin1String(name));
    return area ? area->textEdit() : nullptr;
}

// The form's error line while the form exists (a message for a failed wait).
QString formError(const QPointer<QDialog> &form)
{
    // The QPointer turns null once the dialog is destroyed, so a form deleted on closing gives an
    // empty message instead of a read through a dangling pointer.
    auto *label = form ? form->findChild<QLabel *>(QStringLiteral("formError")) : nullptr;
    return label ? label->text() : QString();
}

// True when the member is absent, null or an empty text.
bool isEmptyMember(const QJsonObject &o, const char *key)
{
    // value() answers Undefined for an absent key, which isNull() does not cover, hence the
    // separate test. A number 0 or a false does not count as empty.
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isUndefined() || v.isNull() || (v.isString() && v.toString().isEmpty());
}

} // namespace

// The whole life of one record is a single slot because each step needs the record the step before
// left behind. Actions go through the window, while the checks on stored data go through m_server
// with m_token.
class TestE2eStudents : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this once before the scenario; a skip or a failed check here keeps
    // createSearchEditDelete from running.
    void initTestCase();
    void createSearchEditDelete();
    void cleanupTestCase();

private:
    std::unique_ptr<DevServerProcess> m_server;
    // Comes from a sign-in of its own, apart from the window's session, so reading records back
    // does not depend on the program's client or its stored token.
    QString m_token;
};

void TestE2eStudents::initTestCase()
{
    if (DevServerProcess::executable().isEmpty())
        QSKIP("DERSOVA_DEVSERVER is not set");
    m_server = std::make_unique<DevServerProcess>();
    QVERIFY2(m_server->start(), qPrintable(m_server->lastError()));
    m_token = m_server->signIn(QStringLiteral("admin@demo.dersova"));
    QVERIFY(!m_token.isEmpty());
}

void TestE2eStudents::cleanupTestCase()
{
    // Does nothing when the test was skipped before a server was created.
    m_server.reset();
}

void TestE2eStudents::createSearchEditDelete()
{
    // Local to the slot, so the program is torn down before cleanupTestCase stops the server it
    // talks to.
    AppHarness app(m_server->baseUrl());
    QVERIFY(app.signIn(QStringLiteral("admin@demo.dersova"), DevServerProcess::demoPassword()));
    QVERIFY(app.openSection(QStringLiteral("Tələbələr")));
    QWidget *screen = app.section();
    QCOMPARE(screen->objectName(), QStringLiteral("studentsScreen"));

    auto *table = screen->findChild<RecordTableView *>(QStringLiteral("studentsTable"));
    auto *total = screen->findChild<QLabel *>(QStringLiteral("totalPill"));
    QVERIFY(table && total);
    auto *model = qobject_cast<StudentsTableModel *>(table->model());
    QVERIFY(model);
    // The baseline for all later totals comes from the server's meta.total, not from counting
    // rows, so it holds even if one answer carries only part of the records. With 40 seeded
    // students the pill must read 40 here, 41 after the creation and 40 again at the end.
    const int seeded = m_server->request("GET", QStringLiteral("/students"), m_token).json()
                           .value("meta").toObject().value("total").toInt();
    QVERIFY(seeded > 0);
    // The matching total shows that the first load has arrived; only after that does the model's
    // row count mean anything.
    QVERIFY2(waitUntil([&] { return table->isVisible() && total->text() == QStringLiteral("Cəmi: %1").arg(seeded); }),
             qPrintable(total->text()));
    QVERIFY(model->rowCount() > 0);

    // ---- Create through the form.
    QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("addButton")), Qt::LeftButton);
    QDialog *form = nullptr;
    // The assignment inside the condition keeps the dialog found by the successful poll for the
    // lines that follow.
    QVERIFY(waitUntil([&] { return (form = openDialog(QStringLiteral("studentFormDialog"))) != nullptr; }));
    AppHarness::type(fieldEdit(form, "firstNameField"), kFirstName);
    AppHarness::type(fieldEdit(form, "lastNameField"), kLastName);
    AppHarness::type(fieldEdit(form, "fatherNameField"), QStringLiteral("Əhməd"));
    AppHarness::type(fieldEdit(form, "phoneField"), QStringLiteral("+994553217788"));
    AppHarness::type(fieldEdit(form, "emailField"), QStringLiteral("gulnare.sukurzade@example.az"));
    AppHarness::type(areaEdit(form, "addressField"), QStringLiteral("Bakı, Nizami küç. 12"));
    AppHarness::type(fieldEdit(form, "parentNameField"), QStringLiteral("Səbinə Şükürzadə"));
    AppHarness::type(fieldEdit(form, "parentPhoneField"), QStringLiteral("+994503217788"));
    AppHarness::type(fieldEdit(form, "schoolField"), QStringLiteral("Bakı 23 saylı məktəb"));
    AppHarness::type(fieldEdit(form, "schoolGradeField"), QStringLiteral("9"));
    // The combo box is reached through its named wrapper, because the object name belongs to the
    // FormComboField.
    auto *gender = form->findChild<FormComboField *>(QStringLiteral("genderField"))->findChild<QComboBox *>();
    QVERIFY(gender);
    // findText answers -1 for an unknown label, which would clear the selection; the comparison of
    // the stored gender with "female" below would then fail.
    gender->setCurrentIndex(gender->findText(QStringLiteral("Qız")));
    QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("saveButton")), Qt::LeftButton);
    QPointer<QDialog> formGuard(form);
    // Hidden and destroyed both count as closed. A refused save leaves the form open, so the wait
    // runs out after 15 seconds and the form's error line explains the failure.
    QVERIFY2(waitUntil([&] { return !formGuard || !formGuard->isVisible(); }, 15000),
             qPrintable(formError(formGuard)));
    // A closed form alone does not tell a save from a cancel; the message does.
    QVERIFY2(waitUntil([] { return snackShows(QStringLiteral("Tələbə əlavə edildi")); }), qPrintable(lastSnack()));

    // The server holds the record as typed.
    QJsonArray found = m_server->searchStudents(m_token, kLastName);
    // Exactly one match: a form submitted twice would leave two records with this surname.
    QCOMPARE(found.size(), 1);
    QJsonObject stored = found.first().toObject();
    const QString uuid = stored.value("uuid").toString();
    QVERIFY(!uuid.isEmpty());
    QCOMPARE(stored.value("first_name").toString(), kFirstName);
    QCOMPARE(stored.value("last_name").toString(), kLastName);
    QCOMPARE(stored.value("father_name").toString(), QStringLiteral("Əhməd"));
    QCOMPARE(stored.value("phone").toString(), QStringLiteral("+994553217788"));
    QCOMPARE(stored.value("email").toString(), QStringLiteral("gulnare.sukurzade@example.az"));
    QCOMPARE(stored.value("parent_name").toString(), QStringLiteral("Səbinə Şükürzadə"));
    QCOMPARE(stored.value("school_name").toString(), QStringLiteral("Bakı 23 saylı məktəb"));
    QCOMPARE(stored.value("school_grade").toString(), QStringLiteral("9"));
    // The form shows "Qız" but the record holds "female", so this checks the translation from
    // label to stored value. The status below was never entered in the form.
    QCOMPARE(stored.value("gender").toString(), QStringLiteral("female"));
    QCOMPARE(stored.value("status").toString(), QStringLiteral("active"));

    // The list shows it and counts it.
    auto rowOf = [&](const QString &id) {
        // Scans only the rows the model holds at this moment and gives -1 when the record is not
        // among them. A reload can move rows, so the row is looked up again at each use instead of
        // being kept.
        for (int r = 0; r < model->rowCount(); ++r) {
            if (model->recordAt(r).uuid == id)
                return r;
        }
        return -1;
    };
    QVERIFY2(waitUntil([&] { return total->text() == QStringLiteral("Cəmi: %1").arg(seeded + 1); }), qPrintable(total->text()));
    QVERIFY(waitUntil([&] { return rowOf(uuid) >= 0; }));

    // ---- Search: typing into the search field narrows the list to the one record.
    auto *search = fieldEdit(screen, "searchField");
    QVERIFY(search);
    // Six letters in lower case, "şükürz" for "Şükürzadə": the search must match a part of the
    // name and ignore case for letters outside ASCII too.
    AppHarness::type(search, kLastName.left(6).toLower());
    QVERIFY2(waitUntil([&] { return total->text() == QStringLiteral("Cəmi: 1") && model->rowCount() == 1; }),
             qPrintable(total->text()));
    QCOMPARE(model->recordAt(0).uuid, uuid);
    // Something nobody is called: the empty view.
    AppHarness::retype(search, QStringLiteral("yoxdurbeleadam"));
    // The empty view also proves that the new text replaced the earlier filter, which had left one
    // row.
    QVERIFY(waitUntil([&] { return screen->findChild<QWidget *>(QStringLiteral("emptyView"))->isVisible(); }));
    AppHarness::retype(search, kFirstName);
    // The table has to be visible again in place of the empty view, because the next step clicks
    // inside one of its rows.
    QVERIFY(waitUntil([&] { return model->rowCount() >= 1 && rowOf(uuid) >= 0 && table->isVisible(); }));

    // ---- Edit: change the grade, empty the e-mail and the address.
    clickAction(table, rowOf(uuid), 2);  // edit
    QVERIFY(waitUntil([&] { return (form = openDialog(QStringLiteral("studentFormDialog"))) != nullptr; }));
    // Prefilled values show that the form opened for this record before anything is saved over it.
    QCOMPARE(fieldText(form, "firstNameField"), kFirstName);
    QCOMPARE(fieldText(form, "emailField"), QStringLiteral("gulnare.sukurzade@example.az"));
    AppHarness::retype(fieldEdit(form, "schoolGradeField"), QStringLiteral("10"));
    AppHarness::retype(fieldEdit(form, "emailField"), QString());
    areaEdit(form, "addressField")->selectAll();
    QTest::keyClick(areaEdit(form, "addressField"), Qt::Key_Delete);
    // Confirms the field is empty before saving, so the later check on the record tests the save
    // and not the typing.
    QCOMPARE(fieldText(form, "emailField"), QString());
    QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("saveButton")), Qt::LeftButton);
    // The guard must move to the second dialog. Left on the first one, which is already closed,
    // the wait below would succeed at once without waiting for this save.
    formGuard = form;
    QVERIFY2(waitUntil([&] { return !formGuard || !formGuard->isVisible(); }, 15000),
             qPrintable(formError(formGuard)));
    QVERIFY2(waitUntil([] { return snackShows(QStringLiteral("Tələbə yeniləndi")); }), qPrintable(lastSnack()));

    stored = m_server->getStudent(m_token, uuid);
    QCOMPARE(stored.value("school_grade").toString(), QStringLiteral("10"));
    // The cleared values have to reach the record: if the save left emptied fields out and the
    // server kept the old ones, the former e-mail would show up here.
    QVERIFY2(isEmptyMember(stored, "email"), qPrintable(stored.value("email").toString()));
    QVERIFY2(isEmptyMember(stored, "address"), qPrintable(stored.value("address").toString()));
    // What was not touched stays.
    QCOMPARE(stored.value("phone").toString(), QStringLiteral("+994553217788"));
    QCOMPARE(stored.value("parent_name").toString(), QStringLiteral("Səbinə Şükürzadə"));
    QCOMPARE(stored.value("gender").toString(), QStringLiteral("female"));
    // The list shows the new values.
    QVERIFY(waitUntil([&] {
        // Looked up on each poll, since a reload may move the row or briefly drop it. An unset
        // schoolGrade never equals the optional holding "10".
        const int r = rowOf(uuid);
        return r >= 0 && model->recordAt(r).schoolGrade == std::optional<QString>(QStringLiteral("10"));
    }));

    // ---- Delete: the question first; "Xeyr" keeps the record.
    clickAction(table, rowOf(uuid), 3);  // delete
    QDialog *confirm = nullptr;
    QVERIFY(waitUntil([&] { return (confirm = openDialog(QStringLiteral("confirmDialog"))) != nullptr; }));
    QTest::mouseClick(confirm->findChild<QPushButton *>(QStringLiteral("confirmNo")), Qt::LeftButton);
    // The question must be gone before the second round, or openDialog could return this old
    // dialog there.
    QVERIFY(waitUntil([&] { return !openDialog(QStringLiteral("confirmDialog")); }));
    // A deletion that does not happen leaves nothing to wait for, so a completed request through
    // the program's own client marks the point at which the record is read.
    QVERIFY(test::roundTrip(app.container().apiClient(), QStringLiteral("/health")));  // after anything the answer sent
    QCOMPARE(m_server->getStudent(m_token, uuid).value("uuid").toString(), uuid);

    clickAction(table, rowOf(uuid), 3);
    QVERIFY(waitUntil([&] { return (confirm = openDialog(QStringLiteral("confirmDialog"))) != nullptr; }));
    QTest::mouseClick(confirm->findChild<QPushButton *>(QStringLiteral("confirmYes")), Qt::LeftButton);
    QVERIFY2(waitUntil([] { return snackShows(QStringLiteral(" silindi")); }), qPrintable(lastSnack()));
    // The first-name filter is still active here, so the row has to leave the filtered list.
    QVERIFY(waitUntil([&] { return rowOf(uuid) < 0; }));
    QVERIFY(m_server->searchStudents(m_token, kLastName).isEmpty());
    // Reading by uuid complements the empty search: the record itself must be gone, not just left
    // out of search results.
    QCOMPARE(m_server->request("GET", QStringLiteral("/students/") + uuid, m_token).status, 404);
    // The deletion reaches other clients through the change feed.
    const QJsonObject pull = m_server->request("GET", QStringLiteral("/sync/pull"), m_token, QJsonValue(QJsonValue::Undefined),
                                               QUrlQuery{{QStringLiteral("since"), QStringLiteral("2000-01-01T00:00:00.000Z")}})
                                 .json();
    // The "since" moment lies far before the test, so the pull covers the deletion made just now;
    // deleted records are listed by uuid.
    QVERIFY(pull.value("tables").toObject().value("students").toObject().value("deleted").toArray().contains(uuid));
    // And the total is back where it started.
    AppHarness::retype(search, QString());
    // The search is cleared first because the total follows the filter, as the "Cəmi: 1" above
    // shows.
    QVERIFY2(waitUntil([&] { return total->text() == QStringLiteral("Cəmi: %1").arg(seeded); }), qPrintable(total->text()));
}

// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_MAIN(TestE2eStudents)
#include "tst_e2e_students.moc"
