#include "app/app_container.h"
#include "shell/main_window.h"
#include "shell/router.h"
#include "data/local/secure_store.h"
#include "features/auth/auth_controller.h"
#include "features/auth/login_screen.h"
#include "features/dashboard/dashboard_screen.h"
#include "ui/theme/stylesheet.h"
#include "ui/theme/theme_controller.h"

#include <QApplication>

using namespace dersova;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Dersova"));
    QCoreApplication::setApplicationName(QStringLiteral("Dersova"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Dersova"));

    loadAppFonts();

    // Every long-lived object comes from here; it is torn down (engines stopped, database
    // closed) after the window, when main returns.
    AppContainer container;
    container.themeController()->setAutoApply(true);

    MainWindow window;
    // Creating the notifier creates the sign-in controller, which starts restoring the session.
    window.setContent(new Router(
        container.authRouterNotifier(),
        [&container] {
            return new LoginScreen(container.authController(), container.brandingApi(),
                                   container.secureStore()->isPersistent());
        },
        [&container] { return new DashboardScreen(container); }));
    window.applyWindowOptions();
    window.showAndFocus();
    return app.exec();
}
