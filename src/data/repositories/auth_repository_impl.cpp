#include "data/repositories/auth_repository_impl.h"

#include "core/errors/failures.h"
#include "data/local/token_storage.h"
#include "data/remote/dto/user_dto.h"
#include "data/remote/endpoints/auth_api.h"
#include "data/remote/failure_mapping.h"

#include <QJsonObject>

namespace dersova {

namespace {

// Reads the "user" object of an answer; an answer that cannot be read is an UnknownFailure.
User readUser(const QJsonObject &body)
{
    const QJsonValue user = body.value(QStringLiteral("user"));
    if (!user.isObject())
        throw UnknownFailure(QStringLiteral("Serverin cavabında istifadəçi məlumatı (\"user\") yoxdur."));
    try {
        return UserDto::fromJson(user.toObject());
    } catch (const UserDtoError &) {
        throw UnknownFailure(QStringLiteral("Serverin cavabındakı istifadəçi məlumatında \"uuid\" yoxdur."));
    }
}

} // namespace

// Each endpoint call is guarded the same way: a transport error becomes this family's Failure
// (thrown outside the handler); every other error passes unchanged.
#define DERSOVA_GUARDED(target, call)                   \
    {                                                   \
        std::optional<TransportError> transportError;   \
        try {                                           \
            target = co_await call;                     \
        } catch (const TransportError &e) {             \
            transportError = e;                         \
        }                                               \
        if (transportError)                             \
            throwMapped(ErrorMapping::Auth, *transportError);               \
    }

QCoro::Task<User> AuthRepositoryImpl::login(QString deviceName, QString login, QString password)
{
    QJsonObject body;
    DERSOVA_GUARDED(body, m_api->login(login, password, deviceName));
    // Read everything before storing anything, so a bad answer leaves no half session behind.
    const QJsonValue token = body.value(QStringLiteral("token"));
    if (!token.isString() || token.toString().isEmpty())
        throw UnknownFailure(QStringLiteral("Serverin cavabında giriş açarı (\"token\") yoxdur."));
    const User user = readUser(body);
    const QString tokenText = token.toString();
    co_await m_tokens->saveToken(tokenText);
    if (user.id) {
        const QString role = userRoleWire(user.role);
        co_await m_tokens->saveUserContext(role, *user.id);
    }
    co_return user;
}

QCoro::Task<void> AuthRepositoryImpl::logout()
{
    std::exception_ptr pending;
    try {
        co_await m_api->logout();
    } catch (const TransportError &) {
        // The server is told only when it can be reached; the local session goes anyway.
    } catch (...) {
        pending = std::current_exception();
    }
    co_await m_tokens->clear();
    if (pending)
        std::rethrow_exception(pending);
}

QCoro::Task<std::optional<User>> AuthRepositoryImpl::currentUser()
{
    const bool hasToken = co_await m_tokens->hasToken();
    if (!hasToken)
        co_return std::nullopt;
    QJsonObject body;
    bool failed = false;
    bool unauthorized = false;
    try {
        body = co_await m_api->me();
    } catch (const TransportError &e) {
        failed = true;
        unauthorized = e.status() == 401;
    }
    if (failed) {
        // Only a refused token ends the stored session; anything else keeps it for the next start.
        if (unauthorized)
            co_await m_tokens->clear();
        co_return std::nullopt;
    }
    co_return readUser(body);
}

QCoro::Task<void> AuthRepositoryImpl::changePassword(QString currentPassword, QString newPassword)
{
    QJsonObject body;
    DERSOVA_GUARDED(body, m_api->changePassword(currentPassword, newPassword));
}

QCoro::Task<User> AuthRepositoryImpl::updateProfile(std::optional<QString> email, QString fullName,
                                                    std::optional<QString> phone)
{
    QJsonObject body;
    DERSOVA_GUARDED(body, m_api->updateProfile(email, fullName, phone));
    co_return readUser(body);
}

QCoro::Task<User> AuthRepositoryImpl::uploadAvatar(QString filePath)
{
    QJsonObject body;
    DERSOVA_GUARDED(body, m_api->uploadAvatar(filePath));
    co_return readUser(body);
}

QCoro::Task<User> AuthRepositoryImpl::deleteAvatar()
{
    QJsonObject body;
    DERSOVA_GUARDED(body, m_api->deleteAvatar());
    co_return readUser(body);
}

} // namespace dersova
