#pragma once
// The timetable's lesson times through the server (not kept locally).
#include "domain/repositories/schedules_repository.h"

namespace dersova {

class SchedulesApi;

class SchedulesRepositoryImpl : public SchedulesRepository {
public:
    explicit SchedulesRepositoryImpl(SchedulesApi &api) : m_api(api) {}

    QCoro::Task<QList<ScheduleListItem>> list(ScheduleFilters filters) override;
    QCoro::Task<Schedule> create(Schedule schedule) override;
    // A room taken away in the form goes as null, so the server clears it.
    QCoro::Task<Schedule> update(Schedule schedule) override;
    QCoro::Task<void> remove(QString uuid) override;

private:
    QCoro::Task<Schedule> save(QCoro::Task<QJsonObject> call);

    SchedulesApi &m_api;
};

} // namespace dersova
