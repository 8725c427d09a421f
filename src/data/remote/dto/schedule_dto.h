#pragma once
// The lesson time declared once: its JSON form on the wire (lesson times are not kept locally),
// and the richer row of the timetable list.
//
// The ids are read leniently (a numeric text too; unusable: none, or 0 for the group).
// "day_of_week" is the day's number, read leniently (1 = Monday; any other value reads as Monday);
// "start_time" and "end_time" are "HH:MM" (a third part such as seconds is ignored; missing reads
// as 00:00). A time that is not an hour and a minute is an answer of the wrong shape: reading it
// throws wire::malformed, an UnknownFailure, so the list shows its error view.
#include "data/records/record_spec.h"
#include "domain/entities/schedule.h"

#include <QJsonObject>

namespace dersova::ScheduleDto {

const RecordSpec<Schedule> &record();

Schedule fromJson(const QJsonObject &json);
// The entry plus the nested "group" ("name", its "subject" "name" and its "teacher"
// "first_name"/"last_name") and the top-level "room" ("name").
ScheduleListItem listItemFromJson(const QJsonObject &json);
// The body of create (Absent::omit) and update (Absent::sendNull: a removed room is cleared).
QJsonObject toJson(const Schedule &schedule, Absent absent = Absent::omit);

} // namespace dersova::ScheduleDto
