/*
 * Starts the program: application object and names, then fonts and theme, then a signed-out auth
 * state and the window whose Router is given it.
 */
#include "app/auth_state_holder.h"
#include "app/main_window.h"
#include "app/pending_sign_in_page.h"
#include "app/router.h"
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
    ThemeController theme;
    theme.setAutoApply(true);

    // Until the sign-in controller restores sessions, nobody is signed in.
    AuthStateHolder auth(AuthUnauthenticated{});

    // Declared after auth: locals are destroyed in reverse order, so the window goes before the
    // holder its router points to.
    MainWindow window;
    window.setContent(new Router(&auth, [] { return new PendingSignInPage(); }, nullptr));
    window.applyWindowOptions();
    window.showAndFocus();
    return app.exec();
}
