// Attendance: the sheet of a group on a day, computed from the group's members and the marks
// stored for that day, and the bulk save of marks (an upsert per student and day, so sending the
// same save again changes nothing). Administrators work on every group, a teacher on the groups
// he teaches; students and parents read their own marks elsewhere.

#include "routes.h"

#include "validation.h"

#include <QDate>

namespace dersova::devserver {

namespace {

const QStringList kStatuses = {QStringLiteral("present"), QStringLiteral("absent"), QStringLiteral("late"),
                               QStringLiteral("excused")};
constexpr int kMaxEntries = 500;

QJsonObject sheetStudentJson(const QVariantMap &s)
{
    return QJsonObject{{QStringLiteral("id"), s.value(QStringLiteral("id")).toLongLong()},
                       {QStringLiteral("uuid"), s.value(QStringLiteral("uuid")).toString()},
                       {QStringLiteral("first_name"), s.value(QStringLiteral("first_name")).toString()},
                       {QStringLiteral("last_name"), s.value(QStringLiteral("last_name")).toString()},
                       {QStringLiteral("phone"), textOrNull(s.value(QStringLiteral("phone")))},
                       {QStringLiteral("photo_path"), textOrNull(s.value(QStringLiteral("photo_path")))}};
}

// Query values arrive as text, so this does for the sheet what BodyReader does for the bulk save:
// absent, non-numeric, zero and negative ids all get the same refusal.
qint64 requiredGroupId(Ctx &c, const QString &text)
{
    bool ok = false;
    const qint64 id = text.trimmed().toLongLong(&ok);
    if (!ok || id <= 0)
        refuse(invalidField(QStringLiteral("group_id"), QStringLiteral("Qrup seçilməlidir.")));
    return id;
}

// Members decide the rows and the marks are joined in by student id, so a member without a mark
// still appears, with null status, note and time. A mark of someone who is not among the members
// gets no row, yet still makes lesson_exists true, because that looks at the marks and not at the
// rows.
HttpResponse sheet(Ctx &c)
{
    const qint64 groupId = requiredGroupId(c, c.query(QStringLiteral("group_id")));
    const QString day = wireDate(c.query(QStringLiteral("date")));
    if (day.isEmpty())
        return invalidField(QStringLiteral("date"), QStringLiteral("Tarix yanlışdır."));
    // Stands before the attendance query, so a group this user may not work on is refused before
    // its marks are read.
    const QVariantMap group = requireWorkableGroup(c, groupId);

    const QList<QVariantMap> marks = c.db.query(
        QStringLiteral("SELECT student_id, status, note, marked_at FROM attendance WHERE group_id = ? AND lesson_date = ?"),
        {groupId, day});
    QHash<qint64, QVariantMap> byStudent;
    for (const QVariantMap &m : marks)
        byStudent.insert(m.value(QStringLiteral("student_id")).toLongLong(), m);

    QJsonArray rows;
    for (const QVariantMap &s : groupMembers(c, groupId)) {
        QJsonObject row{{QStringLiteral("student"), sheetStudentJson(s)}};
        // A missing key gives an empty map, which is how the lines below recognise a student
        // without a mark.
        const QVariantMap mark = byStudent.value(s.value(QStringLiteral("id")).toLongLong());
        row.insert(QStringLiteral("status"), mark.isEmpty() ? QJsonValue() : textOrNull(mark.value(QStringLiteral("status"))));
        row.insert(QStringLiteral("note"), textOrNull(mark.value(QStringLiteral("note"))));
        row.insert(QStringLiteral("marked_at"), mark.isEmpty() ? QJsonValue() : isoOrNull(mark.value(QStringLiteral("marked_at"))));
        rows.append(row);
    }
    // The weekday follows Qt's numbering, from 1 for Monday to 7 for Sunday.
    const QDate date = QDate::fromString(day, Qt::ISODate);
    QJsonObject groupJson = groupSummaryJson(c, group);
    return data(200, QJsonObject{{QStringLiteral("group"), groupJson},
                                 {QStringLiteral("date"), day},
                                 {QStringLiteral("day_of_week"), date.dayOfWeek()},
                                 {QStringLiteral("lesson_exists"), !marks.isEmpty()},
                                 {QStringLiteral("students"), rows}});
}

// Works in two rounds: the group, the date and the list are checked first, then each entry against
// the group's members. Writing starts only after both checks, so one bad entry means none of the
// request's marks are saved.
HttpResponse bulk(Ctx &c)
{
    BodyReader in(c.body);
    const qint64 groupId = in.integer(QStringLiteral("group_id"), 1, std::numeric_limits<qint64>::max(), 0,
                                      QStringLiteral("Qrup seçilməlidir."));
    // 0 stands for an absent id. The failed() test keeps a value already reported as wrong from
    // getting a second message; the date below is handled the same way.
    if (groupId == 0 && !in.failed(QStringLiteral("group_id")))
        in.fail(QStringLiteral("group_id"), QStringLiteral("Qrup seçilməlidir."));
    const QVariant day = in.date(QStringLiteral("date"));
    if (day.isNull() && !in.failed(QStringLiteral("date")))
        in.fail(QStringLiteral("date"), QStringLiteral("Tarix mütləqdir."));
    const QJsonArray entries = in.requiredArray(QStringLiteral("entries"), kMaxEntries, QStringLiteral("Qeydlər siyahı olmalıdır."),
                                                QStringLiteral("Qeydlər siyahısı mütləqdir."));
    // Must stop a bad request here, since the group lookup and the entry checks below rely on a
    // real group id.
    in.check();
    requireWorkableGroup(c, groupId);

    QSet<qint64> members;
    for (const QVariantMap &s : groupMembers(c, groupId))
        members.insert(s.value(QStringLiteral("id")).toLongLong());

    // A validated entry, held back until the whole list has passed.
    struct Mark {
        qint64 studentId;
        QString status;
        QVariant note;
    };
    QList<Mark> accepted;
    for (int i = 0; i < entries.size(); ++i) {
        const QString key = QStringLiteral("entries.%1").arg(i);
        // toObject() gives an empty object for anything else, so building the reader first does no
        // harm; the next test rejects such an entry. Each entry has a reader of its own, which
        // keeps its field errors apart from those of the request.
        BodyReader line(entries.at(i).toObject());
        if (!entries.at(i).isObject()) {
            in.fail(key, QStringLiteral("Qeyd obyekt olmalıdır."));
            continue;
        }
        const qint64 studentId = line.integer(QStringLiteral("student_id"), 1, std::numeric_limits<qint64>::max(), 0,
                                              QStringLiteral("Tələbə yanlışdır."));
        const QVariant status = line.oneOf(QStringLiteral("status"), kStatuses, QVariant(), QStringLiteral("Status yanlışdır."));
        const QVariant note = line.text(QStringLiteral("note"), 500);
        // The membership test keeps a mark from being stored for a student outside the group. An
        // entry reports a single message to the outer reader under its position counted from 0, so
        // the third one fails as "entries.2", and the loop goes on to collect problems of the
        // rest.
        if (!line.errors().isEmpty() || status.isNull() || !members.contains(studentId)) {
            in.fail(key, line.errors().isEmpty() ? QStringLiteral("Tələbə bu qrupda deyil.")
                                                 : line.errors().first().first());
            continue;
        }
        accepted.append(Mark{studentId, status.toString(), note});
    }
    in.check();

    // One time for the whole batch, so marks saved together carry the same moment.
    const qint64 now = nowMs();
    for (const Mark &m : std::as_const(accepted)) {
        // Needs a unique index on group_id, student_id and lesson_date, which the conflict target
        // names. On a conflict the uuid and created_at of the stored row stay. marked_at moves
        // only when the status or note differs; IS also treats two null notes as equal, so saving
        // "late" with no note twice keeps the first time, and changing it to "excused" sets a new
        // one. marked_by and updated_at are set on every save. If a student occurs twice in the
        // list, the later entry wins.
        requireWritten(c.db.exec(
            QStringLiteral("INSERT INTO attendance(uuid, group_id, student_id, lesson_date, status, note, marked_at, "
                           "marked_by, created_at, updated_at) VALUES(lower(hex(randomblob(16))), ?, ?, ?, ?, ?, ?, ?, ?, ?) "
                           "ON CONFLICT(group_id, student_id, lesson_date) DO UPDATE SET status = excluded.status, "
                           "note = excluded.note, marked_at = CASE WHEN attendance.status IS excluded.status AND "
                           "attendance.note IS excluded.note THEN attendance.marked_at ELSE excluded.marked_at END, "
                           "marked_by = excluded.marked_by, updated_at = excluded.updated_at"),
            {groupId, m.studentId, day, m.status, m.note, now, c.user.id, now, now}));
    }
    // Counts accepted entries and not changed rows, so repeating a save reports the same number.
    return jsonResponse(200, QJsonObject{{QStringLiteral("message"), QStringLiteral("%1 qeyd saxlandı").arg(accepted.size())},
                                         {QStringLiteral("data"), QJsonObject{{QStringLiteral("saved"), accepted.size()}}}});
}

}  // namespace

void addAttendanceRoutes(RouteTable &t)
{
    // The roles only open the routes; which groups a teacher may touch is decided in each handler
    // by requireWorkableGroup.
    const Roles staff{Role::admin, Role::teacher};
    t.add({
        {Method::Get, "/attendance/sheet", staff, sheet},
        {Method::Post, "/attendance/bulk", staff, bulk},
    });
}

}  // namespace dersova::devserver
