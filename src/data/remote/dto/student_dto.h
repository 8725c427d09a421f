#pragma once
// The student record declared once: its JSON form on the wire and its row in the local
// "students" table. The messaging key is write-only (sent when typed, never read or stored); the
// has-key flag is read but not stored.
#include "data/records/record_spec.h"
#include "domain/entities/student.h"

#include <QJsonObject>

namespace dersova::StudentDto {

const RecordSpec<Student> &record();

using dersova::Absent;

// Reads one student object. A member of the wrong JSON type throws an UnknownFailure.
Student fromJson(const QJsonObject &json);
// The body of create (Absent::omit) and update (Absent::sendNull: an emptied field is cleared).
// "callmebot_apikey" goes only when a key was typed (an empty key field keeps the server's key);
// "uuid" only when not empty.
QJsonObject toJson(const Student &student, Absent absent = Absent::omit);

} // namespace dersova::StudentDto
