// Screenshots of the dashboard shell for every role and of the shell's dialogs, in light and
// dark, written into DERSOVA_SCREENSHOT_DIR (a temporary folder when it is not set).
#include "shell/main_window.h"
#include "shell/router.h"
#include "app/shell_env.h"
#include "data/remote/api_client.h"
#include "features/account/account_creation_dialog.h"
#include "features/account/change_password_dialog.h"
#include "features/account/edit_profile_dialog.h"
#include "features/dashboard/dashboard_screen.h"
#include "features/update/update_dialog.h"
#include "sync/connectivity_service.h"
#include "ui/theme/stylesheet.h"
#include "ui/theme/theme_controller.h"
#include "support/screenshots.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace dersova;
using namespace dersova::test;

class TestShellScreenshots : public QObject {
    Q_OBJECT

    QDir dir() const { return QDir(screenshotDir()); }

    // A failing QVERIFY returns from this helper only. The calling test is marked as failed but
    // goes on to its next picture.
    void save(QWidget *w, const QString &name)
    {
        QVERIFY(settled(w));
        QVERIFY(w->grab().save(dir().filePath(name)));
    }

private slots:
    // Qt Test runs this once before the other tests, so the fonts are loaded before a widget is
    // laid out.
    void initTestCase()
    {
        loadAppFonts();
    }

    // Four roles in two themes make eight rows, named like "teacher-dark".
    void shells_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("dark");
        for (const char *role : {"admin", "teacher", "student", "parent"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1-light").arg(role))) << QString::fromLatin1(role) << false;
            QTest::newRow(qPrintable(QStringLiteral("%1-dark").arg(role))) << QString::fromLatin1(role) << true;
        }
    }
    void shells()
    {
        QFETCH(QString, role);
        QFETCH(bool, dark);
        // Applied before the window is made, so that its widgets are built under the right theme.
        applyTheme(dark ? AppTheme::dark() : AppTheme::light());
        ShellEnv env;
        if (dark)
            env.container->themeController()->setMode(ThemeMode::dark);
        // Registered before the dashboard exists, so the update check finds this answer and the
        // badge has something to show.
        env.server.on("GET", "/app/latest",
                      FakeResponse::json(200, QJsonObject{{"data", QJsonObject{{"has_update", true}, {"latest", "1.1.0"}}}}));
        QVERIFY(env.signIn(role, QStringLiteral("Aysel Məmmədova")));
        MainWindow window;
        // The router gets one factory for each side of the sign-in. The user is signed in already,
        // so a bare QWidget does for the signed-out side. The second factory refers to `env`,
        // which is declared before the window and so outlives it.
        window.setContent(new Router(
            env.container->authRouterNotifier(), [] { return new QWidget; },
            [&env] { return new DashboardScreen(*env.container); }));
        window.applyWindowOptions();
        window.resize(MainWindow::initialWidth, MainWindow::initialHeight);
        window.show();
        // The router makes the dashboard through its factory, so the test waits until it is found
        // in the window before looking for parts of it.
        QVERIFY(waitUntil([&] { return window.findChild<DashboardScreen *>() != nullptr; }));
        // The update badge has its answer and the connection indicator its first check.
        QVERIFY(waitUntil([&] {
            auto *badge = window.findChild<QWidget *>(QStringLiteral("updateBadge"));
            return badge && badge->isVisible()
                && env.container->connectivityStatus()->value() == ConnectivityStatus::online;
        }));
        // The name is built from the row, for example "shell-admin-dark.png", so no row overwrites
        // the picture of another.
        save(&window, QStringLiteral("shell-%1-%2.png").arg(role, dark ? QStringLiteral("dark") : QStringLiteral("light")));
    }

    void dialogs_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    // Each dialog has a block of its own and is gone before the next one opens, while all of them
    // share one signed-in environment.
    void dialogs()
    {
        QFETCH(bool, dark);
        const QString suffix = dark ? QStringLiteral("dark") : QStringLiteral("light");
        applyTheme(dark ? AppTheme::dark() : AppTheme::light());
        ShellEnv env;
        QVERIFY(env.signIn(QStringLiteral("admin"), QStringLiteral("Aysel Məmmədova")));

        {
            AccountCreationDialog d(env.container->apiClient(), QStringLiteral("nigar@dersova.az"), QString(),
                                    QStringLiteral("Nigar Əliyeva"), AccountTarget::student, QStringLiteral("s-1"));
            d.show();
            save(&d, QStringLiteral("dialog-account-form-%1.png").arg(suffix));
            // The first answer is a refusal, so that the form can be pictured with its error.
            env.server.on("POST", "/students/s-1/account", FakeResponse::error(422, QStringLiteral("Tələbənin artıq hesabı var")));
            d.findChild<QPushButton *>(QStringLiteral("accountCreateButton"))->click();
            // Both halves are needed. The button is also enabled before the click takes effect, so
            // the request count shows that it was sent, and the enabled button that the answer has
            // been dealt with.
            QVERIFY(waitUntil([&] {
                return env.server.requests("POST", "/students/s-1/account").size() == 1
                    && d.findChild<QPushButton *>(QStringLiteral("accountCreateButton"))->isEnabled();
            }));
            // The error text needs room that the form did not have when it was first laid out.
            d.adjustSize();
            save(&d, QStringLiteral("dialog-account-error-%1.png").arg(suffix));
            // Set again for the same route, this answer takes the place of the refusal, and the
            // second click on the same open form succeeds.
            env.server.on("POST", "/students/s-1/account",
                          FakeResponse::json(201, QJsonObject{{"data", QJsonObject{{"email", "nigar@dersova.az"}}}}));
            d.findChild<QPushButton *>(QStringLiteral("accountCreateButton"))->click();
            QVERIFY(waitUntil([&] { return d.created(); }));
            save(&d, QStringLiteral("dialog-account-success-%1.png").arg(suffix));
        }
        {
            // Besides the general message, this refusal names the field at fault, so the picture
            // shows an error tied to the current password.
            env.server.on("POST", "/auth/change-password",
                          FakeResponse::error(422, QStringLiteral("Məlumat yanlışdır"),
                                              QJsonObject{{"current_password", QJsonArray{"Cari şifrə yanlışdır"}}}));
            ChangePasswordDialog d(env.container->authRepository());
            d.show();
            save(&d, QStringLiteral("dialog-password-%1.png").arg(suffix));
            d.findChild<QLineEdit *>(QStringLiteral("currentPassword"))->setText(QStringLiteral("köhnə-şifrə"));
            d.findChild<QLineEdit *>(QStringLiteral("newPassword"))->setText(QStringLiteral("yeni-şifrə-1"));
            // Same text as the new password, so the form sends its request and the error comes
            // from the server.
            d.findChild<QLineEdit *>(QStringLiteral("confirmPassword"))->setText(QStringLiteral("yeni-şifrə-1"));
            d.findChild<QPushButton *>(QStringLiteral("changePasswordSubmit"))->click();
            // The same pair of conditions as for the account form: sent once, and ready for
            // another try.
            QVERIFY(waitUntil([&] {
                return env.server.requests("POST", "/auth/change-password").size() == 1
                    && d.findChild<QPushButton *>(QStringLiteral("changePasswordSubmit"))->isEnabled();
            }));
            d.adjustSize();
            save(&d, QStringLiteral("dialog-password-error-%1.png").arg(suffix));
        }
        {
            EditProfileDialog d(env.container->authController(), env.container->baseUrl());
            d.show();
            save(&d, QStringLiteral("dialog-profile-%1.png").arg(suffix));
        }
        {
            // Filled by position: the leading `true`, the two versions, the download address, the
            // notes and, last, the critical flag, which starts as false.
            AppUpdateInfo info{true, QStringLiteral("1.0.0"), QStringLiteral("1.1.0"), QStringLiteral("https://example.org/dersova-setup.exe"),
                               QStringLiteral("• Tələbə siyahısında axtarış sürətləndi\n• Ödəniş qəbzində düzəliş"), false};
            UpdateDialog d(info);
            d.show();
            save(&d, QStringLiteral("dialog-update-%1.png").arg(suffix));
            // The same data is reused for the second picture, now critical and with no download
            // address. The first dialog is saved by then, so the change cannot alter its picture.
            info.isCritical = true;
            info.downloadUrl.reset();
            UpdateDialog c(info);
            c.show();
            save(&c, QStringLiteral("dialog-update-critical-%1.png").arg(suffix));
        }
    }
};

QTEST_MAIN(TestShellScreenshots)
#include "tst_shell_screenshots.moc"
