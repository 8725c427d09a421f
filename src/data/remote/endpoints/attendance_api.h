#pragma once
// "/attendance": a group's sheet for a day and the bulk save of marks. Both calls apply the
// shared status check, so a refusal reaches the repository as a transport error to map.
#include "data/remote/rest_resource.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QJsonObject>

namespace dersova {

class AttendanceApi {
public:
    explicit AttendanceApi(HttpClient &client) : m_resource(client, QStringLiteral("/attendance")) {}

    // GET /attendance/sheet?group_id=<id>&date=<yyyy-MM-dd>: the "data" object.
    QCoro::Task<QJsonObject> sheet(QDate date, qint64 groupId);
    // POST /attendance/bulk with the body; the answer is not read.
    QCoro::Task<void> bulk(QJsonObject body);

private:
    RestResource m_resource;
};

} // namespace dersova
