// Feeds arbitrary bytes to the date-time parser, the number parsers, the JSON value
// readers and the formatters, and checks the properties every caller relies on.
#include "core/format/formatters.h"
#include "core/utils/json_helpers.h"
#include "core/validators/app_validators.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <cstdint>
#include <cstdlib>

using namespace dersova;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

void readDate(const std::optional<QDateTime> &value)
{
    if (!value)
        return;
    // A parsed value is always usable and always in local time or UTC.
    check(value->isValid());
    check(value->timeSpec() == Qt::LocalTime || value->timeSpec() == Qt::UTC);
    check(azDate(*value).size() >= 10);
    check(!azDateTime(*value).isEmpty());
    check(!azFullDate(*value).isEmpty());
    check(!azWeekday(*value).isEmpty());
    // The wire form of its day reads back as the same day.
    const QString wire = wireDate(value->date());
    if (value->date().year() >= 1 && value->date().year() <= 9999) {
        const auto again = parseDateTime(wire);
        check(again && again->date() == value->date());
    }
}

void readNumber(double value)
{
    check(std::isfinite(value));
    const QString money = formatMoney(value);
    check(money.contains(u'.'));
    check(!money.startsWith(QStringLiteral("-0.00")));
    formatAzn(value, 2);
}

void readValue(const QJsonValue &value)
{
    toInt(value);
    if (const auto i = toIntNullable(value))
        check(*i == toInt(value));
    const double d = toDouble(value);
    check(std::isfinite(d));
    if (const auto n = toDoubleNullable(value))
        readNumber(*n);
    readDate(toDateTime(value));
}

void readText(const QString &text)
{
    readDate(parseDateTime(text));
    if (const auto i = parseWholeNumber(text))
        check(parseDecimalNumber(text).has_value());
    if (const auto d = parseDecimalNumber(text))
        readNumber(*d);
    AppValidators::email(text);
    AppValidators::phone(text, false);
    AppValidators::positiveNumber(text);
    readValue(QJsonValue(text));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    readText(QString::fromUtf8(bytes));

    // Also as a server answer: every member of an object, every element of an array.
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    if (doc.isObject()) {
        const QJsonObject object = doc.object();
        for (auto it = object.begin(); it != object.end(); ++it) {
            readValue(it.value());
            optString(object, it.key());
            optBool(object, it.key());
        }
    } else if (doc.isArray()) {
        for (const QJsonValue &value : doc.array())
            readValue(value);
    }
    return 0;
}
