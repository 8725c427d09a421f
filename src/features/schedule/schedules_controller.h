#pragma once
// The timetable's state holder: a ListController over the repository whose query is the group and
// teacher filter, with the changes of the lesson form and the week view's delete.
#include "core/lists/list_controller.h"
#include "domain/entities/schedule.h"

#include <QCoro/QCoroTask>
#include <optional>

namespace dersova {

class SchedulesRepository;

using SchedulesListController = ListController<ScheduleListItem, ScheduleFilters>;
using SchedulesState = SchedulesListController::State;
using SchedulesLoading = SchedulesListController::Loading;
using SchedulesLoaded = SchedulesListController::Loaded;  // items, ..., query (the filters)
using SchedulesError = SchedulesListController::Error;

class SchedulesController : public SchedulesListController {
public:
    // Starts loading the unfiltered timetable at once.
    explicit SchedulesController(SchedulesRepository *repository, QObject *parent = nullptr);

    // The requested filters with this group (none: every group), then a load.
    QCoro::Task<void> filterByGroup(std::optional<qint64> groupId);
    QCoro::Task<void> filterByTeacher(std::optional<qint64> teacherId);

    // Each answers as soon as the server does; on success the list reloads behind it. A refused
    // create or update (a clash the server reports) is only answered: the form says it and the
    // week stays as it was. A failed delete is also shown in place of the week.
    QCoro::Task<Outcome<Schedule>> create(Schedule schedule);
    QCoro::Task<Outcome<Schedule>> update(Schedule schedule);
    QCoro::Task<Outcome<void>> remove(QString uuid);

private:
    SchedulesRepository *m_repository;
};

} // namespace dersova
