#pragma once
// The "/groups" resource and a group's "members". Every call applies the shared status check: a
// non-2xx answer throws TransportError(BadResponse) for the repository to map. A group is
// addressed by its uuid, a member by the student's numeric id.
#include "data/remote/rest_resource.h"
#include "domain/entities/group.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <optional>

namespace dersova {

class GroupsApi {
public:
    explicit GroupsApi(HttpClient &client) : m_resource(client, QStringLiteral("/groups")) {}

    // GET /groups: "search" only when not empty, "status" only when given, "page" 1, "per_page";
    // no sort keys (the server's own order).
    QCoro::Task<ListPage<QJsonObject>> list(int perPage, std::optional<QString> search, std::optional<GroupStatus> status);
    // The stored record (the "data" object).
    QCoro::Task<QJsonObject> create(QJsonObject body) { return m_resource.create(std::move(body)); }
    QCoro::Task<QJsonObject> update(QString uuid, QJsonObject body) { return m_resource.update(std::move(uuid), std::move(body)); }
    QCoro::Task<void> remove(QString uuid) { return m_resource.remove(std::move(uuid)); }

    // GET /groups/{uuid}/members: the students under "data".
    QCoro::Task<QList<QJsonObject>> members(QString uuid);
    // POST /groups/{uuid}/members {"student_id": id}.
    QCoro::Task<void> attachMember(QString uuid, qint64 studentId);
    // DELETE /groups/{uuid}/members/{studentId}.
    QCoro::Task<void> detachMember(QString uuid, qint64 studentId);

private:
    RestResource m_resource;
};

} // namespace dersova
