#pragma once
// The timetable's week: seven day columns side by side (Monday first, each 280 wide, the row
// scrolling sideways), each a card with the day's name, its number of lessons and a "+" that adds
// one for that day, then "Bu gün üçün dərs yoxdur" or the day's lessons in start-time order.
// A lesson card shows start — end, a red "×" that deletes, the group (bold), the subject, and the
// teacher with the room; clicking it (or Enter on it) edits it. Without editing, the "+" and "×"
// are left out and the cards do not react.
// Object names: "weekView", "dayColumn<1..7>", "dayCount", "addLessonButton", "lessonCard",
// "lessonTime", "deleteLessonButton".
#include "domain/entities/schedule.h"

#include <QScrollArea>

class QHBoxLayout;

namespace dersova {

class ScheduleWeekView : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int kColumnWidth = 280;

    explicit ScheduleWeekView(bool canEdit, QWidget *parent = nullptr);

    // Shows these lessons (built again only when they differ from those shown).
    void setItems(const QList<ScheduleListItem> &items);
    const QList<ScheduleListItem> &items() const { return m_items; }

signals:
    void addRequested(DayOfWeek day);
    void editRequested(const ScheduleListItem &item);
    void deleteRequested(const ScheduleListItem &item);

private:
    void rebuild();
    QWidget *dayColumn(DayOfWeek day, const QList<ScheduleListItem> &lessons);
    QWidget *lessonCard(const ScheduleListItem &item);

    bool m_canEdit;
    QList<ScheduleListItem> m_items;
    QWidget *m_row = nullptr;
};

} // namespace dersova
