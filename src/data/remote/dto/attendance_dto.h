#pragma once
// The attendance sheet as the server sends it, and the body of a bulk save.
//
// Sheet: "group" {"id" (required), "name", "subject_name", "teacher_name"}, "date" (required),
// "students" (required): rows of "student" {"id" (required), "uuid", "first_name", "last_name",
// "phone", "photo_path"}, "status" (missing or null: unmarked; an unknown text reads as absent),
// "note", "marked_at" (unparsable: none). "day_of_week" and "lesson_exists" are not used.
// A missing required member or a member of the wrong JSON type throws wire::malformed.
#include "domain/entities/attendance.h"

#include <QJsonObject>

namespace dersova::AttendanceSheetDto {

AttendanceSheet fromJson(const QJsonObject &json);

// {"group_id", "date" (yyyy-MM-dd), "entries": [{"student_id", "status", "note" only when not
// empty}]}.
QJsonObject bulkBody(const QDate &date, const QList<AttendanceEntry> &entries, qint64 groupId);

} // namespace dersova::AttendanceSheetDto
