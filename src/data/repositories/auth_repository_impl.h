/*
 * Declares a repository that holds no session state of its own: it has just two pointers, and what
 * it knows of the session comes from the storage or the server during each call.
 */
#pragma once
// Sign-in over AuthApi, with the session kept in TokenStorage.
#include "data/remote/http_types.h"
#include "domain/repositories/auth_repository.h"

namespace dersova {

class AuthApi;
class TokenStorage;
class Failure;

class AuthRepositoryImpl : public AuthRepository {
public:
    AuthRepositoryImpl(AuthApi *api, TokenStorage *tokenStorage) : m_api(api), m_tokens(tokenStorage) {}

    QCoro::Task<User> login(QString deviceName, QString login, QString password) override;
    QCoro::Task<void> logout() override;
    QCoro::Task<std::optional<User>> currentUser() override;
    QCoro::Task<void> changePassword(QString currentPassword, QString newPassword) override;
    QCoro::Task<User> updateProfile(std::optional<QString> email, QString fullName,
                                    std::optional<QString> phone) override;
    QCoro::Task<User> uploadAvatar(QString filePath) override;
    QCoro::Task<User> deleteAvatar() override;

private:
    // Borrowed, not owned: both objects must outlive the repository, and the repository must
    // outlive its running tasks, which use these members.
    AuthApi *m_api;
    TokenStorage *m_tokens;
};

} // namespace dersova
