/*
 * Connects the generic list controller to the schedules repository: the base loads with the
 * current filters, the filter methods change the query, and the changes of lessons go through the
 * base's mutation helpers.
 */
#include "features/schedule/schedules_controller.h"

#include "core/lists/shared_list.h"
#include "domain/repositories/schedules_repository.h"

namespace dersova {

// The loader captures the parameter, not m_repository, which is not yet set while the base is
// constructed.
SchedulesController::SchedulesController(SchedulesRepository *repository, QObject *parent)
    : SchedulesListController(
        [repository](ScheduleFilters filters) {
            return detail::wholePage<ScheduleListItem>(repository->list(std::move(filters)));
        },
        ScheduleFilters{}, parent)
    , m_repository(repository)
{
    refresh();
}

QCoro::Task<void> SchedulesController::filterByGroup(std::optional<qint64> groupId)
{
    // None as a value alone means no change, so the third argument asks to clear: group 5 gives
    // (5, none, false, false).
    return setQuery([groupId](ScheduleFilters &f) { f = f.copyWith(groupId, std::nullopt, !groupId, false); });
}

QCoro::Task<void> SchedulesController::filterByTeacher(std::optional<qint64> teacherId)
{
    return setQuery([teacherId](ScheduleFilters &f) { f = f.copyWith(std::nullopt, teacherId, false, !teacherId); });
}

QCoro::Task<Outcome<Schedule>> SchedulesController::create(Schedule schedule)
{
    return mutate(m_repository->create(std::move(schedule)));
}

QCoro::Task<Outcome<Schedule>> SchedulesController::update(Schedule schedule)
{
    return mutate(m_repository->update(std::move(schedule)));
}

QCoro::Task<Outcome<void>> SchedulesController::remove(QString uuid)
{
    return mutateOrShowFailure(m_repository->remove(std::move(uuid)));
}

} // namespace dersova
