#pragma once
// The group record declared once: its JSON form on the wire (groups are not kept locally), and
// the richer row of the groups list with the names of its subject, teacher and room.
#include "data/records/record_spec.h"
#include "domain/entities/group.h"

#include <QJsonObject>

namespace dersova::GroupDto {

const RecordSpec<Group> &record();

// Reads one group object. The ids, "max_capacity" and "monthly_fee" are read leniently (a numeric
// text too; present but unusable reads as 0, or none for the id and room); a text member of the
// wrong JSON type throws an UnknownFailure.
Group fromJson(const QJsonObject &json);
// The group as above plus the nested "subject" ("name"), "teacher" ("first_name", "last_name")
// and "room" ("name"), each optional, and "students_count" (read leniently, 0 when unusable).
GroupListItem listItemFromJson(const QJsonObject &json);
// The body of create (Absent::omit) and update (Absent::sendNull: an emptied room, level,
// description or date is cleared on the server). "uuid" only when not empty.
QJsonObject toJson(const Group &group, Absent absent = Absent::omit);

} // namespace dersova::GroupDto
