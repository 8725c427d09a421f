#pragma once
// The "/settings/center" resource. Every call applies the shared status check.
#include "data/remote/rest_resource.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <optional>

namespace dersova {

class SettingsApi {
public:
    explicit SettingsApi(HttpClient &client) : m_resource(client, QStringLiteral("/settings/center")) {}

    // The "data" object, or none when the centre has no record yet ("data": null).
    QCoro::Task<std::optional<QJsonObject>> getCenter() { return m_resource.find(); }
    // The rest answer the "data" object.
    QCoro::Task<QJsonObject> updateCenter(QJsonObject body) { return m_resource.update(QString(), std::move(body)); }
    // Multipart upload with one file part "logo".
    QCoro::Task<QJsonObject> uploadLogo(QString filePath)
    {
        return m_resource.upload(QString(), QStringLiteral("logo"), QStringLiteral("logo"), std::move(filePath));
    }
    QCoro::Task<QJsonObject> deleteLogo() { return m_resource.removeFile(QString(), QStringLiteral("logo")); }

private:
    RestResource m_resource;
};

} // namespace dersova
