/*
 * Builds the window with its router as content, and gives the router factories so that a page is
 * created only when the router moves to it.
 */
#include "shell/app_window.h"

#include "app/app_container.h"
#include "data/local/secure_store.h"
#include "features/auth/auth_controller.h"
#include "features/auth/login_screen.h"
#include "features/dashboard/dashboard_screen.h"
#include "shell/main_window.h"
#include "shell/router.h"

namespace dersova {

AppWindow makeAppWindow(AppContainer &container)
{
    // The page factories run after this function has returned, so they hold this pointer by value.
    AppContainer *c = &container;
    auto *window = new MainWindow;
    auto *router = new Router(
        c->authRouterNotifier(),
        [c] { return new LoginScreen(c->authController(), c->brandingApi(), c->secureStore()->isPersistent()); },
        [c] { return new DashboardScreen(*c); });
    window->setContent(router);
    window->applyWindowOptions();
    return {window, router};
}

} // namespace dersova
