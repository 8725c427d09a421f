/*
 * Reads record members and the envelopes around them, raising a failure where the JSON does not
 * have the expected shape. The typed member readers follow one path: look the key up, answer none
 * for a missing or null value, then check type and range and throw malformed(key). The envelope
 * readers open "data" and "meta"; page() takes its rows through dataList() but its counts through
 * the lenient toInt. Dates also go through a lenient reader and end as none instead of a failure.
 */
#include "core/utils/wire.h"

#include "core/utils/json_helpers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <cmath>

namespace dersova::wire {

namespace {

bool absent(const QJsonValue &v)
{
    // QJsonObject::value gives Undefined for a missing key, so a missing member and an explicit
    // null are treated alike.
    return v.isUndefined() || v.isNull();
}

// Beyond this a double no longer holds every whole number exactly.
constexpr double kLargestExactWhole = 9.0e15;

} // namespace

UnknownFailure malformed(const QString &what)
{
    return UnknownFailure(QStringLiteral("Serverdən gələn cavab düzgün formatda deyil (%1)").arg(what));
}

std::optional<QString> text(const QJsonObject &o, const QString &key)
{
    const QJsonValue v = o.value(key);
    if (absent(v))
        return std::nullopt;
    if (!v.isString())
        throw malformed(key);
    return v.toString();
}

std::optional<qint64> integer(const QJsonObject &o, const QString &key)
{
    const QJsonValue v = o.value(key);
    if (absent(v))
        return std::nullopt;
    const double d = v.toDouble();
    if (!v.isDouble() || d != std::floor(d) || std::fabs(d) > kLargestExactWhole)
        throw malformed(key);
    return static_cast<qint64>(d);
}

std::optional<int> truncatedInteger(const QJsonObject &o, const QString &key)
{
    const QJsonValue v = o.value(key);
    if (absent(v))
        return std::nullopt;
    const double d = std::trunc(v.toDouble());
    // The limit is tested after truncation and is the same on both sides: 2147483647.9 passes,
    // -2147483648 is refused.
    if (!v.isDouble() || std::fabs(d) > 2147483647.0)
        throw malformed(key);
    return static_cast<int>(d);
}

std::optional<double> number(const QJsonObject &o, const QString &key)
{
    const QJsonValue v = o.value(key);
    if (absent(v))
        return std::nullopt;
    if (v.isDouble())
        return v.toDouble();
    if (v.isString()) {
        // A text that does not parse, an empty one included, goes on to the throw below.
        if (auto d = parseDecimalNumber(v.toString()))
            return d;
    }
    throw malformed(key);
}

std::optional<bool> boolean(const QJsonObject &o, const QString &key)
{
    const QJsonValue v = o.value(key);
    if (absent(v))
        return std::nullopt;
    if (v.isBool())
        return v.toBool();
    // Stricter than optBool: the number 2 throws here, and so does the text "true".
    if (v.isDouble() && (v.toDouble() == 0 || v.toDouble() == 1))
        return v.toDouble() == 1;
    throw malformed(key);
}

std::optional<QDateTime> dateTime(const QJsonObject &o, const QString &key)
{
    return toDateTime(o.value(key));
}

std::optional<QDate> date(const QJsonObject &o, const QString &key)
{
    const auto dt = dateTime(o, key);
    // The day is that of the parsed date-time, which is in UTC when the text has a zone:
    // 2024-03-02T01:00+04:00 gives 1 March.
    return dt ? std::optional<QDate>(dt->date()) : std::nullopt;
}

QString asText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const double d = value.toDouble();
        // Whole numbers go through qint64 because the shortest form may write a large one with an
        // exponent.
        if (std::trunc(d) == d && std::fabs(d) < kLargestExactWhole)
            return QString::number(qint64(d));
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return QString();
}

std::optional<QJsonObject> dataObject(const QJsonValue &body, bool allowNull)
{
    // The key itself must be there: allowNull accepts an explicit null, not a missing "data".
    if (!body.isObject() || !body.toObject().contains(QStringLiteral("data")))
        throw malformed(QStringLiteral("data"));
    const QJsonValue data = body.toObject().value(QStringLiteral("data"));
    if (data.isNull() && allowNull)
        return std::nullopt;
    if (!data.isObject())
        throw malformed(QStringLiteral("data"));
    return data.toObject();
}

QList<QJsonObject> dataList(const QJsonValue &body)
{
    // toObject() gives an empty object for a body of another type, so reading before the check
    // does no harm.
    const QJsonValue data = body.toObject().value(QStringLiteral("data"));
    if (!body.isObject() || !data.isArray())
        throw malformed(QStringLiteral("data"));
    QList<QJsonObject> out;
    for (const QJsonValue &item : data.toArray()) {
        // One row of another type refuses the whole answer; a partial list is never returned.
        if (!item.isObject())
            throw malformed(QStringLiteral("data"));
        out.append(item.toObject());
    }
    return out;
}

ListPage<QJsonObject> page(const QJsonValue &body, MissingData missing)
{
    ListPage<QJsonObject> out;
    // The rows are skipped only in the empty mode, for an object whose "data" is missing or null.
    // A body that is not an object, or "data" of another type, still reaches dataList() and
    // throws.
    if (missing == MissingData::malformed || !body.isObject() || !absent(body.toObject().value(QStringLiteral("data"))))
        out.items = dataList(body);
    const QJsonObject meta = body.toObject().value(QStringLiteral("meta")).toObject();
    auto read = [&meta](const char *key, int fallback) {
        const QString name = QString::fromLatin1(key);
        // The fallback is for a missing key only; a key that is present but unreadable, null
        // included, gives toInt's 0.
        return meta.contains(name) ? toInt(meta.value(name)) : fallback;
    };
    out.total = read("total", 0);
    out.currentPage = read("current_page", 1);
    out.lastPage = read("last_page", 1);
    return out;
}

std::optional<double> metaNumber(const QJsonValue &body, const QString &key)
{
    const QJsonValue meta = body.toObject().value(QStringLiteral("meta"));
    // A member of the wrong type inside "meta" still throws, through number().
    return meta.isObject() ? number(meta.toObject(), key) : std::nullopt;
}

} // namespace dersova::wire
