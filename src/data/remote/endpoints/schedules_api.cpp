/*
 * Builds the timetable query from whichever of the two filters are given; with neither set the
 * query stays empty, so the request names no filter.
 */
#include "data/remote/endpoints/schedules_api.h"

#include <QUrlQuery>

namespace dersova {

QCoro::Task<QList<QJsonObject>> SchedulesApi::list(std::optional<qint64> groupId, std::optional<qint64> teacherId)
{
    QUrlQuery query;
    if (groupId)
        query.addQueryItem(QStringLiteral("group_id"), QString::number(*groupId));
    if (teacherId)
        query.addQueryItem(QStringLiteral("teacher_id"), QString::number(*teacherId));
    return m_resource.all(query);
}

} // namespace dersova
