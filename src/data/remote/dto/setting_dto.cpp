/*
 * Maps the centre settings between JSON, the entity and the local row through one field table.
 * List and map members go through collection(), which ties one reading function to both the JSON
 * member and the stored column, and takes a separate writing function for each. declare() puts
 * these together with the plain fields, and record() builds the table once. The administrator's
 * key has a field of its own that only writes to the save body.
 */
#include "data/remote/dto/setting_dto.h"

#include "core/format/formatters.h"
#include "core/utils/json_helpers.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace dersova::SettingDto {

namespace {

using Field = FieldSpec<Setting>;

// A stored JSON column: NULL, empty or broken text reads as nothing.
QJsonValue decoded(const QVariant &column)
{
    const QJsonDocument doc = QJsonDocument::fromJson(column.toString().toUtf8());
    if (doc.isArray())
        return doc.array();
    if (doc.isObject())
        return doc.object();
    // Broken text gives a null document, which is neither a list nor an object and ends here. The
    // reading functions then call toArray() or toObject() on this value and get an empty
    // collection.
    return {};
}

QString encoded(const QJsonValue &value)
{
    // A JSON document holds a list or an object at its top, so the kind is picked first. An empty
    // list is stored as [] and an empty map as {}. The writing functions must return one of these
    // two kinds; any other value would be stored as {}.
    const QJsonDocument doc = value.isArray() ? QJsonDocument(value.toArray()) : QJsonDocument(value.toObject());
    return QString::fromUtf8(doc.toJson(QJsonDocument::Compact));
}

// A collection member: read from JSON and from its column by the same lenient rule, written to
// both as JSON (the column as its compact text).
template<typename V>
Field collection(const char *key, const char *column, V Setting::*member, V (*from)(const QJsonValue &),
                 QJsonValue (*wireForm)(const V &), QJsonValue (*storedForm)(const V &))
{
    Field f;
    f.key = QString::fromLatin1(key);
    f.column = QString::fromLatin1(column);
    // A copy for the read function below, which outlives the local f.
    const QString k = f.key;
    f.read = [member, from, k](Setting &s, const QJsonObject &o) { s.*member = from(o.value(k)); };
    f.write = [member, wireForm](const Setting &s) -> std::optional<QJsonValue> { return wireForm(s.*member); };
    // The column is decoded first and then read by the same function as the JSON member, so the
    // stored form must stay readable by it.
    f.load = [member, from](Setting &s, const QVariant &v) { s.*member = from(decoded(v)); };
    f.store = [member, storedForm](const Setting &s) -> QVariant { return encoded(storedForm(s.*member)); };
    return f;
}

QStringList phonesFrom(const QJsonValue &value)
{
    QStringList out;
    // Each entry gives one phone, even one that is not text, so the count and the order stay as
    // sent.
    for (const QJsonValue &v : value.toArray())
        out.append(wire::asText(v));
    return out;
}

QJsonValue phonesTo(const QStringList &phones)
{
    return QJsonArray::fromStringList(phones);
}

QMap<QString, QString> linksFrom(const QJsonValue &value)
{
    QMap<QString, QString> out;
    const QJsonObject o = value.toObject();
    for (auto it = o.begin(); it != o.end(); ++it)
        out.insert(it.key(), wire::asText(it.value()));
    return out;
}

QJsonValue linksTo(const QMap<QString, QString> &links)
{
    QJsonObject o;
    for (auto it = links.begin(); it != links.end(); ++it)
        o.insert(it.key(), it.value());
    return o;
}

// The values are kept as raw JSON and not interpreted, so whatever shape a day's entry has passes
// unchanged to the column and back to the server.
QMap<QString, QJsonValue> hoursFrom(const QJsonValue &value)
{
    QMap<QString, QJsonValue> out;
    const QJsonObject o = value.toObject();
    for (auto it = o.begin(); it != o.end(); ++it)
        out.insert(it.key(), it.value());
    return out;
}

QJsonValue hoursTo(const QMap<QString, QJsonValue> &hours)
{
    QJsonObject o;
    for (auto it = hours.begin(); it != hours.end(); ++it)
        o.insert(it.key(), it.value());
    return o;
}

QList<QDateTime> holidaysFrom(const QJsonValue &value)
{
    QList<QDateTime> out;
    for (const QJsonValue &v : value.toArray()) {
        if (const auto dt = parseDateTime(wire::asText(v)))
            out.append(*dt);
    }
    return out;
}

// On the wire a holiday is its day; stored, its full date-time.
QJsonValue holidayDays(const QList<QDateTime> &holidays)
{
    QJsonArray out;
    for (const QDateTime &h : holidays)
        out.append(wireDate(h.date()));
    return out;
}

// Keeps the time of day that holidayDays drops: a local 21 March 2025, 00:00 is stored as
// 2025-03-21T00:00:00.000 but sent as 2025-03-21. holidaysFrom reads both forms, so a change to
// either must still parse there.
QJsonValue holidayTimes(const QList<QDateTime> &holidays)
{
    QJsonArray out;
    for (const QDateTime &h : holidays)
        out.append(h.toString(Qt::ISODateWithMs));
    return out;
}

Field adminKey()
{
    Field f;
    f.key = QStringLiteral("callmebot_admin_apikey");
    f.readable = false;
    // toJson asks for absent members as null; this rule exempts the key, so a blank one is left
    // out of the body.
    f.nullRule = NullRule::omit;
    f.write = [](const Setting &s) -> std::optional<QJsonValue> {
        // Trimming comes before the test, so a key of spaces only counts as not typed.
        const QString key = s.callmebotAdminApikey.value_or(QString()).trimmed();
        return key.isEmpty() ? std::nullopt : std::optional<QJsonValue>(key);
    };
    return f;
}

RecordSpec<Setting> declare()
{
    RecordSpec<Setting> s(QStringLiteral("settings"));
    // The first name is the JSON key and the second the column. The two time stamps have no key,
    // so they exist in the local row only, while the administrator's key has no column.
    s.field(&Setting::id, "id", "server_id").readOnly()
        .field(&Setting::uuid, "uuid", "uuid").readOnly()
        .field(&Setting::createdAt, nullptr, "created_at_ms").stamp()
        .field(&Setting::updatedAt, nullptr, "updated_at_ms").stamp()
        .field(&Setting::centerName, "center_name", "center_name")
        .field(&Setting::address, "address", "address")
        .custom(collection("phones", "phones_json", &Setting::phones, phonesFrom, phonesTo, phonesTo))
        .field(&Setting::email, "email", "email")
        .field(&Setting::logoPath, "logo_path", "logo_path")
        .custom(collection("social_links", "social_links_json", &Setting::socialLinks, linksFrom, linksTo, linksTo))
        .custom(collection("working_hours", "working_hours_json", &Setting::workingHours, hoursFrom, hoursTo, hoursTo))
        .custom(collection("holidays", "holidays_json", &Setting::holidays, holidaysFrom, holidayDays, holidayTimes))
        .field(&Setting::currency, "currency", "currency")
        .field(&Setting::taxId, "tax_id", "tax_id")
        .field(&Setting::callmebotAdminPhone, "callmebot_admin_phone", "callmebot_admin_phone")
        .field(&Setting::hasCallmebotApikey, "has_callmebot_apikey", "has_callmebot_apikey").readOnly()
        .custom(adminKey());
    return s;
}

} // namespace

const RecordSpec<Setting> &record()
{
    static const RecordSpec<Setting> decl = declare();
    return decl;
}

Setting fromJson(const QJsonObject &json)
{
    return record().fromJson(json);
}

QJsonObject toJson(const Setting &setting)
{
    // Absent optional fields go as null, so pass a fully loaded record with the edits applied; a
    // partly filled one would send null for what it lacks.
    return record().toJson(setting, Absent::sendNull);
}

} // namespace dersova::SettingDto
