#pragma once
// The centre settings record declared once: its JSON form and its one row in the local
// "settings" table. The collections are lenient (a member of another shape reads as an empty list
// or map, a holiday that does not parse is dropped; a stored JSON column that is NULL, empty or
// not of the expected shape reads the same way, never failing); a text member of another JSON
// type throws. The administrator's messaging key is write-only and never stored.
#include "data/records/record_spec.h"
#include "domain/entities/setting.h"

#include <QJsonObject>

namespace dersova::SettingDto {

const RecordSpec<Setting> &record();

Setting fromJson(const QJsonObject &json);

// The save body: every field, optional ones as null, holidays as "yyyy-MM-dd"; plus
// "callmebot_admin_apikey" (trimmed) only when a key was typed. Never "id", "uuid" or
// "has_callmebot_apikey".
QJsonObject toJson(const Setting &setting);

} // namespace dersova::SettingDto
