#pragma once
// Setting entity <-> the one row of the local "settings" table. Lists and maps are stored as
// JSON text; the messaging key is never stored.
#include "data/local/tables.h"
#include "domain/entities/setting.h"

namespace dersova::SettingMapper {

// Never fails: a JSON column that is NULL, empty or not of the expected shape reads as
// an empty list or map.
Setting fromRow(const SettingRow &row);
Columns toCompanion(const Setting &setting);

} // namespace dersova::SettingMapper
