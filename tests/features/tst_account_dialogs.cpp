// Account creation, password change and profile dialogs against a fake server.
#include "app/shell_env.h"
#include "data/remote/api_client.h"
#include "features/account/account_creation_dialog.h"
#include "features/account/change_password_dialog.h"
#include "features/account/edit_profile_dialog.h"
#include "support/round_trip.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QAction>
#include <QLayout>
#include <QToolButton>
#include <QtTest>

using namespace dersova;
using namespace dersova::test;

namespace {
// Reads the label named after the box with "Text" added, so "accountError" leads to
// "accountErrorText". A missing or hidden box gives an empty string, which the waits below use to
// mean that no error has appeared yet.
QString errorBoxText(QWidget *dialog, const QString &name)
{
    auto *box = dialog->findChild<QWidget *>(name);
    // isHidden() is true only for a widget hidden itself, while isVisible() is also false for a
    // child of a window that was not shown. Several tests click in a dialog they do not show, so
    // isVisible() here would make every error read as empty.
    if (!box || box->isHidden())
        return {};
    return dialog->findChild<QLabel *>(name + QStringLiteral("Text"))->text();
}
// The same idea for the message under one field: "newPassword" leads to the label
// "newPasswordError". A missing label reads like a field without an error, so a mistyped name
// shows up only where a text is expected.
QString fieldError(QWidget *dialog, const QString &name)
{
    auto *l = dialog->findChild<QLabel *>(name + QStringLiteral("Error"));
    return (l && !l->isHidden()) ? l->text() : QString();
}
// Replaces the whole content in one step, without key events. The name must belong to a line edit
// in the dialog, because the lookup result is used directly.
void type(QWidget *dialog, const QString &name, const QString &text)
{
    dialog->findChild<QLineEdit *>(name)->setText(text);
}
} // namespace

// Each test builds its own ShellEnv, so scripted answers and request counts do not carry over from
// one to the next. The environment is declared before the dialogs and is therefore destroyed after
// them, which keeps the client and repositories they use alive.
class TestAccountDialogs : public QObject {
    Q_OBJECT
private slots:
    // Both dialogs get the same arguments, so a password derived from the name or the id would
    // come out equal. With 8 characters drawn evenly from 57 there are about 1.1e14 passwords, so
    // two equal ones by chance are not a practical concern.
    void generatedPasswords()
    {
        ShellEnv env;
        AccountCreationDialog one(env.container->apiClient(), {}, {}, QStringLiteral("Ali"), AccountTarget::student, QStringLiteral("u1"));
        AccountCreationDialog two(env.container->apiClient(), {}, {}, QStringLiteral("Ali"), AccountTarget::student, QStringLiteral("u1"));
        const QString a = one.findChild<QLineEdit *>(QStringLiteral("accountPassword"))->text();
        const QString b = two.findChild<QLineEdit *>(QStringLiteral("accountPassword"))->text();
        QVERIFY(a != b);
        const QString alphabet = QString::fromLatin1(AccountCreationDialog::passwordAlphabet);
        QCOMPARE(alphabet.size(), 57);
        // A failure prints the whole password, since the next run generates another one and the
        // failing value could not be seen again.
        for (const QString &p : {a, b}) {
            QCOMPARE(p.size(), 8);
            for (QChar ch : p)
                QVERIFY2(alphabet.contains(ch), qPrintable(p));
        }
        // Masking changes only what is painted: text() returned the real characters above although
        // the field starts hidden.
        QCOMPARE(one.findChild<QLineEdit *>(QStringLiteral("accountPassword"))->echoMode(), QLineEdit::Password);
    }

    // The dialog opens with both contacts filled in and the test then empties them, so the check
    // has to look at the fields as they are now and not at the values passed in.
    void emailOrPhoneRequiredWithoutRequest()
    {
        ShellEnv env;
        AccountCreationDialog d(env.container->apiClient(), QStringLiteral("x@y.az"), QStringLiteral("+994501234567"),
                                QStringLiteral("Ali"), AccountTarget::student, QStringLiteral("u1"));
        // Two spaces must count as no email. The phone is emptied too, because either contact
        // alone would satisfy the check.
        type(&d, QStringLiteral("accountEmail"), QStringLiteral("  "));
        type(&d, QStringLiteral("accountPhone"), QString());
        d.findChild<QPushButton *>(QStringLiteral("accountCreateButton"))->click();
        QCOMPARE(errorBoxText(&d, QStringLiteral("accountError")), QStringLiteral("Email və ya telefon mütləqdir"));
        // A request started by the click would reach the server only later, through the event
        // loop, so a count taken right away would prove nothing. The finished round trip gives
        // such a request time to arrive.
        QVERIFY(roundTrip(env.container->apiClient(), QStringLiteral("/health")));
        QCOMPARE(env.server.requestCount(), 1);  // the round trip alone
    }

    void passwordButtonsReadRegenerateThenEye()
    {
        // At the end of the password field: the regenerate button, then the eye at the very end,
        // which shows the crossed-out eye while the password is hidden, as on every screen.
        ShellEnv env;
        AccountCreationDialog d(env.container->apiClient(), {}, {}, QStringLiteral("Ali"), AccountTarget::student,
                                QStringLiteral("u1"));
        // The positions compared below mean something only after the window has been shown and the
        // line edit has placed its buttons.
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        auto *edit = d.findChild<QLineEdit *>(QStringLiteral("accountPassword"));
        // QLineEdit makes a tool button for each action added to it and sets that action as the
        // button's default. The names are on the actions, so the button is found through its
        // action.
        auto buttonOf = [&](const QString &actionName) -> QToolButton * {
            for (auto *b : edit->findChildren<QToolButton *>())
                if (b->defaultAction() && b->defaultAction()->objectName() == actionName)
                    return b;
            return nullptr;
        };
        QToolButton *regenerate = buttonOf(QStringLiteral("accountPasswordRegenerate"));
        QToolButton *eye = buttonOf(QStringLiteral("accountPasswordEye"));
        QVERIFY(regenerate && eye);
        QVERIFY(regenerate->x() < eye->x());
        // The tooltip names what the next click will do: "Göstər" (show) while the text is masked,
        // "Gizlət" (hide) once it is readable.
        QCOMPARE(eye->toolTip(), QStringLiteral("Göstər"));
        QCOMPARE(edit->echoMode(), QLineEdit::Password);
        eye->click();
        QCOMPARE(edit->echoMode(), QLineEdit::Normal);
        QCOMPARE(eye->defaultAction()->toolTip(), QStringLiteral("Gizlət"));
    }

    void errorsMakeTheDialogGrow()
    {
        // Shown as a user sees it: the error box and the field errors push the rest down and the
        // dialog grows; nothing lies over the password field or the buttons.
        ShellEnv env;
        AccountCreationDialog d(env.container->apiClient(), {}, {}, QStringLiteral("Ali"), AccountTarget::student,
                                QStringLiteral("u1"));
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // Email and phone are both empty, so the click fails in the local check and the error
        // appears without any server answer being set up.
        d.findChild<QPushButton *>(QStringLiteral("accountCreateButton"))->click();
        // Maps each widget into the dialog's coordinates. A plain geometry() is relative to the
        // direct parent, so rectangles of widgets in different containers could not be compared.
        auto rectOf = [&](const char *name) {
            auto *w = d.findChild<QWidget *>(QString::fromLatin1(name));
            return QRect(w->mapTo(&d, QPoint()), w->size());
        };
        // The dialog fits itself to the new content once the layouts have run.
        QVERIFY(waitUntil([&] {
            // With wrapped text the height depends on the width, so the layout is asked for the
            // height at the current width. The size hint assumes a width of its own and serves
            // only layouts without that dependency.
            const int needed = d.layout()->hasHeightForWidth() ? d.layout()->totalHeightForWidth(d.width())
                                                               : d.layout()->totalSizeHint().height();
            return !errorBoxText(&d, QStringLiteral("accountError")).isEmpty() && d.height() >= needed;
        }));
        QVERIFY(!errorBoxText(&d, QStringLiteral("accountError")).isEmpty());
        const QRect box = rectOf("accountError");
        QVERIFY(!box.intersects(rectOf("accountPassword")));
        QVERIFY(!box.intersects(rectOf("accountCreateButton")));
        // QRect::bottom() is top + height - 1, so in a dialog 300 high a button that ends on the
        // last pixel row has bottom 299 and still passes.
        QVERIFY(rectOf("accountCreateButton").bottom() < d.height());
        // The wrapped message has the room it needs, and so has everything else.
        auto *message = d.findChild<QLabel *>(QStringLiteral("accountErrorText"));
        // heightForWidth() gives the height the wrapped text needs at the label's present width; a
        // larger value than the actual height would mean cut-off lines.
        QVERIFY(message->heightForWidth(message->width()) <= message->height());
        const int needed = d.layout()->hasHeightForWidth() ? d.layout()->totalHeightForWidth(d.width())
                                                           : d.layout()->totalSizeHint().height();
        QVERIFY(d.height() >= needed);
    }

    // Follows a successful creation from the typed password through the request body to the shown
    // credentials and the clipboard. Only a phone is given, so the phone also has to serve as the
    // login.
    void createsTheAccountAndShowsTheCredentials()
    {
        ShellEnv env;
        // The path combines the target kind and the id: AccountTarget::teacher with "t-42" gives
        // /teachers/t-42/account. A request built for a student would not match this answer.
        env.server.on("POST", "/teachers/t-42/account",
                      FakeResponse::json(201, QJsonObject{{"data", QJsonObject{{"phone", "+994501234567"}}}}));
        AccountCreationDialog d(env.container->apiClient(), QString(), QStringLiteral("+994501234567"), QStringLiteral("Nigar"),
                                AccountTarget::teacher, QStringLiteral("t-42"));
        type(&d, QStringLiteral("accountPassword"), QStringLiteral("abc123"));  // 6 characters are enough here
        d.findChild<QPushButton *>(QStringLiteral("accountCreateButton"))->click();
        QVERIFY(waitUntil([&] { return d.created(); }));
        const QJsonObject body = env.server.lastRequest().json().toObject();
        // The whole object is compared, so an extra member, such as an empty "email" for the
        // contact that was not given, fails the test.
        QCOMPARE(body, (QJsonObject{{"phone", "+994501234567"}, {"password", "abc123"}}));
        QCOMPARE(d.findChild<QLabel *>(QStringLiteral("accountLoginValue"))->text(), QStringLiteral("+994501234567"));
        QCOMPARE(d.findChild<QLabel *>(QStringLiteral("accountPasswordValue"))->text(), QStringLiteral("abc123"));
        d.findChild<QPushButton *>(QStringLiteral("accountCopyAllButton"))->click();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Nigar\nLogin: +994501234567\nŞifrə: abc123"));
    }

    // Checks the callback of showDialog for both ways out, Done after a creation and Cancel. The
    // optional keeps "not called yet" apart from "called with false", which a plain bool could not
    // do for the cancelled case.
    void showReportsTheOutcome()
    {
        ShellEnv env;
        env.server.on("POST", "/students/s-9/account", FakeResponse::json(201, QJsonObject{{"data", QJsonObject{{"email", "n@d.az"}}}}));
        QWidget parent;
        std::optional<bool> outcome;
        auto *d = AccountCreationDialog::showDialog(&parent, env.container->apiClient(), QStringLiteral("n@d.az"), QString(),
                                              QStringLiteral("Nərmin"), AccountTarget::student, QStringLiteral("s-9"),
                                              [&](bool created) { outcome = created; });
        d->findChild<QPushButton *>(QStringLiteral("accountCreateButton"))->click();
        QVERIFY(waitUntil([&] { return d->created(); }));
        // The account already exists here and the dialog shows its credentials; Done closes that
        // step, and the callback must have received true.
        d->findChild<QPushButton *>(QStringLiteral("accountDoneButton"))->click();
        QVERIFY(waitUntil([&] { return outcome.has_value(); }));
        QCOMPARE(*outcome, true);

        std::optional<bool> cancelled;
        // No answer is scripted for "t-1", since cancelling needs none.
        auto *e = AccountCreationDialog::showDialog(&parent, env.container->apiClient(), QString(), QString(), QStringLiteral("X"),
                                              AccountTarget::teacher, QStringLiteral("t-1"), [&](bool c) { cancelled = c; });
        e->findChild<QPushButton *>(QStringLiteral("accountCancelButton"))->click();
        QVERIFY(waitUntil([&] { return cancelled.has_value(); }));
        QCOMPARE(*cancelled, false);
    }

    // Qt Test runs the test of the same name once per row. The first two rows are server messages
    // that the dialog replaces with its own wording, the third passes through unchanged whatever
    // its status, and the last is shortened.
    void refusalShowsTheServersReason_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("already has one") << 422 << "Tələbənin artıq hesabı var" << "Bu tələbənin artıq hesabı var";
        QTest::newRow("taken") << 422 << "The email has already been taken." << "Bu email və ya telefon artıq başqa hesab tərəfindən istifadə olunur";
        QTest::newRow("other") << 403 << "İcazə yoxdur" << "İcazə yoxdur";
        // A message of 250 characters is shown as its first 200, with no ellipsis added.
        QTest::newRow("long") << 400 << QString(250, QLatin1Char('x')) << QString(200, QLatin1Char('x'));
    }
    void refusalShowsTheServersReason()
    {
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(QString, shown);
        ShellEnv env;
        env.server.on("POST", "/students/s-1/account", FakeResponse::error(status, message));
        AccountCreationDialog d(env.container->apiClient(), QStringLiteral("a@b.az"), QString(), QStringLiteral("Ali"),
                                AccountTarget::student, QStringLiteral("s-1"));
        d.findChild<QPushButton *>(QStringLiteral("accountCreateButton"))->click();
        QVERIFY(waitUntil([&] { return !errorBoxText(&d, QStringLiteral("accountError")).isEmpty(); }));
        QCOMPARE(errorBoxText(&d, QStringLiteral("accountError")), shown);
        // After a refusal the dialog must remain usable: nothing counts as created, and the button
        // is enabled again so that the user can correct the input and retry.
        QVERIFY(!d.created());
        QVERIFY(d.findChild<QPushButton *>(QStringLiteral("accountCreateButton"))->isEnabled());
    }

    // All three fields are wrong at once and all three messages are expected, so the check must
    // not stop at the first. "1234567" has 7 characters, one short of the minimum of 8, and
    // "different" does not match it.
    void changePasswordValidatesLocally()
    {
        ShellEnv env;
        ChangePasswordDialog d(env.container->authRepository());
        type(&d, QStringLiteral("currentPassword"), QString());
        type(&d, QStringLiteral("newPassword"), QStringLiteral("1234567"));
        type(&d, QStringLiteral("confirmPassword"), QStringLiteral("different"));
        d.findChild<QPushButton *>(QStringLiteral("changePasswordSubmit"))->click();
        QCOMPARE(fieldError(&d, QStringLiteral("currentPassword")), QStringLiteral("Cari şifrə mütləqdir"));
        QCOMPARE(fieldError(&d, QStringLiteral("newPassword")), QStringLiteral("Şifrə minimum 8 simvol olmalıdır"));
        QCOMPARE(fieldError(&d, QStringLiteral("confirmPassword")), QStringLiteral("Şifrələr uyğun gəlmir"));
        QVERIFY(roundTrip(env.container->apiClient(), QStringLiteral("/health")));
        QCOMPARE(env.server.requestCount(), 1);  // the round trip alone
    }

    void changePasswordShowsTheServersFieldError()
    {
        ShellEnv env;
        // One answer feeds two places: the message goes to the error box, and the entry under
        // "current_password" goes to the field named currentPassword. The dialog has to translate
        // between the two spellings.
        env.server.on("POST", "/auth/change-password",
                      FakeResponse::error(422, QStringLiteral("Məlumat yanlışdır"),
                                          QJsonObject{{"current_password", QJsonArray{"Cari şifrə yanlışdır"}}}));
        ChangePasswordDialog d(env.container->authRepository());
        // Shown so that the isVisible() check at the end can tell a dialog that stayed open from
        // one that was closed.
        d.show();
        type(&d, QStringLiteral("currentPassword"), QStringLiteral("old-pass"));
        // Ten characters and an equal confirmation pass the local check, so the request really
        // goes out.
        type(&d, QStringLiteral("newPassword"), QStringLiteral("new-pass-1"));
        type(&d, QStringLiteral("confirmPassword"), QStringLiteral("new-pass-1"));
        d.findChild<QPushButton *>(QStringLiteral("changePasswordSubmit"))->click();
        QVERIFY(waitUntil([&] { return !fieldError(&d, QStringLiteral("currentPassword")).isEmpty(); }));
        QCOMPARE(fieldError(&d, QStringLiteral("currentPassword")), QStringLiteral("Cari şifrə yanlışdır"));
        QCOMPARE(errorBoxText(&d, QStringLiteral("changePasswordError")), QStringLiteral("Məlumat yanlışdır"));
        QVERIFY(d.isVisible());
        const QJsonObject sent = env.server.lastRequest().json().toObject();
        QCOMPARE(sent.value("new_password_confirmation").toString(), QStringLiteral("new-pass-1"));
    }

    // Signing in comes first because the dialog fills the name from the signed-in user.
    void profileValidationAndSave()
    {
        ShellEnv env;
        QVERIFY(env.signIn(QStringLiteral("teacher"), QStringLiteral("Aysel")));
        EditProfileDialog d(env.container->authController(), env.container->baseUrl());
        QCOMPARE(d.findChild<QLineEdit *>(QStringLiteral("profileFullName"))->text(), QStringLiteral("Aysel"));
        type(&d, QStringLiteral("profileFullName"), QStringLiteral("A"));
        d.findChild<QPushButton *>(QStringLiteral("profileSave"))->click();
        QCOMPARE(fieldError(&d, QStringLiteral("profileFullName")), QStringLiteral("Ad ən azı 2 simvol olmalıdır"));
        // Three spaces are trimmed to nothing, so the message is the one for a missing name and
        // not the one for a name that is too short, which "A" got above.
        type(&d, QStringLiteral("profileFullName"), QStringLiteral("   "));
        d.findChild<QPushButton *>(QStringLiteral("profileSave"))->click();
        QCOMPARE(fieldError(&d, QStringLiteral("profileFullName")), QStringLiteral("Ad mütləqdir"));
        // Taken after the sign-in and the two refused saves, so that before + 1 measures the valid
        // save alone.
        const int before = env.server.requestCount();

        // The answer leaves out the email, as the server would for a user without one, and wraps
        // the record in "user", not in "data" as the account answers do.
        QJsonObject updated = userJson(QStringLiteral("teacher"), QStringLiteral("Aysel Quliyeva"));
        updated.remove(QStringLiteral("email"));
        env.server.on("PUT", "/auth/me", FakeResponse::json(200, QJsonObject{{"user", updated}}));
        // Without this the dialog would be invisible from the start and the wait for it to close
        // would succeed at once.
        d.show();
        type(&d, QStringLiteral("profileFullName"), QStringLiteral("  Aysel Quliyeva "));
        type(&d, QStringLiteral("profileEmail"), QString());
        d.findChild<QPushButton *>(QStringLiteral("profileSave"))->click();
        QVERIFY(waitUntil([&] { return !d.isVisible(); }));
        QCOMPARE(env.server.requestCount(), before + 1);
        const QJsonObject sent = env.server.lastRequest().json().toObject();
        QCOMPARE(sent, (QJsonObject{{"full_name", "Aysel Quliyeva"}}));  // no "email" member when cleared
        // The user held by the controller must carry the new name too, with no further request to
        // fetch it, as the count above shows.
        QCOMPARE(env.container->authController()->user()->fullName, QStringLiteral("Aysel Quliyeva"));
    }
};

// Widgets need a QApplication, which this macro creates. The moc file is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestAccountDialogs)
#include "tst_account_dialogs.moc"
