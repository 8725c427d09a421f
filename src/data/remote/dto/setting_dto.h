#pragma once
// The centre settings record on the wire.
#include "domain/entities/setting.h"

#include <QJsonObject>

namespace dersova::SettingDto {

// Lenient for the collections (a member of another shape gives an empty list or map, a
// holiday that does not parse is dropped); a text member of another JSON type throws.
Setting fromJson(const QJsonObject &json);

// The save body: every field, optional ones as null, holidays as "yyyy-MM-dd"; plus
// "callmebot_admin_apikey" (trimmed) only when a key was typed.
QJsonObject toJson(const Setting &setting);

// The pieces shared with the local row.
QStringList phonesFromJson(const QJsonValue &value);
QMap<QString, QString> socialLinksFromJson(const QJsonValue &value);
QMap<QString, QJsonValue> workingHoursFromJson(const QJsonValue &value);
QList<QDateTime> holidaysFromJson(const QJsonValue &value);
QJsonObject toJsonObject(const QMap<QString, QString> &map);
QJsonObject toJsonObject(const QMap<QString, QJsonValue> &map);

} // namespace dersova::SettingDto
