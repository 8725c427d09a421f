#include "data/remote/endpoints/auth_api.h"

#include "data/remote/api_client.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <stdexcept>

namespace dersova {

QJsonObject AuthApi::ensureSuccess(const HttpResponse &response)
{
    if (response.status >= 200 && response.status <= 299)
        return response.body.isObject() ? response.body.toObject() : QJsonObject();
    throw TransportError(TransportErrorKind::BadResponse, QStringLiteral("HTTP %1").arg(response.status), response);
}

QCoro::Task<QJsonObject> AuthApi::login(QString login, QString password, QString deviceName)
{
    QJsonObject body{
        {QStringLiteral("login"), login},
        {QStringLiteral("password"), password},
        {QStringLiteral("device_name"), deviceName},
    };
    co_return ensureSuccess(co_await m_client->post(QStringLiteral("/auth/login"), body));
}

QCoro::Task<QJsonObject> AuthApi::logout()
{
    co_return ensureSuccess(co_await m_client->post(QStringLiteral("/auth/logout")));
}

QCoro::Task<QJsonObject> AuthApi::me()
{
    co_return ensureSuccess(co_await m_client->get(QStringLiteral("/auth/me")));
}

QCoro::Task<QJsonObject> AuthApi::changePassword(QString currentPassword, QString newPassword)
{
    QJsonObject body{
        {QStringLiteral("current_password"), currentPassword},
        {QStringLiteral("new_password"), newPassword},
        {QStringLiteral("new_password_confirmation"), newPassword},
    };
    co_return ensureSuccess(co_await m_client->post(QStringLiteral("/auth/change-password"), body));
}

QCoro::Task<QJsonObject> AuthApi::updateProfile(std::optional<QString> email, QString fullName,
                                                std::optional<QString> phone)
{
    QJsonObject body{{QStringLiteral("full_name"), fullName}};
    if (email)
        body.insert(QStringLiteral("email"), *email);
    if (phone)
        body.insert(QStringLiteral("phone"), *phone);
    co_return ensureSuccess(co_await m_client->put(QStringLiteral("/auth/me"), body));
}

QCoro::Task<QJsonObject> AuthApi::uploadAvatar(QString filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("Fayl oxunmadı: %1").arg(QFileInfo(filePath).fileName()).toStdString());
    MultipartPart part;
    part.name = QStringLiteral("avatar");
    part.data = file.readAll();
    part.fileName = QFileInfo(filePath).fileName();
    part.contentType = QMimeDatabase().mimeTypeForFile(filePath).name();
    file.close();
    co_return ensureSuccess(co_await m_client->postMultipart(QStringLiteral("/auth/me/avatar"), MultipartForm{part}));
}

QCoro::Task<QJsonObject> AuthApi::deleteAvatar()
{
    co_return ensureSuccess(co_await m_client->del(QStringLiteral("/auth/me/avatar")));
}

} // namespace dersova
