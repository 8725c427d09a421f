#pragma once
// What the attendance screen needs from the server: a group's sheet for a day, and one save of
// many marks.
#include "domain/entities/attendance.h"

#include <QCoro/QCoroTask>

namespace dersova {

class AttendanceRepository {
public:
    virtual ~AttendanceRepository() = default;
    // Every operation raises a Failure when it cannot be done.
    virtual QCoro::Task<AttendanceSheet> sheet(QDate date, qint64 groupId) = 0;
    virtual QCoro::Task<void> saveBulk(QDate date, QList<AttendanceEntry> entries, qint64 groupId) = 0;
};

} // namespace dersova
