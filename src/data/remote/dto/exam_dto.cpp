/*
 * Maps exams and grade rows between JSON and entities. The exam goes through one shared
 * declaration, which fromJson uses as it stands and toJson wraps with tidying before and a removal
 * after. Grade rows are read and written by hand, without a declaration, because a save sends a
 * list of them under one exam uuid.
 */
#include "data/remote/dto/exam_dto.h"

#include "core/utils/wire.h"

#include <QJsonArray>

namespace dersova {

namespace {

// A member that is an object, or none; another JSON type is malformed.
std::optional<QJsonObject> nested(const QJsonObject &o, const QString &key)
{
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isObject())
        throw wire::malformed(key);
    return v.toObject();
}

FieldSpec<Exam> readOnlyField(const char *key, std::function<void(Exam &, const QJsonObject &)> read)
{
    // A field filled by a function instead of a member pointer, for values that sit inside a
    // nested object. Turning writable off keeps its key out of the bodies, so no write function is
    // set.
    FieldSpec<Exam> f;
    f.key = QString::fromUtf8(key);
    f.writable = false;
    f.read = std::move(read);
    return f;
}

} // namespace

namespace ExamDto {

const RecordSpec<Exam> &record()
{
    static const RecordSpec<Exam> decl = [] {
        RecordSpec<Exam> s(QStringLiteral("exams"));
        FieldSpec<Exam> date;
        date.key = QStringLiteral("exam_date");
        date.kind = FieldKind::date;
        // The server's own text is kept beside the parsed date; a missing member gives an empty
        // text and no date.
        date.read = [](Exam &e, const QJsonObject &o) {
            e.examDateText = wire::text(o, QStringLiteral("exam_date")).value_or(QString());
            e.examDate = wire::date(o, QStringLiteral("exam_date"));
        };
        // Only the parsed date is written. examDateText never goes back, so an exam that has just
        // the text sends no date from here.
        date.write = [](const Exam &e) -> std::optional<QJsonValue> {
            if (!e.examDate)
                return std::nullopt;
            return QJsonValue(wireDate(*e.examDate));
        };
        s.field(&Exam::id, "id", nullptr, lenient).readOnly()
            .field(&Exam::uuid, "uuid", nullptr).readOnly()
            .field(&Exam::groupId, "group_id", nullptr, lenient)
            .field(&Exam::title, "title", nullptr)
            .field(&Exam::type, "type", nullptr)
            .custom(date)
            .field(&Exam::maxScore, "max_score", nullptr)
            .field(&Exam::gradesCount, "grades_count", nullptr, lenient).readOnly()
            .field(&Exam::description, "description", nullptr).nullWhenAbsent()
            .custom(readOnlyField("group", [](Exam &e, const QJsonObject &o) {
                if (const std::optional<QJsonObject> group = nested(o, QStringLiteral("group"))) {
                    // The nested id replaces the group's id only when it is usable: {"group_id":
                    // 7, "group": {"name": "A"}} keeps 7 and still takes the name.
                    if (const std::optional<qint64> id = toInt64Nullable(group->value(QStringLiteral("id"))))
                        e.groupId = id;
                    e.groupName = wire::text(*group, QStringLiteral("name"));
                }
            }))
            .custom(readOnlyField("subject", [](Exam &e, const QJsonObject &o) {
                if (const std::optional<QJsonObject> subject = nested(o, QStringLiteral("subject")))
                    e.subjectName = wire::text(*subject, QStringLiteral("name"));
            }));
        return s;
    }();
    return decl;
}

Exam fromJson(const QJsonObject &json)
{
    return record().fromJson(json);
}

QJsonObject toJson(const Exam &exam, bool creating)
{
    // The tidying works on a copy, as the caller's exam must stay untouched. A description of
    // blanks is trimmed to an empty text, then reset to none, which the declaration's
    // nullWhenAbsent sends as null.
    Exam tidy = exam;
    tidy.title = tidy.title.trimmed();
    if (tidy.description) {
        tidy.description = tidy.description->trimmed();
        if (tidy.description->isEmpty())
            tidy.description.reset();
    }
    // Absent::omit serves create and update alike; the description escapes it through
    // nullWhenAbsent, so an update can still clear it.
    QJsonObject json = record().toJson(tidy, Absent::omit);
    // Taken out after the record has written it, so an update cannot move an exam to another
    // group, whatever groupId holds.
    if (!creating)
        json.remove(QStringLiteral("group_id"));
    return json;
}

} // namespace ExamDto

namespace GradeRowDto {

GradeRow fromJson(const QJsonObject &json)
{
    GradeRow row;
    // The lenient reader answers none instead of throwing, so the test below is what makes the id
    // required.
    const std::optional<qint64> id = toInt64Nullable(json.value(QStringLiteral("student_id")));
    if (!id)
        throw wire::malformed(QStringLiteral("student_id"));
    row.studentId = *id;
    row.fullName = wire::text(json, QStringLiteral("full_name")).value_or(QString());
    row.score = wire::number(json, QStringLiteral("score"));
    row.feedback = wire::text(json, QStringLiteral("feedback"));
    row.gradeId = toInt64Nullable(json.value(QStringLiteral("grade_id")));
    return row;
}

QJsonObject bulkBody(const QString &examUuid, const QList<GradeEntry> &grades)
{
    QJsonArray lines;
    for (const GradeEntry &g : grades) {
        // The test asks whether there is a score, not whether it differs from zero: a score of 0
        // is sent as 0, and only a missing one as null.
        QJsonObject line{{QStringLiteral("student_id"), g.studentId},
                         {QStringLiteral("score"), g.score ? QJsonValue(*g.score) : QJsonValue(QJsonValue::Null)}};
        const QString feedback = g.feedback.value_or(QString()).trimmed();
        if (!feedback.isEmpty())
            line.insert(QStringLiteral("feedback"), feedback);
        lines.append(line);
    }
    return QJsonObject{{QStringLiteral("exam_uuid"), examUuid}, {QStringLiteral("grades"), lines}};
}

} // namespace GradeRowDto

} // namespace dersova
