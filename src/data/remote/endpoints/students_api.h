#pragma once
// The "/students" resource. Every call applies the shared status check: a non-2xx answer
// throws TransportError(BadResponse) for the repository to map.
#include "data/remote/rest_resource.h"
#include "domain/entities/student.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <optional>

namespace dersova {

class StudentsApi {
public:
    explicit StudentsApi(HttpClient &client) : m_resource(client, QStringLiteral("/students")) {}

    RestResource &resource() { return m_resource; }

    // GET /students, always page 1, newest first; "search" only when not empty, "status" only
    // when given.
    QCoro::Task<ListPage<QJsonObject>> list(int perPage, std::optional<QString> search, std::optional<StudentStatus> status);
    // The rest answer the stored record (the "data" object).
    QCoro::Task<QJsonObject> create(QJsonObject body) { return m_resource.create(std::move(body)); }
    QCoro::Task<QJsonObject> update(QString uuid, QJsonObject body) { return m_resource.update(std::move(uuid), std::move(body)); }
    QCoro::Task<void> remove(QString uuid) { return m_resource.remove(std::move(uuid)); }

private:
    RestResource m_resource;
};

} // namespace dersova
