#pragma once
// The attendance sheet of one group on one day: who is marked present, absent, late or excused,
// and the lines a save sends.
#include "domain/entities/student.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace dersova {

enum class AttendanceStatus { present, absent, late, excused };

// Every status in display order.
QList<AttendanceStatus> allAttendanceStatuses();
// Wire text ("present", "absent", "late", "excused").
QString attendanceStatusValue(AttendanceStatus status);
// "Gəlib", "Gəlməyib", "Geç gəlib", "Üzrlü".
QString attendanceStatusLabel(AttendanceStatus status);
// "P", "A", "L", "E".
QString attendanceStatusCode(AttendanceStatus status);
// The status whose wire text equals the text; absent for any other text.
AttendanceStatus attendanceStatusFromString(const QString &text);

// One student on the sheet. The student carries only id, uuid, names, phone and photo path.
struct AttendanceRow {
    Student student;
    std::optional<AttendanceStatus> status;  // none: not marked yet
    std::optional<QString> note;
    std::optional<QDateTime> markedAt;

    bool operator==(const AttendanceRow &o) const
    {
        return student == o.student && status == o.status && note == o.note && markedAt == o.markedAt;
    }
};

struct AttendanceSheet {
    qint64 groupId = 0;
    QString groupName;
    QString subjectName;
    QString teacherName;
    QDate date;
    QList<AttendanceRow> students;  // in the server's order

    bool operator==(const AttendanceSheet &) const = default;
};

// One line of a save.
struct AttendanceEntry {
    qint64 studentId = 0;
    AttendanceStatus status = AttendanceStatus::present;
    std::optional<QString> note;

    bool operator==(const AttendanceEntry &) const = default;
};

} // namespace dersova
