/*
 * Swaps in a given state, then tells listeners.
 */
#include "app/auth_state_holder.h"

namespace dersova {

AuthStateHolder::AuthStateHolder(AuthState initial, QObject *parent)
    : AuthStateSource(parent)
    , m_state(std::move(initial))
{
}

void AuthStateHolder::setState(AuthState state)
{
    m_state = std::move(state);
    // Emitted after the store, so slots read the new state.
    emit authStateChanged();
}

} // namespace dersova
