/*
 * Turns a sheet answer into an AttendanceSheet, and a list of entries into the body of a save; the
 * two directions share no state. Reading goes from the group to the date and then row by row
 * through rowFromJson. The first required member that is missing or unusable throws, so a caller
 * gets a whole sheet or none at all.
 */
#include "data/remote/dto/attendance_dto.h"

#include "core/format/formatters.h"
#include "core/utils/wire.h"

#include <QJsonArray>

namespace dersova::AttendanceSheetDto {

namespace {

QJsonObject requiredObject(const QJsonObject &o, const QString &key)
{
    // Without this test toObject() would turn a missing or wrong member into an empty object, and
    // the error would name its id instead of the object itself.
    const QJsonValue v = o.value(key);
    if (!v.isObject())
        throw wire::malformed(key);
    return v.toObject();
}

qint64 requiredId(const QJsonObject &o, const QString &where)
{
    // where is the parent's name and only shapes the error: a row whose student has no id is
    // reported as "student.id".
    const std::optional<qint64> id = wire::integer(o, QStringLiteral("id"));
    if (!id)
        throw wire::malformed(where + QStringLiteral(".id"));
    return *id;
}

AttendanceRow rowFromJson(const QJsonObject &json)
{
    const QJsonObject s = requiredObject(json, QStringLiteral("student"));
    AttendanceRow row;
    row.student.id = requiredId(s, QStringLiteral("student"));
    row.student.uuid = wire::text(s, QStringLiteral("uuid")).value_or(QString());
    row.student.firstName = wire::text(s, QStringLiteral("first_name")).value_or(QString());
    row.student.lastName = wire::text(s, QStringLiteral("last_name")).value_or(QString());
    row.student.phone = wire::text(s, QStringLiteral("phone"));
    row.student.photoPath = wire::text(s, QStringLiteral("photo_path"));
    // The status is assigned only when there is a text, so an unmarked student keeps the row's
    // initial status and never passes through the conversion of unknown words.
    if (const std::optional<QString> status = wire::text(json, QStringLiteral("status")))
        row.status = attendanceStatusFromString(*status);
    row.note = wire::text(json, QStringLiteral("note"));
    row.markedAt = wire::dateTime(json, QStringLiteral("marked_at"));
    return row;
}

} // namespace

AttendanceSheet fromJson(const QJsonObject &json)
{
    AttendanceSheet sheet;
    const QJsonObject group = requiredObject(json, QStringLiteral("group"));
    sheet.groupId = requiredId(group, QStringLiteral("group"));
    sheet.groupName = wire::text(group, QStringLiteral("name")).value_or(QString());
    sheet.subjectName = wire::text(group, QStringLiteral("subject_name")).value_or(QString());
    sheet.teacherName = wire::text(group, QStringLiteral("teacher_name")).value_or(QString());

    const std::optional<QDate> date = wire::date(json, QStringLiteral("date"));
    if (!date)
        throw wire::malformed(QStringLiteral("date"));
    sheet.date = *date;

    const QJsonValue students = json.value(QStringLiteral("students"));
    // A missing list has to be told from an empty one: toArray() gives an empty array for both,
    // and the failure would look like a group without students.
    if (!students.isArray())
        throw wire::malformed(QStringLiteral("students"));
    for (const QJsonValue &v : students.toArray()) {
        if (!v.isObject())
            throw wire::malformed(QStringLiteral("students"));
        sheet.students.append(rowFromJson(v.toObject()));
    }
    return sheet;
}

QJsonObject bulkBody(const QDate &date, const QList<AttendanceEntry> &entries, qint64 groupId)
{
    QJsonArray lines;
    for (const AttendanceEntry &e : entries) {
        QJsonObject line{{QStringLiteral("student_id"), e.studentId},
                         {QStringLiteral("status"), attendanceStatusValue(e.status)}};
        if (e.note && !e.note->isEmpty())
            line.insert(QStringLiteral("note"), *e.note);
        lines.append(line);
    }
    return QJsonObject{{QStringLiteral("group_id"), groupId},
                       {QStringLiteral("date"), wireDate(date)},
                       {QStringLiteral("entries"), lines}};
}

} // namespace dersova::AttendanceSheetDto
