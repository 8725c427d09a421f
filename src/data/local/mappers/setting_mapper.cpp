/*
 * Translates the centre's settings between the local database row and the Setting entity. Lists
 * and nested objects sit in the row as JSON text: fromRow() parses them with decode() and leaves
 * their meaning to SettingDto, while toCompanion() builds the JSON and writes it with encode().
 * Times are milliseconds since the epoch in the row and QDateTime in the entity.
 */
#include "data/local/mappers/setting_mapper.h"

#include "data/remote/dto/setting_dto.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace dersova::SettingMapper {

// Missing, empty or malformed text gives a null JSON value rather than an error, so one damaged
// column does not stop the rest of the row from loading.
static QJsonValue decode(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return {};
    const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8());
    if (doc.isArray())
        return doc.array();
    if (doc.isObject())
        return doc.object();
    return {};
}

// Anything but an array is written as an object, so a null value becomes {} and an empty list [].
static QString encode(const QJsonValue &value)
{
    const QJsonDocument doc = value.isArray() ? QJsonDocument(value.toArray()) : QJsonDocument(value.toObject());
    return QString::fromUtf8(doc.toJson(QJsonDocument::Compact));
}

Setting fromRow(const SettingRow &r)
{
    Setting s;
    s.id = r.serverId;
    s.uuid = r.uuid;
    s.centerName = r.centerName;
    s.address = r.address;
    s.phones = SettingDto::phonesFromJson(decode(r.phonesJson));
    s.email = r.email;
    s.logoPath = r.logoPath;
    s.socialLinks = SettingDto::socialLinksFromJson(decode(r.socialLinksJson));
    s.workingHours = SettingDto::workingHoursFromJson(decode(r.workingHoursJson));
    s.holidays = SettingDto::holidaysFromJson(decode(r.holidaysJson));
    s.currency = r.currency;
    s.taxId = r.taxId;
    s.callmebotAdminPhone = r.callmebotAdminPhone;
    s.hasCallmebotApikey = r.hasCallmebotApikey;
    s.createdAt = QDateTime::fromMSecsSinceEpoch(r.createdAtMs);
    s.updatedAt = QDateTime::fromMSecsSinceEpoch(r.updatedAtMs);
    return s;
}

Columns toCompanion(const Setting &s)
{
    // Read once, so that all times filled in below are equal.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    QJsonArray holidays;
    for (const QDateTime &h : s.holidays)
        holidays.append(h.toString(Qt::ISODateWithMs));
    SettingRow r;
    r.serverId = s.id;
    r.uuid = s.uuid;
    r.createdAtMs = s.createdAt ? s.createdAt->toMSecsSinceEpoch() : now;
    r.updatedAtMs = s.updatedAt ? s.updatedAt->toMSecsSinceEpoch() : now;
    // Marks the row as matching the server, so this mapping suits settings received from it, not
    // local edits still to be sent.
    r.syncStatus = QStringLiteral("synced");
    r.lastSyncedAtMs = now;
    r.centerName = s.centerName;
    r.address = s.address;
    r.phonesJson = encode(QJsonArray::fromStringList(s.phones));
    r.email = s.email;
    r.logoPath = s.logoPath;
    r.socialLinksJson = encode(SettingDto::toJsonObject(s.socialLinks));
    r.workingHoursJson = encode(SettingDto::toJsonObject(s.workingHours));
    r.holidaysJson = encode(holidays);
    r.currency = s.currency;
    r.taxId = s.taxId;
    r.callmebotAdminPhone = s.callmebotAdminPhone;
    r.hasCallmebotApikey = s.hasCallmebotApikey;
    Columns columns = r.toColumns();
    // Without this column an update built from the result leaves the row's stored deletion mark as
    // it is.
    columns.remove(QStringLiteral("deleted_at_ms"));
    return columns;
}

} // namespace dersova::SettingMapper
