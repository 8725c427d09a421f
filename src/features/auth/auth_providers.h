#pragma once
// The sign-in providers of the service container (AppContainer::authController() and
// AppContainer::authRouterNotifier() are defined in auth_providers.cpp).
#include "app/auth_state_source.h"

#include <QPointer>

namespace dersova {

class AuthController;

// Follows AuthController for the router: one notification per change of the sign-in state.
class AuthRouterNotifier : public AuthStateSource {
    Q_OBJECT
public:
    explicit AuthRouterNotifier(AuthController *controller, QObject *parent = nullptr);
    AuthState authState() const override;

private:
    QPointer<AuthController> m_controller;
};

} // namespace dersova
