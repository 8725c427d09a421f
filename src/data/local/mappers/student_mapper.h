#pragma once
// Student entity <-> row of the local "students" table. The messaging key and the has-key
// flag are never stored locally.
#include "data/local/tables.h"
#include "domain/entities/student.h"

namespace dersova::StudentMapper {

Student fromRow(const StudentRow &row);
// Every column except the local id; time stamps the entity lacks become now.
Columns toCompanion(const Student &student);

} // namespace dersova::StudentMapper
