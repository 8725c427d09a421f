#pragma once
// The sign-in family of endpoints under "/auth/". Every call checks the status: 2xx returns the
// decoded body object (an empty object when the body is not one); any other status throws a
// TransportError(BadResponse) "HTTP <status>" carrying the response.
#include "data/remote/http_types.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace dersova {

class HttpClient;

class AuthApi {
public:
    explicit AuthApi(HttpClient *client) : m_client(client) {}

    static constexpr const char *deviceName = "Windows Desktop";

    QCoro::Task<QJsonObject> login(QString login, QString password, QString deviceName = QString::fromLatin1(AuthApi::deviceName));
    QCoro::Task<QJsonObject> logout();
    QCoro::Task<QJsonObject> me();
    QCoro::Task<QJsonObject> changePassword(QString currentPassword, QString newPassword);
    // "full_name" always; "email" and "phone" only when given.
    QCoro::Task<QJsonObject> updateProfile(std::optional<QString> email, QString fullName, std::optional<QString> phone);
    // Multipart form with one file part "avatar" read from the path. An unreadable file throws
    // std::runtime_error before anything is sent.
    QCoro::Task<QJsonObject> uploadAvatar(QString filePath);
    QCoro::Task<QJsonObject> deleteAvatar();

    // The status check of this family.
    static QJsonObject ensureSuccess(const HttpResponse &response);

    HttpClient *client() const { return m_client; }

private:
    HttpClient *m_client;
};

} // namespace dersova
