#include "app/app_container.h"
#include "shell/first_frame_probe.h"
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
    auto *router = new Router(
        container.authRouterNotifier(),
        [&container] {
            return new LoginScreen(container.authController(), container.brandingApi(),
                                   container.secureStore()->isPersistent());
        },
        [&container] { return new DashboardScreen(container); });
    window.setContent(router);
    // For the start-up check of the run script and the start-up benchmark: quit once the sign-in
    // screen has painted its first frame.
    if (QCoreApplication::arguments().contains(QStringLiteral("--quit-at-sign-in")))
        new FirstFrameProbe(router, FirstFrameProbe::defaultTimeoutMs, &app);
    window.applyWindowOptions();
    window.showAndFocus();
    return app.exec();
}
