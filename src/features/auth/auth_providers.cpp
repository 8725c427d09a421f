#include "features/auth/auth_providers.h"

#include "app/app_container.h"
#include "data/remote/api_client.h"
#include "features/auth/auth_controller.h"

namespace dersova {

AuthRouterNotifier::AuthRouterNotifier(AuthController *controller, QObject *parent)
    : AuthStateSource(parent), m_controller(controller)
{
    connect(controller, &AuthController::stateChanged, this, &AuthStateSource::authStateChanged);
}

AuthState AuthRouterNotifier::authState() const
{
    return m_controller ? m_controller->state() : AuthState(AuthUnauthenticated{});
}

AuthController *AppContainer::authController()
{
    // The sign-in state itself: the same holder for every user. A 401 to any signed-in request
    // reaches it here, in one place, so no screen has to tell the session ended.
    return runHolder<AuthController>("authController", [this] {
        auto controller = std::make_unique<AuthController>(authRepository(), tokenStorage());
        connect(apiClient(), &HttpClient::sessionRejected, controller.get(),
                [holder = controller.get()](const QString &token) { holder->sessionRejected(token); });
        return controller;
    });
}

AuthStateSource *AppContainer::authRouterNotifier()
{
    return service<AuthRouterNotifier>("authRouterNotifier", [this] {
        auto notifier = std::make_unique<AuthRouterNotifier>(authController());
        forgetUserValuesOnSignOut(notifier.get());
        return notifier;
    });
}

} // namespace dersova
