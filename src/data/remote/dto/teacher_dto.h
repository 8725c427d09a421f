#pragma once
// The teacher record declared once: its JSON form on the wire. Teachers are not kept locally.
// Read with "subjects" (objects, their "id"s kept in order), written with "subject_ids". The
// messaging key is write-only; the photo and CV paths, the account link, the has-key flag and the
// rating are read only (the photo and CV have their own endpoints, so a save never sends back a
// path that a removal or a newer upload has replaced). The two amounts and the rating are read
// leniently (a numeric text too; unusable: 0, or no rating).
#include "data/records/record_spec.h"
#include "domain/entities/teacher.h"

#include <QJsonObject>

namespace dersova::TeacherDto {

const RecordSpec<Teacher> &record();

using dersova::Absent;

// Reads one teacher object. A member of the wrong JSON type throws an UnknownFailure.
Teacher fromJson(const QJsonObject &json);
// The body of create (Absent::omit) and update (Absent::sendNull: an emptied field is cleared).
// "callmebot_apikey" goes only when a key was typed; "uuid" only when not empty.
QJsonObject toJson(const Teacher &teacher, Absent absent = Absent::omit);

} // namespace dersova::TeacherDto
