/*
 * Supplies the value logic behind the timetable: weekday numbers and names, clock times, filter
 * changes and the grouping of rows by day. Weekday numbers run from 1 to 7, and schedulesByDay
 * relies on that to pick a list by number minus one. Clock times are compared and shifted as
 * minutes since midnight, so sorting and adding minutes share minutesOfDay(). Nothing here keeps
 * state; each function returns a new value.
 */
#include "domain/entities/schedule.h"

#include <QStringList>
#include <algorithm>

namespace dersova {

QList<DayOfWeek> allDaysOfWeek()
{
    return {DayOfWeek::monday, DayOfWeek::tuesday, DayOfWeek::wednesday, DayOfWeek::thursday,
            DayOfWeek::friday, DayOfWeek::saturday, DayOfWeek::sunday};
}

int dayOfWeekNumber(DayOfWeek day) { return int(day); }

QString dayOfWeekLabel(DayOfWeek day)
{
    switch (day) {
    case DayOfWeek::monday: return QStringLiteral("Bazar ertəsi");
    case DayOfWeek::tuesday: return QStringLiteral("Çərşənbə axşamı");
    case DayOfWeek::wednesday: return QStringLiteral("Çərşənbə");
    case DayOfWeek::thursday: return QStringLiteral("Cümə axşamı");
    case DayOfWeek::friday: return QStringLiteral("Cümə");
    case DayOfWeek::saturday: return QStringLiteral("Şənbə");
    case DayOfWeek::sunday: return QStringLiteral("Bazar");
    }
    return {};
}

QString dayOfWeekShortLabel(DayOfWeek day)
{
    switch (day) {
    case DayOfWeek::monday: return QStringLiteral("B.E");
    case DayOfWeek::tuesday: return QStringLiteral("Ç.A");
    case DayOfWeek::wednesday: return QStringLiteral("Çər");
    case DayOfWeek::thursday: return QStringLiteral("C.A");
    case DayOfWeek::friday: return QStringLiteral("Cüm");
    case DayOfWeek::saturday: return QStringLiteral("Şən");
    case DayOfWeek::sunday: return QStringLiteral("Baz");
    }
    return {};
}

// The range check comes before the cast, so the result is one of the seven named days: 0 and 8
// both give Monday.
DayOfWeek dayOfWeekFromInt(int n) { return n >= 1 && n <= 7 ? DayOfWeek(n) : DayOfWeek::monday; }

std::optional<TimeOfDay> TimeOfDay::fromString(const QString &text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char(':'));
    if (parts.size() < 2)
        return std::nullopt;
    // Reads one part as one or two ASCII digits up to max. The digit check is needed because
    // toInt() alone would also take a sign or surrounding blanks, as in "+9".
    auto whole = [](const QString &part, int max) -> std::optional<int> {
        if (part.isEmpty() || part.size() > 2)
            return std::nullopt;
        for (QChar ch : part) {
            if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
                return std::nullopt;
        }
        const int value = part.toInt();
        return value <= max ? std::optional<int>(value) : std::nullopt;
    };
    // Single digits pass, so "9:5" gives 09:05, while "24:00" fails on the hour and "12:60" on the
    // minute.
    const std::optional<int> hour = whole(parts[0], 23);
    const std::optional<int> minute = whole(parts[1], 59);
    if (!hour || !minute)
        return std::nullopt;
    return TimeOfDay{*hour, *minute};
}

QString TimeOfDay::formatted() const
{
    return QStringLiteral("%1:%2").arg(hour, 2, 10, QLatin1Char('0')).arg(minute, 2, 10, QLatin1Char('0'));
}

TimeOfDay TimeOfDay::plusMinutes(int minutes) const
{
    const int day = 24 * 60;
    // The remainder of a negative sum is negative in C++, so a day is added and the remainder
    // taken again: 00:10 minus 30 gives -20, then 1420, which is 23:40.
    const int total = ((minutesOfDay() + minutes) % day + day) % day;
    return TimeOfDay{total / 60, total % 60};
}

ScheduleFilters ScheduleFilters::copyWith(std::optional<qint64> newGroupId, std::optional<qint64> newTeacherId,
                                          bool clearGroup, bool clearTeacher) const
{
    ScheduleFilters f;
    // An absent id already means "keep", so emptying a filter needs its own flag, which wins even
    // when an id is given too.
    f.groupId = clearGroup ? std::nullopt : (newGroupId ? newGroupId : groupId);
    f.teacherId = clearTeacher ? std::nullopt : (newTeacherId ? newTeacherId : teacherId);
    return f;
}

// Each item's dayOfWeek must be within 1 to 7, since it is used directly as an array index. Days
// without lessons stay as empty lists.
std::array<QList<ScheduleListItem>, 7> schedulesByDay(const QList<ScheduleListItem> &items)
{
    std::array<QList<ScheduleListItem>, 7> days;
    for (const ScheduleListItem &item : items)
        days[dayOfWeekNumber(item.schedule.dayOfWeek) - 1].append(item);
    for (QList<ScheduleListItem> &day : days) {
        // The end time decides between equal starts: 09:00-10:30 (630) comes before 09:00-11:00
        // (660). Rows equal in both keep their incoming order.
        std::stable_sort(day.begin(), day.end(), [](const ScheduleListItem &a, const ScheduleListItem &b) {
            const int as = a.schedule.startTime.minutesOfDay(), bs = b.schedule.startTime.minutesOfDay();
            return as != bs ? as < bs : a.schedule.endTime.minutesOfDay() < b.schedule.endTime.minutesOfDay();
        });
    }
    return days;
}

} // namespace dersova
