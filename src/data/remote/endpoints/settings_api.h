#pragma once
// The "/settings/center" resource. Every call applies the shared status check.
#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <optional>

namespace dersova {

class HttpClient;

class SettingsApi {
public:
    explicit SettingsApi(HttpClient &client) : m_client(client) {}

    // The "data" object, or none when the centre has no record yet ("data": null).
    QCoro::Task<std::optional<QJsonObject>> getCenter();
    // The rest answer the "data" object.
    QCoro::Task<QJsonObject> updateCenter(QJsonObject body);
    // Multipart upload with one file part "logo".
    QCoro::Task<QJsonObject> uploadLogo(QString filePath);
    QCoro::Task<QJsonObject> deleteLogo();

private:
    HttpClient &m_client;
};

} // namespace dersova
