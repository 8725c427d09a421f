// The student form dialog: validation, the bodies it sends, server refusals and the saving state.
#include "core/format/formatters.h"
#include "features/account/account_creation_dialog.h"
#include "features/students/student_form_dialog.h"
#include "support/await.h"
#include "tst_students_fixture.h"
#include "ui/widgets/form_field.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace dersova;
using namespace dersova::test;

namespace {

struct FormFixture : ContainerFixture {
    std::unique_ptr<StudentFormDialog> dialog;

    explicit FormFixture(std::optional<Student> student = std::nullopt)
    {
        server.on("GET", "/students", FakeResponse::json(page(1, 1)));
        dialog = std::make_unique<StudentFormDialog>(*container, student);
        dialog->QWidget::show();
    }
    FormField *field(const char *name) const { return dialog->findChild<FormField *>(name); }
    void type(const char *name, const QString &text) const { field(name)->setText(text); }
    QString errorOf(const char *name) const
    {
        auto *f = dialog->findChild<FormFieldBase *>(name);
        return f->error().value_or(QString());
    }
    QJsonObject lastBody(const QByteArray &method) const
    {
        for (int i = int(server.requests().size()) - 1; i >= 0; --i) {
            if (server.requests()[i].method == method)
                return server.requests()[i].json().toObject();
        }
        return {};
    }
};

Student existing()
{
    Student s;
    s.id = 5;
    s.uuid = ContainerFixture::uuidN(5);
    s.firstName = "Ali";
    s.lastName = "Həsənov";
    s.phone = "+994501234567";
    s.gender = Gender::male;
    s.schoolName = "5 saylı";
    s.hasCallmebotApikey = true;
    return s;
}

} // namespace

class TestStudentForm : public QObject {
    Q_OBJECT
private slots:
    void validation_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty first name") << "  " << "" << "" << "firstNameField" << "Ad mütləqdir";
        QTest::newRow("short phone") << "Ali" << "12345" << "" << "phoneField"
                                     << "Telefon nömrəsi düzgün deyil (məs: +994501234567)";
        QTest::newRow("bad email") << "Ali" << "" << "ali@" << "emailField" << "Email düzgün formatda deyil";
    }
    void validation()
    {
        QFETCH(QString, first);
        QFETCH(QString, phone);
        QFETCH(QString, email);
        QFETCH(QString, field);
        QFETCH(QString, message);
        FormFixture f;
        f.type("firstNameField", first);
        f.type("lastNameField", "Soy");
        f.type("phoneField", phone);
        f.type("emailField", email);
        QVERIFY(await(f.dialog->save()).ok());
        QCOMPARE(f.errorOf(field.toLatin1()), message);
        QCOMPARE(f.server.requests("POST", "/students").size(), 0);
        QVERIFY(f.dialog->isVisible());
    }

    void newStudentBody()
    {
        FormFixture f;
        f.server.enqueue("POST", "/students",
                         FakeResponse::json(201, QJsonObject{{"data", ContainerFixture::student(9, "Ali")}}));
        f.type("firstNameField", "  Ali  ");
        f.type("lastNameField", "Məmmədov");
        f.type("phoneField", "050 123 45 67");
        QVERIFY(await(f.dialog->save()).ok());
        const QJsonObject body = f.lastBody("POST");
        QCOMPARE(body.value("first_name").toString(), "Ali");
        QCOMPARE(body.value("uuid").toString().size(), 36);
        QCOMPARE(body.value("status").toString(), "active");
        QCOMPARE(body.value("registration_date").toString(), wireDate(QDate::currentDate()));
        QCOMPARE(body.value("discount_percent").toDouble(), 0.0);
        QCOMPARE(body.value("notify_parent").toBool(), true);
        QVERIFY(!body.contains("gender") && !body.contains("callmebot_apikey") && !body.contains("email"));
        QCOMPARE(f.dialog->formResult(), StudentFormResult::saved);
    }

    void editClearsWhatWasEmptied()
    {
        FormFixture f(existing());
        f.server.on("PUT", "/students/" + ContainerFixture::uuidN(5),
                    FakeResponse::json(QJsonObject{{"data", ContainerFixture::student(5, "Ali")}}));
        QCOMPARE(f.field("apiKeyField")->label(), "Yeni API açar (dəyişmək üçün)");
        QVERIFY(f.field("apiKeyField")->text().isEmpty());  // never shown back
        f.type("phoneField", "");
        f.dialog->findChild<FormComboField *>("genderField")->setCurrentIndex(0);  // "—"
        QVERIFY(await(f.dialog->save()).ok());
        QJsonObject body = f.lastBody("PUT");
        QVERIFY(body.contains("phone") && body.value("phone").isNull());
        QVERIFY(body.contains("gender") && body.value("gender").isNull());
        QCOMPARE(body.value("school_name").toString(), "5 saylı");
        QVERIFY(!body.contains("callmebot_apikey"));  // an empty key keeps the server's

        FormFixture again(existing());
        again.server.on("PUT", "/students/" + ContainerFixture::uuidN(5),
                        FakeResponse::json(QJsonObject{{"data", ContainerFixture::student(5, "Ali")}}));
        again.type("apiKeyField", " 1234567 ");
        QVERIFY(await(again.dialog->save()).ok());
        QCOMPARE(again.lastBody("PUT").value("callmebot_apikey").toString(), "1234567");
    }

    void refusedEditShowsFieldErrorsAndStaysOpen()
    {
        FormFixture f(existing());
        f.server.enqueue("PUT", "/students/" + ContainerFixture::uuidN(5),
                         FakeResponse::error(422, "Yanlış məlumat", {{"email", QJsonArray{"Bu email artıq istifadə olunur"}},
                                                                     {"phone", QJsonArray{"Nömrə tutulub"}}}));
        f.type("emailField", "ali@example.com");
        QVERIFY(await(f.dialog->save()).ok());
        QCOMPARE(f.errorOf("emailField"), "Bu email artıq istifadə olunur");
        QCOMPARE(f.errorOf("phoneField"), "Nömrə tutulub");
        QCOMPARE(f.dialog->findChild<QLabel *>("formError")->text(), "Yanlış məlumat");
        QVERIFY(f.dialog->isVisible());
        QCOMPARE(f.dialog->formResult(), StudentFormResult::closed);
        QCOMPARE(f.field("emailField")->text(), "ali@example.com");
    }

    void loginCreationAsksBeforeDroppingEdits()
    {
        FormFixture f(existing());
        auto *create = f.dialog->findChild<QPushButton *>("createLoginButton");
        QVERIFY(create);
        f.type("schoolField", "Yeni məktəb");
        QTest::mouseClick(create, Qt::LeftButton);
        QMessageBox *ask = nullptr;
        QVERIFY(waitUntil([&] { return (ask = f.dialog->findChild<QMessageBox *>("unsavedChangesQuestion")) && ask->isVisible(); }));
        ask->button(QMessageBox::NoButton);
        for (QAbstractButton *b : ask->buttons()) {
            if (b->text() == "Geri")
                QTest::mouseClick(b, Qt::LeftButton);
        }
        QTest::qWait(50);
        QVERIFY(!f.dialog->findChild<AccountCreationDialog *>());
        QVERIFY(f.dialog->isVisible());
        QCOMPARE(f.field("schoolField")->text(), "Yeni məktəb");

        // Without edits the account dialog opens at once.
        FormFixture clean(existing());
        QTest::mouseClick(clean.dialog->findChild<QPushButton *>("createLoginButton"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return clean.dialog->findChild<AccountCreationDialog *>() != nullptr; }));
        QVERIFY(!clean.dialog->findChild<QMessageBox *>("unsavedChangesQuestion"));
    }

    void cannotBeClosedWhileSaving()
    {
        FormFixture f(existing());
        f.server.enqueue("PUT", "/students/" + ContainerFixture::uuidN(5),
                         FakeResponse::json(QJsonObject{{"data", ContainerFixture::student(5, "Ali")}}).withDelay(600));
        auto *save = f.dialog->findChild<QPushButton *>("saveButton");
        QTest::mouseClick(save, Qt::LeftButton);
        QVERIFY(f.dialog->isSaving());
        QCOMPARE(save->text(), "Saxlanılır...");
        QVERIFY(!f.dialog->findChild<QToolButton *>("closeButton")->isEnabled());
        QVERIFY(!f.field("firstNameField")->isEnabled());
        QTest::keyClick(f.dialog.get(), Qt::Key_Escape);
        f.dialog->reject();
        QVERIFY(f.dialog->isVisible());
        QVERIFY(waitUntil([&] { return !f.dialog->isVisible(); }));
        QCOMPARE(f.dialog->formResult(), StudentFormResult::saved);
    }
};

QTEST_MAIN(TestStudentForm)
#include "tst_student_form.moc"
