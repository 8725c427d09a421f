#include "data/remote/dto/setting_dto.h"

#include "core/format/formatters.h"
#include "core/utils/json_helpers.h"
#include "data/remote/dto/student_dto.h"

#include <QJsonArray>

namespace dersova::SettingDto {

static QString asText(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', 15);
    if (v.isBool())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return {};
}

QStringList phonesFromJson(const QJsonValue &value)
{
    QStringList out;
    for (const QJsonValue &v : value.toArray())
        out.append(asText(v));
    return out;
}

QMap<QString, QString> socialLinksFromJson(const QJsonValue &value)
{
    QMap<QString, QString> out;
    const QJsonObject o = value.toObject();
    for (auto it = o.begin(); it != o.end(); ++it)
        out.insert(it.key(), asText(it.value()));
    return out;
}

QMap<QString, QJsonValue> workingHoursFromJson(const QJsonValue &value)
{
    QMap<QString, QJsonValue> out;
    const QJsonObject o = value.toObject();
    for (auto it = o.begin(); it != o.end(); ++it)
        out.insert(it.key(), it.value());
    return out;
}

QList<QDateTime> holidaysFromJson(const QJsonValue &value)
{
    QList<QDateTime> out;
    for (const QJsonValue &v : value.toArray()) {
        if (auto dt = parseDateTime(asText(v)))
            out.append(*dt);
    }
    return out;
}

QJsonObject toJsonObject(const QMap<QString, QString> &map)
{
    QJsonObject o;
    for (auto it = map.begin(); it != map.end(); ++it)
        o.insert(it.key(), it.value());
    return o;
}

QJsonObject toJsonObject(const QMap<QString, QJsonValue> &map)
{
    QJsonObject o;
    for (auto it = map.begin(); it != map.end(); ++it)
        o.insert(it.key(), it.value());
    return o;
}

Setting fromJson(const QJsonObject &j)
{
    Setting s;
    s.id = wire::integer(j, QStringLiteral("id"));
    s.uuid = wire::text(j, QStringLiteral("uuid")).value_or(QString());
    s.centerName = wire::text(j, QStringLiteral("center_name")).value_or(QString());
    s.address = wire::text(j, QStringLiteral("address"));
    s.phones = phonesFromJson(j.value(QStringLiteral("phones")));
    s.email = wire::text(j, QStringLiteral("email"));
    s.logoPath = wire::text(j, QStringLiteral("logo_path"));
    s.socialLinks = socialLinksFromJson(j.value(QStringLiteral("social_links")));
    s.workingHours = workingHoursFromJson(j.value(QStringLiteral("working_hours")));
    s.holidays = holidaysFromJson(j.value(QStringLiteral("holidays")));
    s.currency = wire::text(j, QStringLiteral("currency")).value_or(QStringLiteral("AZN"));
    s.taxId = wire::text(j, QStringLiteral("tax_id"));
    s.callmebotAdminPhone = wire::text(j, QStringLiteral("callmebot_admin_phone"));
    s.hasCallmebotApikey = wire::boolean(j, QStringLiteral("has_callmebot_apikey")).value_or(false);
    return s;
}

QJsonObject toJson(const Setting &s)
{
    auto orNull = [](const std::optional<QString> &v) { return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null); };
    QJsonArray holidays;
    for (const QDateTime &h : s.holidays)
        holidays.append(wireDate(h.date()));
    QJsonObject j{
        {QStringLiteral("center_name"), s.centerName},
        {QStringLiteral("address"), orNull(s.address)},
        {QStringLiteral("phones"), QJsonArray::fromStringList(s.phones)},
        {QStringLiteral("email"), orNull(s.email)},
        {QStringLiteral("logo_path"), orNull(s.logoPath)},
        {QStringLiteral("social_links"), toJsonObject(s.socialLinks)},
        {QStringLiteral("working_hours"), toJsonObject(s.workingHours)},
        {QStringLiteral("holidays"), holidays},
        {QStringLiteral("currency"), s.currency},
        {QStringLiteral("tax_id"), orNull(s.taxId)},
        {QStringLiteral("callmebot_admin_phone"), orNull(s.callmebotAdminPhone)},
    };
    const QString key = s.callmebotAdminApikey.value_or(QString()).trimmed();
    if (!key.isEmpty())
        j.insert(QStringLiteral("callmebot_admin_apikey"), key);
    return j;
}

} // namespace dersova::SettingDto
