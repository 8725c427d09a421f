#pragma once
// The group record declared once: its JSON form on the wire (groups are not kept locally), and
// the richer row of the groups list with the names of its subject, teacher and room.
#include "data/records/record_spec.h"
#include "domain/entities/group.h"

#include <QJsonObject>

namespace dersova::GroupDto {

const RecordSpec<Group> &record();

// Reads one group object. Every member is read leniently: numbers may come as text, and a member
// that cannot be used reads as its default for that case (0 for the subject, teacher and
// capacity, none for the id and room, empty text for the name, "active" for the status); a
// missing or null "max_capacity" is 15. A nested "subject", "teacher" or "room" that is not an
// object throws an UnknownFailure.
Group fromJson(const QJsonObject &json);
// The group as above plus the nested "subject" ("name"), "teacher" ("first_name", "last_name")
// and "room" ("name"), each optional, and "students_count" (read leniently, 0 when unusable).
GroupListItem listItemFromJson(const QJsonObject &json);
// The body of create (Absent::omit) and update (Absent::sendNull: an emptied room, level,
// description or date is cleared on the server). "uuid" only when not empty.
QJsonObject toJson(const Group &group, Absent absent = Absent::omit);

} // namespace dersova::GroupDto
