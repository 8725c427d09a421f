#include "features/auth/auth_providers.h"

#include "app/app_container.h"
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
    return service<AuthController>("authController", [this] { return std::make_unique<AuthController>(authRepository()); });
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
