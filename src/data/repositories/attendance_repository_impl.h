#pragma once
// The attendance repository over "/attendance". Transport errors of both operations become
// failures by the attendance row of the failure table: 422 validation ("Yanlış məlumat", with
// the field errors), 404 not found ("Tapılmadı"), a lost connection network ("Şəbəkə xətası"),
// another refusal unknown ("Xəta"), the server's message first; 500 and above "Server xətası".
#include "domain/repositories/attendance_repository.h"

namespace dersova {

class AttendanceApi;

class AttendanceRepositoryImpl : public AttendanceRepository {
public:
    explicit AttendanceRepositoryImpl(AttendanceApi &api) : m_api(api) {}

    QCoro::Task<AttendanceSheet> sheet(QDate date, qint64 groupId) override;
    QCoro::Task<void> saveBulk(QDate date, QList<AttendanceEntry> entries, qint64 groupId) override;

private:
    AttendanceApi &m_api;
};

} // namespace dersova
