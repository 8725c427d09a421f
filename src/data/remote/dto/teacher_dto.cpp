/*
 * Maps a teacher between JSON and the entity. A field table built once does most of the work in
 * both directions, but subjects are uneven: they arrive as objects under "subjects" and leave as
 * plain ids under "subject_ids". The custom field subjectIds therefore covers reading only, and
 * toJson adds the ids after the table has produced the rest of the body.
 */
#include "data/remote/dto/teacher_dto.h"

#include <QJsonArray>

#include <cmath>

namespace dersova::TeacherDto {

namespace {

// "subjects": a list of objects whose whole-number "id"s (a number or a numeric text) are kept in
// order; anything else in the list is skipped. Sent as "subject_ids", always (an empty list clears
// them, so an id sent as text must not be lost on the way).
FieldSpec<Teacher> subjectIds()
{
    FieldSpec<Teacher> f;
    f.key = QStringLiteral("subjects");
    f.read = [](Teacher &t, const QJsonObject &o) {
        const QJsonValue v = o.value(QStringLiteral("subjects"));
        // A missing or null member leaves the teacher's list as it was.
        if (v.isUndefined() || v.isNull())
            return;
        // A member that is no list at all is an answer of the wrong shape and throws, unlike a
        // single bad entry, which costs only itself.
        if (!v.isArray())
            throw wire::malformed(QStringLiteral("subjects"));
        for (const QJsonValue &item : v.toArray()) {
            if (!item.isObject())
                continue;
            const QJsonValue id = item.toObject().value(QStringLiteral("id"));
            // Tested before the conversion so that a fraction is not taken for some subject's id:
            // 3.0 passes, 3.5 is skipped. Numeric text is not a double and goes straight on to the
            // conversion.
            if (id.isDouble() && id.toDouble() != std::trunc(id.toDouble()))
                continue;
            if (const std::optional<qint64> whole = toInt64Nullable(id))
                t.subjectIds.append(*whole);
        }
    };
    // No write function is set, because the ids go out under another key, in toJson.
    return f;
}

RecordSpec<Teacher> declare()
{
    RecordSpec<Teacher> s(QStringLiteral("teachers"));
    // All columns are null, so the table describes the JSON form only. The rates and the rating
    // are read leniently, so numeric text is accepted there.
    s.field(&Teacher::id, "id", nullptr).readOnly()
        .field(&Teacher::uuid, "uuid", nullptr).omitWhenEmpty()
        .field(&Teacher::createdAt, "created_at", nullptr).readOnly()
        .field(&Teacher::updatedAt, "updated_at", nullptr).readOnly()
        .field(&Teacher::deletedAt, "deleted_at", nullptr).readOnly()
        .field(&Teacher::userId, "user_id", nullptr).readOnly()
        .field(&Teacher::firstName, "first_name", nullptr)
        .field(&Teacher::lastName, "last_name", nullptr)
        .field(&Teacher::fatherName, "father_name", nullptr)
        .field(&Teacher::birthDate, "birth_date", nullptr)
        .enumField(&Teacher::gender, "gender", nullptr, genderValue, genderFromString)
        .field(&Teacher::phone, "phone", nullptr)
        .field(&Teacher::email, "email", nullptr)
        .field(&Teacher::address, "address", nullptr)
        .field(&Teacher::photoPath, "photo_path", nullptr).readOnly()
        .field(&Teacher::hireDate, "hire_date", nullptr)
        .enumField(&Teacher::status, "status", nullptr, teacherStatusValue, teacherStatusFromString)
        .field(&Teacher::leaveDate, "leave_date", nullptr)
        .enumField(&Teacher::salaryType, "salary_type", nullptr, salaryTypeValue, salaryTypeFromString)
        .field(&Teacher::hourlyRate, "hourly_rate", nullptr, lenient)
        .field(&Teacher::monthlySalary, "monthly_salary", nullptr, lenient)
        .field(&Teacher::bankCard, "bank_card", nullptr)
        .field(&Teacher::idCardNumber, "id_card_number", nullptr)
        .field(&Teacher::cvPath, "cv_path", nullptr).readOnly()
        .field(&Teacher::whatsappPhone, "whatsapp_phone", nullptr)
        .field(&Teacher::callmebotApikey, "callmebot_apikey", nullptr).writeOnly().omitWhenEmpty()
        .field(&Teacher::hasCallmebotApikey, "has_callmebot_apikey", nullptr).readOnly()
        .field(&Teacher::rating, "rating", nullptr, lenient).readOnly()
        .custom(subjectIds());
    return s;
}

} // namespace

const RecordSpec<Teacher> &record()
{
    static const RecordSpec<Teacher> decl = declare();
    return decl;
}

Teacher fromJson(const QJsonObject &json)
{
    return record().fromJson(json);
}

QJsonObject toJson(const Teacher &teacher, Absent absent)
{
    QJsonObject json = record().toJson(teacher, absent);
    QJsonArray ids;
    for (qint64 id : teacher.subjectIds)
        ids.append(id);
    // Added whatever absent says, so ids 4 and 7 go as [4,7] and no ids as []. Before an update
    // the teacher must carry its current subjects, or the empty list clears them on the server.
    json.insert(QStringLiteral("subject_ids"), ids);
    return json;
}

} // namespace dersova::TeacherDto
