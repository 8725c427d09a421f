/*
 * Turns the two attendance calls into requests on one resource. The sheet read unwraps the "data"
 * object of the answer, while the bulk save waits for its answer and drops it.
 */
#include "data/remote/endpoints/attendance_api.h"

#include "core/format/formatters.h"
#include "core/utils/wire.h"

#include <QUrlQuery>

namespace dersova {

QCoro::Task<QJsonObject> AttendanceApi::sheet(QDate date, qint64 groupId)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("group_id"), QString::number(groupId));
    query.addQueryItem(QStringLiteral("date"), wireDate(date));
    QCoro::Task<QJsonValue> call = m_resource.send("GET", m_resource.pathOf(QStringLiteral("sheet")), QJsonValue(), query);
    const QJsonValue body = co_await std::move(call);
    co_return *wire::dataObject(body);
}

QCoro::Task<void> AttendanceApi::bulk(QJsonObject body)
{
    QCoro::Task<QJsonValue> call = m_resource.send("POST", m_resource.pathOf(QStringLiteral("bulk")), body);
    // Awaited although nothing is read, so that a failure of the call reaches the caller.
    co_await std::move(call);
}

} // namespace dersova
