#pragma once
// The weekly timetable: a group filter and a teacher filter, refresh, "Yeni dərs vaxtı", and the
// week view. Administrators add, edit and delete lesson times; a teacher sees the same week
// without those actions.
// Object names: "scheduleScreen", "groupFilter", "teacherFilter" (PickerFields), "weekView".
#include "domain/entities/schedule.h"

#include <QCoro/QCoroTask>
#include <QWidget>
#include <optional>

namespace dersova {

class AppContainer;
class AsyncStateView;
class ListToolbar;
class PickerField;
class ScheduleWeekView;
class SchedulesController;

class ScheduleScreen : public QWidget {
    Q_OBJECT
public:
    ScheduleScreen(AppContainer &container, bool canEdit, QWidget *parent = nullptr);

    QCoro::Task<void> addLesson(std::optional<DayOfWeek> day = std::nullopt);
    QCoro::Task<void> editLesson(ScheduleListItem item);
    QCoro::Task<void> deleteLesson(ScheduleListItem item);

    ScheduleWeekView *weekView() const { return m_week; }

private:
    void showState();

    AppContainer &m_container;
    bool m_canEdit;
    SchedulesController *m_controller;
    ListToolbar *m_toolbar;
    PickerField *m_groupFilter;
    PickerField *m_teacherFilter;
    AsyncStateView *m_state;
    ScheduleWeekView *m_week;
};

} // namespace dersova
