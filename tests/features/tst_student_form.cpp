// The student form dialog: validation, the bodies it sends, server refusals and the saving state.
#include "core/format/formatters.h"
#include "features/account/account_creation_dialog.h"
#include "features/students/student_form_dialog.h"
#include "support/await.h"
#include "tst_students_fixture.h"
#include "ui/widgets/busy_button.h"
#include "ui/widgets/form_field.h"
#include "ui/widgets/photo_upload_widget.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QComboBox>
#include <QLabel>
#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace dersova;
using namespace dersova::test;

namespace {

// Without a student the dialog creates one and sends POST; with one it edits and sends PUT to that
// student's uuid. The dialog is a derived member, so it is destroyed before the base's container
// that it refers to.
struct FormFixture : ContainerFixture {
    std::unique_ptr<StudentFormDialog> dialog;

    explicit FormFixture(std::optional<Student> student = std::nullopt)
    {
        // An answer for the student list is in place before the dialog exists, so a list read by
        // the container's parts does not go unanswered.
        server.on("GET", "/students", FakeResponse::json(page(1, 1)));
        dialog = std::make_unique<StudentFormDialog>(*container, student);
        // The qualified name picks QWidget's own show(), whatever show() a derived dialog class
        // declares. It returns at once, unlike exec(), so the test can go on working with the open
        // dialog.
        dialog->QWidget::show();
    }
    FormField *field(const char *name) const { return dialog->findChild<FormField *>(name); }
    void type(const char *name, const QString &text) const { field(name)->setText(text); }
    // Looks the field up by its base type, so it is not limited to text fields. A field without an
    // error gives an empty string, which compares unequal to any expected message.
    QString errorOf(const char *name) const
    {
        auto *f = dialog->findChild<FormFieldBase *>(name);
        return f->error().value_or(QString());
    }
    // Walks back from the newest request, because other requests may follow or precede the save.
    // With no match it returns an empty object, on which every contains() is false, so a check
    // that a key is absent means something only beside one that a value is present.
    QJsonObject lastBody(const QByteArray &method) const
    {
        for (int i = int(server.requests().size()) - 1; i >= 0; --i) {
            if (server.requests()[i].method == method)
                return server.requests()[i].json().toObject();
        }
        return {};
    }
};

// The tests lean on what is set and what is not. The phone and gender are there to be cleared, and
// there is no photo, so the delete button starts hidden. The server holds an API key, although the
// form must not show it.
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
        // Each row breaks one field only. Two spaces count as an empty name, "12345" is too short
        // for a phone, and "ali@" has no domain. The last name is filled in by the test itself, so
        // it cannot be the cause.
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
        // submit() ends normally when validation stops it, so ok() does not mean that anything was
        // saved. The zero POST count and the dialog still being open are what show the stop.
        QVERIFY(await(f.dialog->submit()).ok());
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
        // A local number with spaces passes the validation, unlike the short one in the rows
        // above.
        f.type("phoneField", "050 123 45 67");
        QVERIFY(await(f.dialog->submit()).ok());
        const QJsonObject body = f.lastBody("POST");
        QCOMPARE(body.value("first_name").toString(), "Ali");
        // The uuid is made by the program, not by the server. 36 characters are 32 hex digits and
        // 4 hyphens, so the braces that QUuid adds by default must not be sent.
        QCOMPARE(body.value("uuid").toString().size(), 36);
        QCOMPARE(body.value("status").toString(), "active");
        QCOMPARE(body.value("registration_date").toString(), wireDate(QDate::currentDate()));
        QCOMPARE(body.value("discount_percent").toDouble(), 0.0);
        QCOMPARE(body.value("notify_parent").toBool(), true);
        // In a create, optional fields left empty are not in the body at all. An edit differs:
        // there an emptied field is sent as null.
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
        QVERIFY(await(f.dialog->submit()).ok());
        QJsonObject body = f.lastBody("PUT");
        // A cleared value must travel as an explicit null. Leaving the key out would not tell the
        // server that the old phone is to go. value() on a missing key gives undefined, which is
        // not null, so the two cases stay apart.
        QVERIFY(body.contains("phone") && body.value("phone").isNull());
        QVERIFY(body.contains("gender") && body.value("gender").isNull());
        // The untouched field is sent as well: the edit carries the form's values, not just the
        // changes.
        QCOMPARE(body.value("school_name").toString(), "5 saylı");
        QVERIFY(!body.contains("callmebot_apikey"));  // an empty key keeps the server's

        // A second dialog with its own server, so lastBody() cannot pick up the first edit's
        // request. This time a key is typed, and it is sent without the spaces around it.
        FormFixture again(existing());
        again.server.on("PUT", "/students/" + ContainerFixture::uuidN(5),
                        FakeResponse::json(QJsonObject{{"data", ContainerFixture::student(5, "Ali")}}));
        again.type("apiKeyField", " 1234567 ");
        QVERIFY(await(again.dialog->submit()).ok());
        QCOMPARE(again.lastBody("PUT").value("callmebot_apikey").toString(), "1234567");
    }

    void refusedEditShowsFieldErrorsAndStaysOpen()
    {
        FormFixture f(existing());
        // The answer has three texts for three places: the email and phone errors go under their
        // fields, and the general message goes to formError.
        f.server.enqueue("PUT", "/students/" + ContainerFixture::uuidN(5),
                         FakeResponse::error(422, "Yanlış məlumat", {{"email", QJsonArray{"Bu email artıq istifadə olunur"}},
                                                                     {"phone", QJsonArray{"Nömrə tutulub"}}}));
        // The address must be one the form accepts, or its own validation would stop the save and
        // the server's refusal would never be reached.
        f.type("emailField", "ali@example.com");
        QVERIFY(await(f.dialog->submit()).ok());
        QCOMPARE(f.errorOf("emailField"), "Bu email artıq istifadə olunur");
        QCOMPARE(f.errorOf("phoneField"), "Nömrə tutulub");
        QCOMPARE(f.dialog->findChild<QLabel *>("formError")->text(), "Yanlış məlumat");
        QVERIFY(f.dialog->isVisible());
        // The result becomes saved only after a successful answer. Until then it reads closed, so
        // whoever opened the dialog does not take a refused edit for a stored one.
        QCOMPARE(f.dialog->formResult(), StudentFormResult::closed);
        QCOMPARE(f.field("emailField")->text(), "ali@example.com");
    }

    void loginCreationAsksBeforeDroppingEdits()
    {
        FormFixture f(existing());
        auto *create = f.dialog->findChild<QPushButton *>("createLoginButton");
        QVERIFY(create);
        // This one edit is what makes the question appear; the clean form further down gets none.
        f.type("schoolField", "Yeni məktəb");
        QTest::mouseClick(create, Qt::LeftButton);
        QDialog *ask = nullptr;
        // Each poll looks the question up again and stores it in ask. The && keeps isVisible()
        // from being called while the lookup still gives null.
        QVERIFY(waitUntil([&] { return (ask = f.dialog->findChild<QDialog *>("unsavedChangesQuestion")) && ask->isVisible(); }));
        // The question may be deleted once it is answered, which would leave ask dangling.
        // QPointer turns null in that case, so the wait below accepts either a deleted or a hidden
        // dialog.
        QPointer<QDialog> asked(ask);
        QTest::mouseClick(ask->findChild<QPushButton *>("confirmNo"), Qt::LeftButton);  // "Geri"
        QVERIFY(waitUntil([&] { return !asked || !asked->isVisible(); }));
        QCoreApplication::processEvents();  // what the answer set off
        QVERIFY(!f.dialog->findChild<AccountCreationDialog *>());
        QVERIFY(f.dialog->isVisible());
        QCOMPARE(f.field("schoolField")->text(), "Yeni məktəb");

        // Without edits the account dialog opens at once.
        FormFixture clean(existing());
        QTest::mouseClick(clean.dialog->findChild<QPushButton *>("createLoginButton"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return clean.dialog->findChild<AccountCreationDialog *>() != nullptr; }));
        QVERIFY(!clean.dialog->findChild<QDialog *>("unsavedChangesQuestion"));
    }

    // A refused create and a second press: the same record (one uuid) is sent again.
    void secondSavePressKeepsTheUuid()
    {
        FormFixture f;
        // The two answers are queued in the order of the presses: the first POST is refused with
        // 422 and the second gets 201.
        f.server.enqueue("POST", "/students",
                         FakeResponse::error(422, "Yanlış məlumat", {{"first_name", QJsonArray{"Ad çox qısadır"}}}));
        f.server.enqueue("POST", "/students", FakeResponse::json(201, QJsonObject{{"data", ContainerFixture::student(9, "Ali")}}));
        f.type("firstNameField", "A");
        f.type("lastNameField", "Məmmədov");
        QVERIFY(await(f.dialog->submit()).ok());
        QCOMPARE(f.errorOf("firstNameField"), "Ad çox qısadır");
        QVERIFY(f.dialog->isVisible());
        f.type("firstNameField", "Ali");
        QVERIFY(await(f.dialog->submit()).ok());
        const QList<FakeRequest> posts = f.server.requests("POST", "/students");
        QCOMPARE(posts.size(), 2);
        // The uuid has to be made once for the dialog, not once per submit(). The name changes
        // from "A" to "Ali" between the two requests, yet both must carry the same 36 characters.
        const QString uuid = posts.first().json().toObject().value("uuid").toString();
        QCOMPARE(uuid.size(), 36);
        QCOMPARE(posts.last().json().toObject().value("uuid").toString(), uuid);
        QCOMPARE(f.dialog->formResult(), StudentFormResult::saved);
    }

    // The upload's answer names the stored photo: the control shows it and offers "Sil" at once.
    void uploadedPhotoShowsAtOnce()
    {
        FormFixture f(existing());
        QTemporaryDir dir;
        const QString file = dir.filePath("me.png");
        // A real PNG file is needed at both ends: the picker returns a path for the widget to
        // read, and the same bytes are served back later, so the loader gets an image it can
        // decode.
        QImage picture(4, 4, QImage::Format_ARGB32);
        picture.fill(Qt::blue);
        QVERIFY(picture.save(file));
        QFile saved(file);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray png = saved.readAll();
        // Replaces the system's file dialog, which would wait for a user. The picker is set on the
        // class, not on this widget, so it is cleared after the upload to keep it from reaching
        // other tests. The lambda holds its own copy of the path.
        PhotoUploadWidget::setFilePicker([file](QWidget *) { return file; });
        QJsonObject answer = ContainerFixture::student(5, "Ali", {{"photo_path", "students/new.png"}});
        f.server.enqueue("POST", "/students/" + ContainerFixture::uuidN(5) + "/photo", FakeResponse::json(QJsonObject{{"data", answer}}));
        // The stored path "students/new.png" from the answer becomes "/storage/students/new.png"
        // when the picture is fetched, so this route must match the photo_path above.
        f.server.on("GET", "/storage/students/new.png", FakeResponse::raw(200, png, "image/png"));
        auto *photo = f.dialog->findChild<PhotoUploadWidget *>("photoUpload");
        QVERIFY(!photo->findChild<QPushButton *>("photoDeleteButton")->isVisible());

        QVERIFY(await(photo->upload()).ok());
        PhotoUploadWidget::setFilePicker({});
        QCOMPARE(photo->photoPath(), std::optional<QString>("students/new.png"));
        QVERIFY(photo->findChild<QPushButton *>("photoDeleteButton")->isVisible());
        QCOMPARE(photo->findChild<QPushButton *>("photoPickButton")->text(), "Dəyişdir");
        QVERIFY(photo->shownUrl().toString().contains("/storage/students/new.png?t="));
        // The path and the buttons are right as soon as the upload ends, but the picture itself is
        // a further request and has to be waited for.
        QVERIFY(waitUntil([&] { return photo->shownState() == NetworkImageLoader::State::Loaded; }));
    }

    void cannotBeClosedWhileSaving()
    {
        FormFixture f(existing());
        // The 600 ms delay leaves the save running while the checks below look at the locked
        // dialog.
        f.server.enqueue("PUT", "/students/" + ContainerFixture::uuidN(5),
                         FakeResponse::json(QJsonObject{{"data", ContainerFixture::student(5, "Ali")}}).withDelay(600));
        auto *save = f.dialog->findChild<QPushButton *>("saveButton");
        // A click is used here because awaiting submit() would return only after the save was
        // over, with nothing left to see of the saving state.
        QTest::mouseClick(save, Qt::LeftButton);
        QVERIFY(f.dialog->isSaving());
        QCOMPARE(save->text(), "Saxlanılır...");
        QVERIFY(qobject_cast<BusyButton *>(save)->isBusy());  // the spinner turns inside the button
        QVERIFY(!f.dialog->findChild<QToolButton *>("closeButton")->isEnabled());
        QVERIFY(!f.field("firstNameField")->isEnabled());
        // Two ways of closing are tried: the Escape key, which QDialog turns into reject(), and a
        // direct reject(). Neither may hide the dialog while the answer is still to come.
        QTest::keyClick(f.dialog.get(), Qt::Key_Escape);
        f.dialog->reject();
        QVERIFY(f.dialog->isVisible());
        // The dialog closes by itself once the answer arrives. The saved result shows that this
        // was the save finishing and not one of the refused attempts taking effect late.
        QVERIFY(waitUntil([&] { return !f.dialog->isVisible(); }));
        QCOMPARE(f.dialog->formResult(), StudentFormResult::saved);
    }
};

QTEST_MAIN(TestStudentForm)
#include "tst_student_form.moc"
