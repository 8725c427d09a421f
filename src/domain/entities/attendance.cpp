/*
 * Translates attendance statuses to wire text, label and one-letter code, and reads wire text
 * back. Reading has no table of its own: it walks the status list and compares the wire text of
 * each, so a status missing from that list would be read as absent. The three switches name every
 * enumerator and have no default, which lets a compiler warn when a new status is not handled.
 */
#include "domain/entities/attendance.h"

namespace dersova {

QList<AttendanceStatus> allAttendanceStatuses()
{
    return {AttendanceStatus::present, AttendanceStatus::absent, AttendanceStatus::late, AttendanceStatus::excused};
}

QString attendanceStatusValue(AttendanceStatus status)
{
    switch (status) {
    case AttendanceStatus::present: return QStringLiteral("present");
    case AttendanceStatus::absent: return QStringLiteral("absent");
    case AttendanceStatus::late: return QStringLiteral("late");
    case AttendanceStatus::excused: return QStringLiteral("excused");
    }
    // Reached only by a value outside the enumerators, such as a bad cast.
    return QStringLiteral("absent");
}

QString attendanceStatusLabel(AttendanceStatus status)
{
    switch (status) {
    case AttendanceStatus::present: return QStringLiteral("Gəlib");
    case AttendanceStatus::absent: return QStringLiteral("Gəlməyib");
    case AttendanceStatus::late: return QStringLiteral("Geç gəlib");
    case AttendanceStatus::excused: return QStringLiteral("Üzrlü");
    }
    return {};
}

QString attendanceStatusCode(AttendanceStatus status)
{
    switch (status) {
    case AttendanceStatus::present: return QStringLiteral("P");
    case AttendanceStatus::absent: return QStringLiteral("A");
    case AttendanceStatus::late: return QStringLiteral("L");
    case AttendanceStatus::excused: return QStringLiteral("E");
    }
    return {};
}

AttendanceStatus attendanceStatusFromString(const QString &text)
{
    // Exact, case-sensitive match: "late" is found on the third pass, while "Late" or an empty
    // text falls through to absent.
    for (const AttendanceStatus s : allAttendanceStatuses()) {
        if (attendanceStatusValue(s) == text)
            return s;
    }
    return AttendanceStatus::absent;
}

} // namespace dersova
