#include "app/app_container.h"
#include "shell/app_window.h"
#include "shell/first_frame_probe.h"
#include "shell/main_window.h"
#include "ui/theme/stylesheet.h"
#include "ui/theme/theme_controller.h"

#include <QApplication>

#include <memory>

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

    const AppWindow built = makeAppWindow(container);
    const std::unique_ptr<MainWindow> window(built.window);
    // For the start-up check of the run script and the start-up benchmark: quit once the sign-in
    // screen has painted its first frame.
    if (QCoreApplication::arguments().contains(QStringLiteral("--quit-at-sign-in")))
        new FirstFrameProbe(built.router, FirstFrameProbe::defaultTimeoutMs, &app);
    window->showAndFocus();
    return app.exec();
}
