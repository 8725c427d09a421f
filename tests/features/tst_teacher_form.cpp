// The teacher form and the teachers table: validation (amounts included), the bodies it sends,
// server refusals under their fields, the subject chips, and the CV panel following the server.
#include "features/teachers/cv_upload_widget.h"
#include "features/teachers/teacher_form_dialog.h"
#include "features/teachers/teachers_table_model.h"
#include "support/await.h"
#include "tst_students_fixture.h"
#include "ui/forms/dialog_fit.h"
#include "ui/widgets/form_field.h"
#include "ui/widgets/snack_bar.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

using namespace dersova;
using namespace dersova::test;

namespace {

// Drives the teacher form dialog against a fake server and checks the table's text helpers
// directly. The form tests build a FormFixture, which registers the lists' answers and opens the
// dialog; they then type into fields found by object name, await submit() or upload(), and read
// back either the recorded request or the error text. An answer meant for one save or upload is
// queued before that call. teacherJson() makes such an answer's teacher. The CV file picker and
// the last shown snack bar are static, so they outlive a single test, and a test that sets the
// picker empties it again.
QJsonObject teacherJson(int n, const QJsonObject &extra = {})
{
    QJsonObject o{{"id", n}, {"uuid", ContainerFixture::uuidN(n)}, {"first_name", "Kamran"}, {"last_name", "Əlizadə"}};
    // insert() replaces the value of a key that is already there, so extra can override a default
    // as well as add a key: teacherJson(5, {{"cv_path", "cv/new.docx"}}) keeps the name and gains
    // a CV path.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        o.insert(it.key(), it.value());
    return o;
}

// Opens the dialog on a new teacher, or on the given one, and holds it for the test. The dialog is
// a member of the derived class, so it is destroyed before the container and the server of the
// base that it works with.
struct FormFixture : ContainerFixture {
    std::unique_ptr<TeacherFormDialog> dialog;

    explicit FormFixture(std::optional<Teacher> teacher = std::nullopt)
    {
        // Both answers are registered before the dialog is built, so that whatever it reads while
        // it is built already has a reply.
        server.on("GET", "/teachers", FakeResponse::json(QJsonObject{{"data", QJsonArray{}}, {"meta", QJsonObject{}}}));
        server.on("GET", "/subjects", FakeResponse::json(QJsonObject{{"data", QJsonArray{
            QJsonObject{{"id", 1}, {"uuid", uuidN(101)}, {"name", "Riyaziyyat"}},
            QJsonObject{{"id", 2}, {"uuid", uuidN(102)}, {"name", "Fizika"}}}}}));
        dialog = std::make_unique<TeacherFormDialog>(*container, teacher);
        // The qualified name calls QWidget's own show(), whatever a derived class may declare
        // under that name.
        dialog->QWidget::show();
        // The chips depend on the subjects' answer, which comes later than the constructor. Tests
        // click chips right away, so the fixture waits for the last of the two.
        waitUntil([this] { return dialog->findChild<QPushButton *>("subjectChip2") != nullptr; });
    }
    FormField *field(const char *name) const { return dialog->findChild<FormField *>(name); }
    void type(const char *name, const QString &text) const { field(name)->setText(text); }
    // Searches for the base type, so it is not limited to text fields. A field without an error
    // reads as an empty string, and the name must exist in the dialog.
    QString errorOf(const char *name) const { return dialog->findChild<FormFieldBase *>(name)->error().value_or(QString()); }
    // Searches from the newest request back, so other requests sent after the save, such as a list
    // being read again, do not hide it. With no request of that method the result is an empty
    // object, in which each key is missing.
    QJsonObject lastBody(const QByteArray &method) const
    {
        for (int i = int(server.requests().size()) - 1; i >= 0; --i) {
            if (server.requests()[i].method == method)
                return server.requests()[i].json().toObject();
        }
        return {};
    }
};

// A saved teacher that several tests lean on: the uuid is the one in the PUT and CV paths, the
// monthly salary type turns the hourly field off, subject 2 checks the "Fizika" chip, and the old
// path gives the panel its PDF caption.
Teacher existing()
{
    Teacher t;
    t.id = 5;
    t.uuid = ContainerFixture::uuidN(5);
    t.firstName = "Kamran";
    t.lastName = "Əlizadə";
    t.phone = "+994501234567";
    t.gender = Gender::male;
    t.salaryType = SalaryType::monthly;
    t.monthlySalary = 1200;
    t.cvPath = "cv/old.pdf";
    t.subjectIds = {2};
    return t;
}

} // namespace

class TestTeacherForm : public QObject {
    Q_OBJECT
private slots:
    // Each row spoils one field. Words, a negative number and an empty text share one message in
    // the rate rows, so an empty rate is refused and not read as 0.
    void validation_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("blank first name") << "firstNameField" << "  " << "Ad mütləqdir";
        QTest::newRow("blank last name") << "lastNameField" << "" << "Soyad mütləqdir";
        QTest::newRow("short phone") << "phoneField" << "12345" << "Telefon nömrəsi düzgün deyil (məs: +994501234567)";
        QTest::newRow("bad email") << "emailField" << "ali@" << "Email düzgün formatda deyil";
        QTest::newRow("words as rate") << "hourlyRateField" << "on iki" << "Məbləğ 0 və ya müsbət ədəd olmalıdır (məs: 12,50)";
        QTest::newRow("negative rate") << "hourlyRateField" << "-3" << "Məbləğ 0 və ya müsbət ədəd olmalıdır (məs: 12,50)";
        QTest::newRow("empty rate") << "hourlyRateField" << "" << "Məbləğ 0 və ya müsbət ədəd olmalıdır (məs: 12,50)";
    }
    void validation()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, message);
        FormFixture f;
        // Valid names go in first, so the row's own value, typed last, is the one thing wrong with
        // the form. In the two name rows it overwrites the valid name.
        f.type("firstNameField", "Leyla");
        f.type("lastNameField", "Hüseynova");
        f.type(field.toLatin1(), value);
        // ok() holds even though nothing was saved: it tells that submit() ran to its end. The
        // refusal shows in the message, in the absence of a POST and in the dialog staying open.
        QVERIFY(await(f.dialog->submit()).ok());
        QCOMPARE(f.errorOf(field.toLatin1()), message);
        QCOMPARE(f.server.requests("POST", "/teachers").size(), 0);
        QVERIFY(f.dialog->isVisible());
    }

    // Follows a new teacher from typed text to the POST body: names are trimmed, a comma is taken
    // as the decimal sign, and the salary type stays hourly because the test never changes it.
    void newTeacherBody()
    {
        FormFixture f;
        f.server.enqueue("POST", "/teachers", FakeResponse::json(201, QJsonObject{{"data", teacherJson(9)}}));
        f.type("firstNameField", "  Leyla ");
        f.type("lastNameField", "Hüseynova");
        // A new teacher's hire date is not chosen yet; saving takes today.
        QCOMPARE(f.dialog->findChild<FormDateField *>("hireDateField")->text(), "Seç");
        // The WhatsApp number is not held to the phone rule.
        f.type("whatsappField", "+994-50-123-45-67");
        f.type("hourlyRateField", "12,5");
        // This text would be refused as an amount if the field were checked. The save goes through
        // and the body carries 0 for the monthly salary.
        f.type("monthlySalaryField", "not used");  // monthly does not apply to an hourly teacher
        // Clicked in the order 2, 1, while the body must hold [1, 2].
        f.dialog->findChild<QPushButton *>("subjectChip2")->click();
        f.dialog->findChild<QPushButton *>("subjectChip1")->click();
        QVERIFY(await(f.dialog->submit()).ok());
        const QJsonObject body = f.lastBody("POST");
        QCOMPARE(body.value("first_name").toString(), "Leyla");
        QCOMPARE(body.value("hourly_rate").toDouble(), 12.5);
        QCOMPARE(body.value("monthly_salary").toDouble(), 0.0);
        QCOMPARE(body.value("salary_type").toString(), "hourly");
        QCOMPARE(body.value("hire_date").toString(), QDate::currentDate().toString(Qt::ISODate));
        QCOMPARE(body.value("whatsapp_phone").toString(), "+994-50-123-45-67");
        QCOMPARE(body.value("subject_ids").toArray(), QJsonArray({1, 2}));  // in the subjects' order
        // The form supplies the uuid itself. 36 characters is the plain form, 32 hex digits and 4
        // hyphens, without the braces QUuid adds by default.
        QCOMPARE(body.value("uuid").toString().size(), 36);
        // For a new teacher an optional field left blank is left out of the body. An edit sends
        // null instead, as editingClearsEmptiedFields() checks.
        QVERIFY(!body.contains("cv_path") && !body.contains("phone"));
        QCOMPARE(f.dialog->formResult(), TeacherFormResult::saved);
    }

    // An emptied field must reach the server as an explicit null, and a cleared subject choice as
    // an empty array. If the keys were left out, the request would not say that the old values are
    // to go.
    void editingClearsEmptiedFields()
    {
        FormFixture f(existing());
        QVERIFY(f.dialog->findChild<QPushButton *>("subjectChip2")->isChecked());
        QVERIFY(!f.field("hourlyRateField")->isEnabled());
        // The form shows a whole amount with two decimals, unlike the table, which writes 800 as
        // "800".
        QCOMPARE(f.field("monthlySalaryField")->text(), "1200.00");
        f.server.enqueue("PUT", "/teachers/" + ContainerFixture::uuidN(5), FakeResponse::json(QJsonObject{{"data", teacherJson(5)}}));
        f.type("phoneField", "  ");
        f.dialog->findChild<FormComboField *>("genderField")->setCurrentIndex(0);  // "—"
        f.dialog->findChild<QPushButton *>("subjectChip2")->click();
        QVERIFY(await(f.dialog->submit()).ok());
        const QJsonObject body = f.lastBody("PUT");
        QVERIFY(body.contains("phone") && body.value("phone").isNull());
        QVERIFY(body.contains("gender") && body.value("gender").isNull());
        QCOMPARE(body.value("subject_ids").toArray(), QJsonArray());
        QCOMPARE(body.value("monthly_salary").toDouble(), 1200.0);
    }

    void refusalShowsUnderTheFields()
    {
        FormFixture f(existing());
        f.server.enqueue("PUT", "/teachers/" + ContainerFixture::uuidN(5),
                         FakeResponse::error(422, "Aylıq maaş 0 ilə 1000000 AZN arasında olmalıdır.",
                                             {{"monthly_salary", QJsonArray{"Aylıq maaş 0 ilə 1000000 AZN arasında olmalıdır."}}}));
        // 9999999 is a valid amount by the form's own rule, a number that is not negative, so the
        // request is sent. The upper limit comes back from the server, and its monthly_salary key
        // has to find the matching field.
        f.type("monthlySalaryField", "9999999");
        QVERIFY(await(f.dialog->submit()).ok());
        QCOMPARE(f.errorOf("monthlySalaryField"), "Aylıq maaş 0 ilə 1000000 AZN arasında olmalıdır.");
        QVERIFY(f.dialog->isVisible());
        // The result stays closed after a refused save, so a caller does not take it for a saved
        // one.
        QCOMPARE(f.dialog->formResult(), TeacherFormResult::closed);
    }

    // Uploads twice with the same picked file: the first answer changes the path, the caption and
    // the form's teacher, the second is a refusal and must change none of them.
    void cvPanelFollowsTheServer()
    {
        FormFixture f(existing());
        auto *cv = f.dialog->findChild<CvUploadWidget *>();
        QCOMPARE(f.dialog->findChild<QLabel *>("cvCaption")->text(), "PDF faylı yüklənib");
        QTemporaryDir dir;
        const QString file = dir.filePath("cv.docx");
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("PK\x03\x04word/document.xml");
        // Closed before the upload, so the written bytes are on disk when the file is read.
        out.close();
        CvUploadWidget::setFilePicker([file](QWidget *) { return file; });
        f.server.enqueue("POST", "/teachers/" + ContainerFixture::uuidN(5) + "/cv",
                         FakeResponse::json(QJsonObject{{"data", teacherJson(5, {{"cv_path", "cv/new.docx"}})}}));
        QVERIFY(await(cv->upload()).ok());
        QCOMPARE(cv->cvPath(), "cv/new.docx");
        QCOMPARE(f.dialog->findChild<QLabel *>("cvCaption")->text(), "DOCX faylı yüklənib");
        const QList<FakeRequest> uploads = f.server.requests("POST", "/teachers/" + ContainerFixture::uuidN(5) + "/cv");
        QCOMPARE(uploads.size(), 1);
        QVERIFY(uploads.first().part("cv"));
        QCOMPARE(uploads.first().part("cv")->fileName, "cv.docx");
        // The form was opened with cv/old.pdf. A teacher built from it now must carry the uploaded
        // path and not the old one.
        QCOMPARE(f.dialog->teacherFromForm().cvPath, "cv/new.docx");

        // A refused file says why, and the panel keeps what the server holds.
        f.server.enqueue("POST", "/teachers/" + ContainerFixture::uuidN(5) + "/cv",
                         FakeResponse::error(422, "Yalnız PDF, DOC və ya DOCX faylı yükləyin."));
        QVERIFY(await(cv->upload()).ok());
        QCOMPARE(SnackBar::lastShown()->text, "Xəta: Yalnız PDF, DOC və ya DOCX faylı yükləyin.");
        QCOMPARE(cv->cvPath(), "cv/new.docx");
        CvUploadWidget::setFilePicker({});
        // The address is built on the server's root and not on the API's base path, with /storage/
        // before the stored path.
        QCOMPARE(cv->cvUrl().toString(), f.server.rootUrl().toString() + "/storage/cv/new.docx");
    }

    // An upload needs a saved teacher. The flag set inside the picker shows that the user is told
    // so before being asked for a file.
    void unsavedTeacherCannotTakeACv()
    {
        FormFixture f;
        bool asked = false;
        CvUploadWidget::setFilePicker([&asked](QWidget *) {
            asked = true;
            return QString();
        });
        QVERIFY(await(f.dialog->findChild<CvUploadWidget *>()->upload()).ok());
        QVERIFY(!asked);
        QCOMPARE(SnackBar::lastShown()->text, "Əvvəlcə müəllimi yadda saxlayın");
        // The picker holds a reference to the local variable asked, so it must not stay set after
        // this test returns.
        CvUploadWidget::setFilePicker({});
        QCOMPARE(CvUploadWidget::caption(std::nullopt), "PDF, DOC, DOCX • maks. 10 MB");
        QCOMPARE(CvUploadWidget::caption(QString("cv/noextension")), "FAYL faylı yüklənib");
    }

    // Over a small window the tall form is no taller than the window: its body scrolls inside.
    void tallFormFitsASmallWindow()
    {
        // Uses the plain ContainerFixture because FormFixture opens its dialog without a parent,
        // and here the parent window's size is what limits the dialog.
        ContainerFixture f;
        f.server.on("GET", "/subjects", FakeResponse::json(QJsonObject{{"data", QJsonArray{}}}));
        QWidget window;
        window.resize(960, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        TeacherFormDialog dialog(*f.container, std::nullopt, &window);
        dialog.QWidget::show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The margin is taken off twice, once for each side.
        QVERIFY2(dialog.height() <= 600 - 2 * kWindowMargin, qPrintable(QString::number(dialog.height())));
        QVERIFY(dialog.width() <= 960 - 2 * kWindowMargin);
        auto *body = dialog.findChild<QWidget *>("formBody");
        QScrollArea *scroll = nullptr;
        // Climbs from the form's body through its parents until the first scroll area; scroll
        // stays null if there is none.
        for (QWidget *w = body; w && !scroll; w = w->parentWidget())
            scroll = qobject_cast<QScrollArea *>(w);
        QVERIFY(scroll);
        // A maximum above 0 means the content is taller than the visible part, so the form really
        // scrolls and was not just cut off.
        QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
        // The buttons stay inside the dialog.
        auto *save = dialog.findChild<QPushButton *>("saveButton");
        // The button's corner is mapped into the dialog's coordinates first, since its own
        // position is relative to its direct parent.
        QVERIFY(dialog.rect().contains(QRect(save->mapTo(&dialog, QPoint(0, 0)), save->size())));
    }

    void tableTexts()
    {
        Teacher t = existing();
        t.salaryType = SalaryType::mixed;
        t.hourlyRate = 12.5;
        t.monthlySalary = 800;
        // A rate that is not whole keeps its decimals; a whole one shows none.
        QCOMPARE(TeachersTableModel::salaryAmounts(t), "12.50 + 800");
        t.salaryType = SalaryType::hourly;
        QCOMPARE(TeachersTableModel::salaryAmounts(t), "12.50 AZN/saat");
        t.hourlyRate = 12;
        QCOMPARE(TeachersTableModel::salaryAmounts(t), "12 AZN/saat");
        t.subjectIds = {2, 7};
        const QHash<qint64, QString> names{{2, "Fizika"}};
        // Subject 7 has no name in the map and shows as "?", while 2 becomes "Fizika". Without any
        // map, as before the subjects are loaded, the whole cell is a dash, the same as for a
        // teacher with no subjects.
        QCOMPARE(TeachersTableModel::subjectNames(t, names), "Fizika, ?");
        QCOMPARE(TeachersTableModel::subjectNames(t, std::nullopt), "—");
        t.subjectIds.clear();
        QCOMPARE(TeachersTableModel::subjectNames(t, names), "—");
    }
};

QTEST_MAIN(TestTeacherForm)
#include "tst_teacher_form.moc"
