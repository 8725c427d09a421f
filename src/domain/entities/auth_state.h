#pragma once
// The sign-in state family. The router and the role menus follow it.
#include "core/errors/failures.h"
#include "domain/entities/user.h"

#include <memory>
#include <variant>

namespace dersova {

struct AuthInitial {};
struct AuthLoading {};
struct AuthAuthenticated {
    User user;
};
struct AuthUnauthenticated {};
struct AuthError {
    std::shared_ptr<const Failure> failure;  // the failure of the last sign-in attempt
};

using AuthState = std::variant<AuthInitial, AuthLoading, AuthAuthenticated, AuthUnauthenticated, AuthError>;

inline bool isAuthenticated(const AuthState &s) { return std::holds_alternative<AuthAuthenticated>(s); }
inline const User *authenticatedUser(const AuthState &s)
{
    auto *a = std::get_if<AuthAuthenticated>(&s);
    return a ? &a->user : nullptr;
}

} // namespace dersova
