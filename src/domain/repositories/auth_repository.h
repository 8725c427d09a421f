#pragma once
// Sign-in, session restore, sign-out and the signed-in user's own profile.
// Every operation raises a Failure on error.
#include "domain/entities/user.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

namespace dersova {

class AuthRepository {
public:
    virtual ~AuthRepository() = default;

    // Signs in and stores the token and user context.
    virtual QCoro::Task<User> login(QString deviceName, QString login, QString password) = 0;
    // Tells the server when it can; the stored session is cleared in every case.
    virtual QCoro::Task<void> logout() = 0;
    // The user of the stored session; none when there is no session or the server cannot confirm it.
    virtual QCoro::Task<std::optional<User>> currentUser() = 0;
    virtual QCoro::Task<void> changePassword(QString currentPassword, QString newPassword) = 0;
    virtual QCoro::Task<User> updateProfile(std::optional<QString> email, QString fullName,
                                            std::optional<QString> phone) = 0;
    virtual QCoro::Task<User> uploadAvatar(QString filePath) = 0;
    virtual QCoro::Task<User> deleteAvatar() = 0;
};

} // namespace dersova
