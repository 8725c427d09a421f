/*
 * Runs both attendance calls through guarded() under one mapping and leaves the JSON form to
 * AttendanceSheetDto, which reads the sheet and builds the body of the bulk save.
 */
#include "data/repositories/attendance_repository_impl.h"

#include "data/remote/dto/attendance_dto.h"
#include "data/remote/endpoints/attendance_api.h"
#include "data/remote/failure_mapping.h"

namespace dersova {

QCoro::Task<AttendanceSheet> AttendanceRepositoryImpl::sheet(QDate date, qint64 groupId)
{
    QCoro::Task<QJsonObject> call = m_api.sheet(date, groupId);
    const QJsonObject data = co_await guarded(ErrorMapping::Attendance, std::move(call));
    // Read after guarded() has finished, so an error in the data itself does not pass through the
    // attendance mapping.
    co_return AttendanceSheetDto::fromJson(data);
}

QCoro::Task<void> AttendanceRepositoryImpl::saveBulk(QDate date, QList<AttendanceEntry> entries, qint64 groupId)
{
    QCoro::Task<void> call = m_api.bulk(AttendanceSheetDto::bulkBody(date, entries, groupId));
    co_await guarded(ErrorMapping::Attendance, std::move(call));
}

} // namespace dersova
