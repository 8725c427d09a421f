/*
 * Reads and changes lesson times through the API, with failures mapped by the Schedules rule.
 * Listing decodes rows one by one into list items, while create and update both go through save(),
 * which decodes a full Schedule from the reply.
 */
#include "data/repositories/schedules_repository_impl.h"

#include "data/remote/dto/schedule_dto.h"
#include "data/remote/endpoints/schedules_api.h"
#include "data/remote/failure_mapping.h"

namespace dersova {

QCoro::Task<QList<ScheduleListItem>> SchedulesRepositoryImpl::list(ScheduleFilters filters)
{
    QCoro::Task<QList<QJsonObject>> call = m_api.list(filters.groupId, filters.teacherId);
    const QList<QJsonObject> rows = co_await guarded(ErrorMapping::Schedules, std::move(call));
    QList<ScheduleListItem> items;
    // One allocation is enough, as every row gives exactly one item, in the server's order; an
    // empty answer gives an empty list.
    items.reserve(rows.size());
    for (const QJsonObject &row : rows)
        items.append(ScheduleDto::listItemFromJson(row));
    co_return items;
}

QCoro::Task<Schedule> SchedulesRepositoryImpl::create(Schedule schedule)
{
    // Not a coroutine: the body is built at once, and the caller receives save()'s task directly.
    return save(m_api.create(ScheduleDto::toJson(schedule, Absent::omit)));
}

QCoro::Task<Schedule> SchedulesRepositoryImpl::update(Schedule schedule)
{
    return save(m_api.update(schedule.uuid, ScheduleDto::toJson(schedule, Absent::sendNull)));
}

QCoro::Task<Schedule> SchedulesRepositoryImpl::save(QCoro::Task<QJsonObject> call)
{
    const QJsonObject data = co_await guarded(ErrorMapping::Schedules, std::move(call));
    co_return ScheduleDto::fromJson(data);
}

QCoro::Task<void> SchedulesRepositoryImpl::remove(QString uuid)
{
    QCoro::Task<void> call = m_api.remove(std::move(uuid));
    co_await guarded(ErrorMapping::Schedules, std::move(call));
}

} // namespace dersova
