#pragma once
// "/subjects" and "/rooms": the two small reference lists, which the server returns whole.
// Records are addressed by their uuid. Every call applies the shared status check.
#include "data/remote/rest_resource.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>

namespace dersova {

class CatalogApi {
public:
    CatalogApi(HttpClient &client, QString path) : m_resource(client, std::move(path)) {}

    // The whole list under "data".
    QCoro::Task<QList<QJsonObject>> list() { return m_resource.all(); }
    // The stored record under "data".
    QCoro::Task<QJsonObject> create(QJsonObject body) { return m_resource.create(std::move(body)); }
    QCoro::Task<QJsonObject> update(QString uuid, QJsonObject body) { return m_resource.update(std::move(uuid), std::move(body)); }
    QCoro::Task<void> remove(QString uuid) { return m_resource.remove(std::move(uuid)); }

private:
    RestResource m_resource;
};

class SubjectsApi : public CatalogApi {
public:
    explicit SubjectsApi(HttpClient &client) : CatalogApi(client, QStringLiteral("/subjects")) {}
};

class RoomsApi : public CatalogApi {
public:
    explicit RoomsApi(HttpClient &client) : CatalogApi(client, QStringLiteral("/rooms")) {}
};

} // namespace dersova
