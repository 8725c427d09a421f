#pragma once
// The names of the records a list row refers to, as the server nests them: {"subject": {"name":
// ...}}, {"teacher": {"first_name": ..., "last_name": ...}}. A missing or null object, or one
// without a usable name, gives none; a member of the wrong JSON type throws (wire::malformed).
#include "core/utils/wire.h"

namespace dersova::nested {

// The nested object under key; none when it is missing or null.
inline std::optional<QJsonObject> object(const QJsonObject &json, const QString &key)
{
    const QJsonValue v = json.value(key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isObject())
        throw wire::malformed(key);
    return v.toObject();
}

// Its "name", trimmed; none when empty.
inline std::optional<QString> name(const QJsonObject &json, const QString &key)
{
    const std::optional<QJsonObject> o = object(json, key);
    const QString text = o ? wire::text(*o, QStringLiteral("name")).value_or(QString()).trimmed() : QString();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// Its "first_name" and "last_name" joined by a blank and trimmed; none when empty.
inline std::optional<QString> personName(const QJsonObject &json, const QString &key)
{
    const std::optional<QJsonObject> o = object(json, key);
    if (!o)
        return std::nullopt;
    const QString text = (wire::text(*o, QStringLiteral("first_name")).value_or(QString()) + QLatin1Char(' ')
                          + wire::text(*o, QStringLiteral("last_name")).value_or(QString()))
                             .trimmed();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace dersova::nested
