/*
 * Sends the account requests through a borrowed HttpClient, which must stay alive while calls are
 * made. Each method builds its body or form, awaits the response and hands it to ensureSuccess, so
 * callers get a decoded object or an exception. No session state is kept here: what login returns
 * goes to the caller as it is.
 */
#include "data/remote/endpoints/auth_api.h"

#include "data/remote/api_client.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <stdexcept>

namespace dersova {

QJsonObject AuthApi::ensureSuccess(const HttpResponse &response)
{
    return ensureSuccessAuth(response);
}

QCoro::Task<QJsonObject> AuthApi::login(QString login, QString password, QString deviceName)
{
    QJsonObject body{
        {QStringLiteral("login"), login},
        {QStringLiteral("password"), password},
        {QStringLiteral("device_name"), deviceName},
    };
    const QString path = QStringLiteral("/auth/login");
    co_return ensureSuccess(co_await m_client->post(path, body));
}

QCoro::Task<QJsonObject> AuthApi::logout()
{
    const QString path = QStringLiteral("/auth/logout");
    // No body is given: the request names no device or session of its own.
    co_return ensureSuccess(co_await m_client->post(path));
}

QCoro::Task<QJsonObject> AuthApi::me()
{
    const QString path = QStringLiteral("/auth/me");
    co_return ensureSuccess(co_await m_client->get(path));
}

QCoro::Task<QJsonObject> AuthApi::changePassword(QString currentPassword, QString newPassword)
{
    // The new password fills both fields, so the server's confirmation check cannot catch a typing
    // error; comparing two typed entries is up to the caller.
    QJsonObject body{
        {QStringLiteral("current_password"), currentPassword},
        {QStringLiteral("new_password"), newPassword},
        {QStringLiteral("new_password_confirmation"), newPassword},
    };
    const QString path = QStringLiteral("/auth/change-password");
    co_return ensureSuccess(co_await m_client->post(path, body));
}

QCoro::Task<QJsonObject> AuthApi::updateProfile(std::optional<QString> email, QString fullName,
                                                std::optional<QString> phone)
{
    QJsonObject body{{QStringLiteral("full_name"), fullName}};
    // The optional is tested, not its text: none leaves the key out of the body, while an empty
    // string is sent as "".
    if (email)
        body.insert(QStringLiteral("email"), *email);
    if (phone)
        body.insert(QStringLiteral("phone"), *phone);
    const QString path = QStringLiteral("/auth/me");
    co_return ensureSuccess(co_await m_client->put(path, body));
}

QCoro::Task<QJsonObject> AuthApi::uploadAvatar(QString filePath)
{
    // The file is read before the first await. As this is a coroutine, the exception for an
    // unreadable file reaches the caller when the task is awaited.
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("Fayl oxunmadı: %1").arg(QFileInfo(filePath).fileName()).toStdString());
    MultipartPart part;
    part.name = QStringLiteral("avatar");
    // The whole file is held in memory until the upload ends.
    part.data = file.readAll();
    // Only the last path component is sent, so the user's local folders stay out of the request.
    part.fileName = QFileInfo(filePath).fileName();
    // The type is worked out by Qt from the file itself; an unrecognised one comes out as
    // application/octet-stream.
    part.contentType = QMimeDatabase().mimeTypeForFile(filePath).name();
    file.close();
    MultipartForm form{part};
    const QString path = QStringLiteral("/auth/me/avatar");
    co_return ensureSuccess(co_await m_client->postMultipart(path, form));
}

QCoro::Task<QJsonObject> AuthApi::deleteAvatar()
{
    const QString path = QStringLiteral("/auth/me/avatar");
    co_return ensureSuccess(co_await m_client->del(path));
}

} // namespace dersova
