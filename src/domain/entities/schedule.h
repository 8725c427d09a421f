#pragma once
// The weekly timetable: a lesson time says that a group meets on a weekday from a start time to an
// end time, optionally in a room. Also the weekday, the time of day, the richer list row and the
// list's filters.
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <array>
#include <optional>

namespace dersova {

// Numbered as on the wire: 1 = Monday ... 7 = Sunday.
enum class DayOfWeek { monday = 1, tuesday, wednesday, thursday, friday, saturday, sunday };

// Monday first.
QList<DayOfWeek> allDaysOfWeek();
int dayOfWeekNumber(DayOfWeek day);
QString dayOfWeekLabel(DayOfWeek day);       // "Bazar ertəsi" ...
QString dayOfWeekShortLabel(DayOfWeek day);  // "B.E" ...
// The day numbered n; Monday for any other number.
DayOfWeek dayOfWeekFromInt(int n);

// A time of day on the clock (hour 0-23, minute 0-59).
struct TimeOfDay {
    int hour = 0;
    int minute = 0;

    // "H:M" (further ":"-parts such as seconds are ignored) with a whole hour 0-23 and minute
    // 0-59; none for anything else.
    static std::optional<TimeOfDay> fromString(const QString &text);
    // Two-digit hour and minute joined by ":" ("09:05").
    QString formatted() const;
    int minutesOfDay() const { return hour * 60 + minute; }
    // This time plus the minutes, wrapping past midnight (22:45 + 90 = 00:15).
    TimeOfDay plusMinutes(int minutes) const;

    bool operator==(const TimeOfDay &) const = default;
};

struct Schedule {
    std::optional<qint64> id;
    QString uuid;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;
    qint64 groupId = 0;
    std::optional<qint64> roomId;
    DayOfWeek dayOfWeek = DayOfWeek::monday;
    TimeOfDay startTime;
    TimeOfDay endTime;
    std::optional<QDate> validFrom;
    std::optional<QDate> validUntil;
    bool isActive = true;

    // Equality over the record's own values (time stamps do not count).
    bool operator==(const Schedule &o) const
    {
        return id == o.id && uuid == o.uuid && groupId == o.groupId && roomId == o.roomId && dayOfWeek == o.dayOfWeek
            && startTime == o.startTime && endTime == o.endTime && validFrom == o.validFrom
            && validUntil == o.validUntil && isActive == o.isActive;
    }
};

// One row of the timetable list: the lesson time and the names it refers to.
struct ScheduleListItem {
    Schedule schedule;
    QString groupName = QStringLiteral("—");
    QString subjectName = QStringLiteral("—");
    QString teacherName = QStringLiteral("—");
    std::optional<QString> roomName;

    bool operator==(const ScheduleListItem &) const = default;
};

struct ScheduleFilters {
    std::optional<qint64> groupId;
    std::optional<qint64> teacherId;

    // A true clear flag empties that filter; otherwise a given id replaces it and an absent one keeps it.
    ScheduleFilters copyWith(std::optional<qint64> newGroupId = std::nullopt, std::optional<qint64> newTeacherId = std::nullopt,
                             bool clearGroup = false, bool clearTeacher = false) const;

    bool operator==(const ScheduleFilters &) const = default;
};

// The entries of each day, Monday first, each day's sorted by start time (then end time).
std::array<QList<ScheduleListItem>, 7> schedulesByDay(const QList<ScheduleListItem> &items);

} // namespace dersova
