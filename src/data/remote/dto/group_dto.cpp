/*
 * Reads and writes groups through one shared declaration, and builds the list row on top of it.
 * listItemFromJson first reads the plain group from the same object, then adds the names and the
 * count that the row alone carries.
 */
#include "data/remote/dto/group_dto.h"

#include "data/remote/dto/nested_names.h"

namespace dersova::GroupDto {

const RecordSpec<Group> &record()
{
    static const RecordSpec<Group> decl = [] {
        // The null third arguments mean that no member has a local column. The status passes
        // through a pair of functions, one for each direction, which have to agree on the words.
        RecordSpec<Group> s(QStringLiteral("groups"));
        // Every member reads leniently: one the group cannot use reads as its default.
        s.field(&Group::id, "id", nullptr, lenient).readOnly()
            .field(&Group::uuid, "uuid", nullptr, lenient).omitWhenEmpty()
            .field(&Group::createdAt, "created_at", nullptr).readOnly()
            .field(&Group::updatedAt, "updated_at", nullptr).readOnly()
            .field(&Group::name, "name", nullptr, lenient)
            .field(&Group::subjectId, "subject_id", nullptr, lenient)
            .field(&Group::teacherId, "teacher_id", nullptr, lenient)
            .field(&Group::roomId, "room_id", nullptr, lenient)
            .field(&Group::level, "level", nullptr, lenient)
            .field(&Group::maxCapacity, "max_capacity", nullptr, lenient)
            .field(&Group::startDate, "start_date", nullptr)
            .field(&Group::endDate, "end_date", nullptr)
            .field(&Group::monthlyFee, "monthly_fee", nullptr, lenient)
            .enumField(&Group::status, "status", nullptr, groupStatusValue, groupStatusFromString, lenient)
            .field(&Group::description, "description", nullptr, lenient);
        return s;
    }();
    return decl;
}

Group fromJson(const QJsonObject &json) { return record().fromJson(json); }

GroupListItem listItemFromJson(const QJsonObject &json)
{
    GroupListItem item;
    item.group = fromJson(json);
    // Subject and teacher fall back to the texts a new GroupListItem starts with, while the room
    // below stays none, so a reader can tell that no room is named.
    item.subjectName = nested::name(json, QStringLiteral("subject")).value_or(item.subjectName);
    item.teacherName = nested::personName(json, QStringLiteral("teacher")).value_or(item.teacherName);
    item.roomName = nested::name(json, QStringLiteral("room"));
    item.studentsCount = toInt(json.value(QStringLiteral("students_count")));
    return item;
}

// An update has to pass Absent::sendNull itself: for a group without a room the default leaves
// "room_id" out, while sendNull writes it as null.
QJsonObject toJson(const Group &group, Absent absent) { return record().toJson(group, absent); }

} // namespace dersova::GroupDto
