#pragma once
// What the timetable needs from wherever lesson times are kept.
#include "domain/entities/schedule.h"

#include <QCoro/QCoroTask>

namespace dersova {

class SchedulesRepository {
public:
    virtual ~SchedulesRepository() = default;
    // Every operation raises a Failure when it cannot be done. The server's refusal of a lesson
    // time (a clash of group, teacher or room) is a ValidationFailure with the server's message.
    virtual QCoro::Task<QList<ScheduleListItem>> list(ScheduleFilters filters) = 0;
    virtual QCoro::Task<Schedule> create(Schedule schedule) = 0;
    virtual QCoro::Task<Schedule> update(Schedule schedule) = 0;
    virtual QCoro::Task<void> remove(QString uuid) = 0;
};

} // namespace dersova
