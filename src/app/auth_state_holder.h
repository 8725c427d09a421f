#pragma once
// A plain holder of the sign-in state: the state is set from outside.
#include "app/auth_state_source.h"

namespace dersova {

class AuthStateHolder : public AuthStateSource
{
    Q_OBJECT
public:
    explicit AuthStateHolder(AuthState initial = AuthInitial{}, QObject *parent = nullptr);

    AuthState authState() const override { return m_state; }
    // Stores the state and notifies, every time.
    void setState(AuthState state);

private:
    AuthState m_state;
};

} // namespace dersova
