#pragma once
// The "/schedules" resource: the timetable's lesson times, addressed by uuid. Every call applies
// the shared status check.
#include "data/remote/rest_resource.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <optional>

namespace dersova {

class SchedulesApi {
public:
    explicit SchedulesApi(HttpClient &client) : m_resource(client, QStringLiteral("/schedules")) {}

    // GET /schedules with "group_id" and "teacher_id", each only when given: the list under "data".
    QCoro::Task<QList<QJsonObject>> list(std::optional<qint64> groupId, std::optional<qint64> teacherId);
    QCoro::Task<QJsonObject> create(QJsonObject body) { return m_resource.create(std::move(body)); }
    QCoro::Task<QJsonObject> update(QString uuid, QJsonObject body) { return m_resource.update(std::move(uuid), std::move(body)); }
    QCoro::Task<void> remove(QString uuid) { return m_resource.remove(std::move(uuid)); }

private:
    RestResource m_resource;
};

} // namespace dersova
