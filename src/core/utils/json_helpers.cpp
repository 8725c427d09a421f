#include "core/utils/json_helpers.h"

#include <QLocale>
#include <QStringView>

#include <cmath>
#include <limits>

namespace dersova {

namespace {

// QChar::isDigit would also accept digits of other scripts; callers subtract '0' from the
// character, which gives the right value only for 0 to 9.
bool isAsciiDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// Reads exactly `count` ASCII digits at `pos`; -1 when they are not all digits.
int readDigits(QStringView s, qsizetype pos, int count)
{
    // Callers may pass a position at or past the end, as when a text stops right after "12:30:";
    // that reads as no digits instead of indexing out of range.
    if (pos < 0 || pos + count > s.size())
        return -1;
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const QChar c = s[pos + i];
        if (!isAsciiDigit(c))
            return -1;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

// The shortest text that reads back as the same number ("7", "7.5", "1e+21").
QString numberText(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// A number truncated toward zero, when it is finite and fits an int.
std::optional<int> truncateToInt(double value)
{
    // NaN compares false with both bounds below, so without this test it would reach the cast,
    // which is undefined for it.
    if (!std::isfinite(value))
        return std::nullopt;
    const double t = std::trunc(value);
    // The bounds are tested after truncation, so 2147483647.9 still gives 2147483647 while
    // 2147483648 gives none.
    if (t < double(std::numeric_limits<int>::min()) || t > double(std::numeric_limits<int>::max()))
        return std::nullopt;
    return int(t);
}

// A wall-clock time in the machine's zone. A time that the clock skipped when daylight
// saving began does not exist; it is read with the offset in force just before the jump,
// which lands as far past the jump as the text is past its start (02:30 -> 03:30).
std::optional<QDateTime> localDateTime(const QDate &date, const QTime &time)
{
    const QDateTime local(date, time, Qt::LocalTime);
    if (local.isValid())
        return local;
    // The same clock time one day earlier supplies the offset from before the jump. With +1 h,
    // 02:30 is taken as 01:30 UTC, which shows as 03:30 once the zone is at +2 h.
    const QDateTime dayBefore(date.addDays(-1), time, Qt::LocalTime);
    if (!dayBefore.isValid())
        return std::nullopt;
    const QDateTime shifted =
        QDateTime(date, time, Qt::UTC).addSecs(-dayBefore.offsetFromUtc()).toLocalTime();
    if (!shifted.isValid())
        return std::nullopt;
    return shifted;
}

// Decimal digits with an optional sign, blanks around them ignored, within [-limit - 1, limit].
std::optional<qint64> parseWhole(const QString &text, qint64 limit)
{
    const QStringView s = QStringView(text).trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) {
        negative = s[i] == u'-';
        ++i;
    }
    // An empty text, blanks alone or a lone sign hold no digits and give none.
    if (i == s.size())
        return std::nullopt;
    quint64 magnitude = 0;
    // The magnitude is gathered unsigned, and a negative number may go one further: with limit
    // 2147483647, "-2147483648" is accepted and "2147483648" is not.
    const quint64 most = quint64(limit) + (negative ? 1 : 0);
    for (; i < s.size(); ++i) {
        if (!isAsciiDigit(s[i]))
            return std::nullopt;
        const quint64 digit = quint64(s[i].unicode() - u'0');
        // Tested before multiplying, so the next step cannot overflow. With most 2147483647 and
        // magnitude 214748364, digit 7 passes, as (2147483647 - 7) / 10 is 214748364, but digit 8
        // gives 214748363 and is refused.
        if (magnitude > (most - digit) / 10)
            return std::nullopt;
        magnitude = magnitude * 10 + digit;
    }
    // Negated while still unsigned, because the magnitude of the lowest qint64 does not fit a
    // positive qint64.
    return negative ? qint64(0 - magnitude) : qint64(magnitude);
}

} // namespace

std::optional<int> parseWholeNumber(const QString &text)
{
    const std::optional<qint64> v = parseWhole(text, std::numeric_limits<int>::max());
    return v ? std::optional<int>(int(*v)) : std::nullopt;
}

std::optional<double> parseDecimalNumber(const QString &text)
{
    // The scan settles which forms are accepted before anything is converted, so the result does
    // not depend on what else QLocale would tolerate.
    const QStringView s = QStringView(text).trimmed();
    qsizetype i = 0;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-'))
        ++i;
    qsizetype mantissaDigits = 0;
    while (i < s.size() && isAsciiDigit(s[i])) {
        ++i;
        ++mantissaDigits;
    }
    if (i < s.size() && s[i] == u'.') {
        ++i;
        while (i < s.size() && isAsciiDigit(s[i])) {
            ++i;
            ++mantissaDigits;
        }
    }
    // One counter serves both sides of the point, so "5." and ".5" pass while "." does not.
    if (mantissaDigits == 0)
        return std::nullopt;
    if (i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
        ++i;
        if (i < s.size() && (s[i] == u'+' || s[i] == u'-'))
            ++i;
        qsizetype exponentDigits = 0;
        while (i < s.size() && isAsciiDigit(s[i])) {
            ++i;
            ++exponentDigits;
        }
        if (exponentDigits == 0)
            return std::nullopt;
    }
    if (i != s.size())
        return std::nullopt;
    bool ok = false;
    const double value = QLocale::c().toDouble(s, &ok);
    // A well-formed text can still be out of a double's range, such as "1e999".
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<QDateTime> parseDateTime(const QString &text)
{
    const QStringView s = QStringView(text).trimmed();
    // The length test comes first, which keeps the fixed positions 4 and 7 in range.
    if (s.size() < 10 || s[4] != u'-' || s[7] != u'-')
        return std::nullopt;
    const int year = readDigits(s, 0, 4);
    const int month = readDigits(s, 5, 2);
    const int day = readDigits(s, 8, 2);
    if (year < 0 || month < 0 || day < 0)
        return std::nullopt;
    // QDate refuses days that do not exist, such as 30 February.
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;

    if (s.size() == 10)
        return localDateTime(date, QTime(0, 0));

    // Time: HH:mm[:ss[.fraction]]
    if (s[10] != u'T' && s[10] != u' ')
        return std::nullopt;
    // Sixteen characters reach the end of HH:mm, so an hour without minutes gives none.
    if (s.size() < 16 || s[13] != u':')
        return std::nullopt;
    const int hour = readDigits(s, 11, 2);
    const int minute = readDigits(s, 14, 2);
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return std::nullopt;
    int second = 0;
    int msec = 0;
    qsizetype pos = 16;
    if (pos < s.size() && s[pos] == u':') {
        second = readDigits(s, pos + 1, 2);
        if (second < 0 || second > 59)
            return std::nullopt;
        pos += 3;
        if (pos < s.size() && (s[pos] == u'.' || s[pos] == u',')) {
            ++pos;
            int digits = 0;
            while (pos < s.size() && isAsciiDigit(s[pos])) {
                // Digits after the third are read past but dropped, not rounded: ".1239" gives 123
                // ms.
                if (digits < 3)
                    msec = msec * 10 + (s[pos].unicode() - u'0');
                ++digits;
                ++pos;
            }
            if (digits == 0)
                return std::nullopt;
            // A short fraction is scaled up to milliseconds: ".5" leaves 5, and two rounds make it
            // 500.
            for (int d = digits; d < 3; ++d)
                msec *= 10;
        }
    }
    const QTime time(hour, minute, second, msec);

    if (pos == s.size())
        return localDateTime(date, time);

    // Zone: Z, ±hh, ±hhmm or ±hh:mm
    int offsetSeconds = 0;
    // Only a capital Z is taken; a small one falls through to none.
    if (s[pos] == u'Z') {
        ++pos;
    } else if (s[pos] == u'+' || s[pos] == u'-') {
        const int sign = s[pos] == u'-' ? -1 : 1;
        ++pos;
        const int offsetHours = readDigits(s, pos, 2);
        if (offsetHours < 0 || offsetHours > 23)
            return std::nullopt;
        pos += 2;
        int offsetMinutes = 0;
        if (pos < s.size()) {
            // Whatever follows the hours must be two minute digits, with or without the colon, so
            // "+04:" gives none.
            if (s[pos] == u':')
                ++pos;
            offsetMinutes = readDigits(s, pos, 2);
            if (offsetMinutes < 0 || offsetMinutes > 59)
                return std::nullopt;
            pos += 2;
        }
        offsetSeconds = sign * (offsetHours * 3600 + offsetMinutes * 60);
    } else {
        return std::nullopt;
    }
    // Text left over after the zone makes the whole value unreadable.
    if (pos != s.size())
        return std::nullopt;
    // The clock time is taken as UTC and the offset subtracted: 12:00+04:00 becomes 08:00, and
    // 01:00+04:00 becomes 21:00 of the day before.
    return QDateTime(date, time, Qt::UTC).addSecs(-offsetSeconds);
}

int toInt(const QJsonValue &value)
{
    return toIntNullable(value).value_or(0);
}

std::optional<int> toIntNullable(const QJsonValue &value)
{
    // The two types differ on fractions: the number 12.7 gives 12, the text "12.7" gives none.
    switch (value.type()) {
    case QJsonValue::Double:
        return truncateToInt(value.toDouble());
    case QJsonValue::String:
        return parseWholeNumber(value.toString());
    default:
        return std::nullopt;
    }
}

std::optional<qint64> toInt64Nullable(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Double: {
        const double t = std::trunc(value.toDouble());
        // trunc() leaves NaN and infinity as they are, so both are caught here, and the limit
        // keeps the cast within range.
        if (!std::isfinite(t) || std::fabs(t) > 9.0e15)
            return std::nullopt;
        return qint64(t);
    }
    case QJsonValue::String:
        return parseWhole(value.toString(), std::numeric_limits<qint64>::max());
    default:
        return std::nullopt;
    }
}

double toDouble(const QJsonValue &value)
{
    return toDoubleNullable(value).value_or(0.0);
}

std::optional<double> toDoubleNullable(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Double: {
        const double d = value.toDouble();
        if (!std::isfinite(d))
            return std::nullopt;
        return d;
    }
    case QJsonValue::String:
        return parseDecimalNumber(value.toString());
    default:
        return std::nullopt;
    }
}

std::optional<QDateTime> toDateTime(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return parseDateTime(value.toString());
    case QJsonValue::Double:
        // A number such as 20240115 has no dashes in its text form and so gives none.
        return parseDateTime(numberText(value.toDouble()));
    default:
        // Missing, null, booleans, arrays and objects have no date in their text form.
        return std::nullopt;
    }
}

std::optional<QString> optString(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double:
        return numberText(value.toDouble());
    default:
        return std::nullopt;
    }
}

QString stringOr(const QJsonObject &object, const QString &key, const QString &fallback)
{
    return optString(object, key).value_or(fallback);
}

std::optional<bool> optBool(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool();
    case QJsonValue::Double:
        return value.toDouble() != 0.0;
    case QJsonValue::String: {
        // Blanks around the text are dropped too. Other texts, "yes" or an empty one included,
        // give none, so boolOr then answers its fallback.
        const QString text = value.toString().trimmed().toLower();
        if (text == u"true" || text == u"1")
            return true;
        if (text == u"false" || text == u"0")
            return false;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

bool boolOr(const QJsonObject &object, const QString &key, bool fallback)
{
    return optBool(object, key).value_or(fallback);
}

QJsonObject objectAt(const QJsonObject &object, const QString &key)
{
    // The caller cannot tell a missing member from an empty object, but can read nested members
    // without a check at each level.
    return object.value(key).toObject();
}

QJsonArray arrayAt(const QJsonObject &object, const QString &key)
{
    return object.value(key).toArray();
}

} // namespace dersova
