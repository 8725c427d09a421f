/*
 * Joins the account calls of the API with the stored session. login() stores the token and, when
 * there is an id, the user's role and id; logout() clears the storage, and currentUser() clears it
 * only on a 401. The profile, password and avatar methods leave the storage alone. Most calls go
 * through guarded(), but logout() and currentUser() use settle(), because they have to act on an
 * error before deciding whether to throw it.
 */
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
    // A missing key reads as Undefined, so an absent, null or wrongly typed "user" is refused by
    // the same test.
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

QCoro::Task<User> AuthRepositoryImpl::login(QString deviceName, QString login, QString password)
{
    // The API takes the device name last, while this method takes it first. All three are QString,
    // so a swap would compile unnoticed.
    QCoro::Task<QJsonObject> call = m_api->login(login, password, deviceName);
    const QJsonObject body = co_await guarded(ErrorMapping::Auth, std::move(call));
    // Read everything before storing anything, so a bad answer leaves no half session behind.
    const QJsonValue token = body.value(QStringLiteral("token"));
    if (!token.isString() || token.toString().isEmpty())
        throw UnknownFailure(QStringLiteral("Serverin cavabında giriş açarı (\"token\") yoxdur."));
    const User user = readUser(body);
    const QString tokenText = token.toString();
    co_await m_tokens->saveToken(tokenText);
    // The role and the id are saved together, so an answer without an id leaves the role unsaved
    // too.
    if (user.id) {
        const QString role = userRoleWire(user.role);
        co_await m_tokens->saveUserContext(role, *user.id);
    }
    co_return user;
}

QCoro::Task<void> AuthRepositoryImpl::logout()
{
    QCoro::Task<QJsonObject> call = m_api->logout();
    // settle() hands the error back as a value, so the clearing below runs whatever the outcome;
    // an error that is not a transport error is thrown after it.
    const Settled<QJsonObject> told = co_await settle(std::move(call));
    co_await m_tokens->clear();
    // The server is told only when it can be reached; the local session goes anyway.
    if (told.error && !transportError(told.error))
        std::rethrow_exception(told.error);
}

QCoro::Task<std::optional<User>> AuthRepositoryImpl::currentUser()
{
    // Without a stored token the answer is none and no request is sent.
    const bool hasToken = co_await m_tokens->hasToken();
    if (!hasToken)
        co_return std::nullopt;
    QCoro::Task<QJsonObject> call = m_api->me();
    Settled<QJsonObject> answer = co_await settle(std::move(call));
    // status() is empty when no answer came, and an empty optional never equals 401. A lost
    // connection or a 503 therefore gives none and keeps the token, while a 401 gives none and
    // clears it.
    if (const std::optional<TransportError> failed = transportError(answer.error)) {
        // Only a refused token ends the stored session; anything else keeps it for the next start.
        if (failed->status() == 401)
            co_await m_tokens->clear();
        co_return std::nullopt;
    }
    if (answer.error)
        std::rethrow_exception(answer.error);
    // Both error cases have left by now, so the value is present. A user that cannot be read
    // throws, and the token stays stored.
    co_return readUser(*answer.value);
}

QCoro::Task<void> AuthRepositoryImpl::changePassword(QString currentPassword, QString newPassword)
{
    QCoro::Task<QJsonObject> call = m_api->changePassword(currentPassword, newPassword);
    co_await guarded(ErrorMapping::Auth, std::move(call));
}

QCoro::Task<User> AuthRepositoryImpl::updateProfile(std::optional<QString> email, QString fullName,
                                                    std::optional<QString> phone)
{
    QCoro::Task<QJsonObject> call = m_api->updateProfile(email, fullName, phone);
    const QJsonObject body = co_await guarded(ErrorMapping::Auth, std::move(call));
    // The user comes from the server's answer, not from the arguments.
    co_return readUser(body);
}

QCoro::Task<User> AuthRepositoryImpl::uploadAvatar(QString filePath)
{
    QCoro::Task<QJsonObject> call = m_api->uploadAvatar(filePath);
    const QJsonObject body = co_await guarded(ErrorMapping::Auth, std::move(call));
    co_return readUser(body);
}

QCoro::Task<User> AuthRepositoryImpl::deleteAvatar()
{
    QCoro::Task<QJsonObject> call = m_api->deleteAvatar();
    const QJsonObject body = co_await guarded(ErrorMapping::Auth, std::move(call));
    co_return readUser(body);
}

} // namespace dersova
