#pragma once
// The signed-in user's session in the platform's credential store: the bearer token, the user's
// id and role. Keeps no state of its own; every call goes to the store.
#include "data/local/secure_store.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

namespace dersova {

class TokenStorage {
public:
    static constexpr const char *kTokenKey = "dv_auth_token";
    static constexpr const char *kUserIdKey = "dv_user_id";
    static constexpr const char *kUserRoleKey = "dv_user_role";

    explicit TokenStorage(SecureStore *store);

    SecureStore *store() const { return m_store; }
    // False when the session lives only for this run (no platform credential store).
    bool isPersistent() const;

    QCoro::Task<void> saveToken(QString token);
    // nullopt when no token is stored (an empty stored token is returned as it is).
    QCoro::Task<std::optional<QString>> getToken();
    // True when a token is stored and not empty.
    QCoro::Task<bool> hasToken();
    // Writes dv_user_id (decimal text) and dv_user_role (the role's wire value).
    QCoro::Task<void> saveUserContext(QString role, qint64 userId);
    // nullopt when missing or not a decimal number.
    QCoro::Task<std::optional<qint64>> readUserId();
    QCoro::Task<std::optional<QString>> readUserRole();
    // Deletes dv_auth_token, dv_user_id and dv_user_role, in this order.
    QCoro::Task<void> clear();

private:
    SecureStore *m_store;
};

} // namespace dersova
