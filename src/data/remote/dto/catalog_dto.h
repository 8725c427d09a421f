#pragma once
// The subject and room records declared once: their JSON form and their rows in the local
// "subjects" and "rooms" tables. A write sends the record's uuid when it has one (the form made it
// once, so a create sent again after a lost answer reaches the same record), "name" and
// "description" (a room also "capacity" and "is_active"), with the description left out of a
// create and sent as null by an update when it has none.
#include "data/records/record_spec.h"
#include "domain/entities/room.h"
#include "domain/entities/subject.h"

namespace dersova {

namespace SubjectDto {
const RecordSpec<Subject> &record();
}

namespace RoomDto {
// "capacity" is a number truncated to a whole one (20 when absent); "is_active" true when absent.
// The time stamps are not read from the wire.
const RecordSpec<Room> &record();
}

} // namespace dersova
