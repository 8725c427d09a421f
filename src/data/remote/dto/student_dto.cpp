/*
 * Maps a student between JSON, the entity and the local row. declare() lists the fields with their
 * JSON key, column and limits on direction; record() builds that table once, and both fromJson and
 * toJson work from it. A change to a field therefore belongs in the table, where it affects
 * reading, sending and storing together.
 */
#include "data/remote/dto/student_dto.h"

namespace dersova::StudentDto {

namespace {

RecordSpec<Student> declare()
{
    RecordSpec<Student> s(QStringLiteral("students"));
    // The first name is the JSON key and the second the column; they differ for the id, kept as
    // "server_id", and for the time stamps. A null column keeps a field out of the local row, as
    // with both messaging key members, so a student loaded from the table does not tell whether
    // the server has a key. Read-only fields are taken from answers but not sent.
    s.field(&Student::id, "id", "server_id").readOnly()
        .field(&Student::uuid, "uuid", "uuid").omitWhenEmpty()
        .field(&Student::createdAt, "created_at", "created_at_ms").readOnly().stamp()
        .field(&Student::updatedAt, "updated_at", "updated_at_ms").readOnly().stamp()
        .field(&Student::deletedAt, "deleted_at", "deleted_at_ms").readOnly()
        .field(&Student::userId, "user_id", "user_id").readOnly()
        .field(&Student::firstName, "first_name", "first_name")
        .field(&Student::lastName, "last_name", "last_name")
        .field(&Student::fatherName, "father_name", "father_name")
        .field(&Student::birthDate, "birth_date", "birth_date")
        .enumField(&Student::gender, "gender", "gender", genderValue, genderFromString)
        .field(&Student::phone, "phone", "phone")
        .field(&Student::email, "email", "email")
        .field(&Student::address, "address", "address")
        .field(&Student::photoPath, "photo_path", "photo_path").readOnly()
        .field(&Student::parentName, "parent_name", "parent_name")
        .field(&Student::parentPhone, "parent_phone", "parent_phone")
        .field(&Student::parentRelation, "parent_relation", "parent_relation")
        .field(&Student::schoolName, "school_name", "school_name")
        .field(&Student::schoolGrade, "school_grade", "school_grade")
        .enumField(&Student::status, "status", "status", studentStatusValue, studentStatusFromString)
        .field(&Student::registrationDate, "registration_date", "registration_date")
        .field(&Student::leaveDate, "leave_date", "leave_date")
        .field(&Student::leaveReason, "leave_reason", "leave_reason")
        .field(&Student::idCardNumber, "id_card_number", "id_card_number")
        .field(&Student::discountPercent, "discount_percent", "discount_percent")
        .field(&Student::discountReason, "discount_reason", "discount_reason")
        .field(&Student::whatsappPhone, "whatsapp_phone", "whatsapp_phone")
        .field(&Student::callmebotApikey, "callmebot_apikey", nullptr).writeOnly().omitWhenEmpty()
        .field(&Student::hasCallmebotApikey, "has_callmebot_apikey", nullptr).readOnly()
        .field(&Student::notifyParent, "notify_parent", "notify_parent");
    return s;
}

} // namespace

const RecordSpec<Student> &record()
{
    // Built on the first call and shared afterwards; C++ guarantees that this happens once even
    // when several threads call together.
    static const RecordSpec<Student> decl = declare();
    return decl;
}

Student fromJson(const QJsonObject &json)
{
    return record().fromJson(json);
}

QJsonObject toJson(const Student &student, Absent absent)
{
    // The caller's choice decides what an emptied field means: with a leave date removed, sendNull
    // sends "leave_date" as null, while omit leaves it out and so cannot clear it.
    return record().toJson(student, absent);
}

} // namespace dersova::StudentDto
