/*
 * Turns dates and amounts into display text, and into the forms sent to the server. The date-time
 * overloads check validity and pass their date part to the QDate versions. Money display goes
 * through fixedText(), which rounds first and reports the sign separately; callers put the minus
 * back only when a nonzero digit is left.
 */
#include "core/format/formatters.h"

#include "core/utils/json_helpers.h"

#include <array>
#include <cmath>

namespace dersova {

namespace {

const std::array<QString, 12> &monthNames()
{
    // Built once, on the first call. Index 0 is January, so callers subtract one from the month
    // number.
    static const std::array<QString, 12> names = {
        QStringLiteral("Yanvar"), QStringLiteral("Fevral"), QStringLiteral("Mart"),
        QStringLiteral("Aprel"), QStringLiteral("May"), QStringLiteral("İyun"),
        QStringLiteral("İyul"), QStringLiteral("Avqust"), QStringLiteral("Sentyabr"),
        QStringLiteral("Oktyabr"), QStringLiteral("Noyabr"), QStringLiteral("Dekabr"),
    };
    return names;
}

const std::array<QString, 7> &weekdayNames()
{
    // Monday first, matching QDate::dayOfWeek(), which counts from 1 for Monday.
    static const std::array<QString, 7> names = {
        QStringLiteral("Bazar ertəsi"), QStringLiteral("Çərşənbə axşamı"), QStringLiteral("Çərşənbə"),
        QStringLiteral("Cümə axşamı"), QStringLiteral("Cümə"), QStringLiteral("Şənbə"),
        QStringLiteral("Bazar"),
    };
    return names;
}

QString twoDigits(int value)
{
    // The width is a minimum: 5 gives "05", while a longer number keeps all its digits.
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// Rounds to `decimals` places and writes the number without a sign for a value that
// rounds to zero, so that -0.001 never shows as "-0.00".
QString fixedText(double amount, int decimals, bool *negative)
{
    QString text = QString::number(amount, 'f', decimals);
    // The sign is judged on the rounded text, not on amount: with two decimals -0.001 becomes
    // "-0.00" and loses its minus, while -0.006 becomes "-0.01" and keeps it.
    const bool hasMinus = text.startsWith(u'-');
    if (hasMinus)
        text.remove(0, 1);
    bool allZero = true;
    for (QChar c : std::as_const(text)) {
        if (c != u'0' && c != u'.') {
            allZero = false;
            break;
        }
    }
    *negative = hasMinus && !allZero;
    return text;
}

} // namespace

QString azMonthName(int month)
{
    // Checked before indexing, since month - 1 would otherwise fall outside the array.
    if (month < 1 || month > 12)
        return {};
    return monthNames()[month - 1];
}

QString azWeekdayName(int dayOfWeek)
{
    if (dayOfWeek < 1 || dayOfWeek > 7)
        return {};
    return weekdayNames()[dayOfWeek - 1];
}

QString azDate(const QDate &date)
{
    if (!date.isValid())
        return {};
    // The year is padded to four digits, so year 45 shows as "0045".
    return twoDigits(date.day()) + u'.' + twoDigits(date.month()) + u'.'
        + QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
}

QString azDate(const QDateTime &dateTime)
{
    // date() and time() answer on the value's own clock: no conversion to local time.
    return dateTime.isValid() ? azDate(dateTime.date()) : QString();
}

QString azDateTime(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return {};
    const QTime time = dateTime.time();
    return azDate(dateTime.date()) + u' ' + twoDigits(time.hour()) + u':' + twoDigits(time.minute());
}

QString azPlainDate(const QDate &date)
{
    if (!date.isValid())
        return {};
    return QString::number(date.day()) + u'.' + QString::number(date.month()) + u'.' + QString::number(date.year());
}

QString azPlainDate(const QDateTime &dateTime)
{
    return dateTime.isValid() ? azPlainDate(dateTime.date()) : QString();
}

QString azFullDate(const QDate &date)
{
    if (!date.isValid())
        return {};
    return QString::number(date.day()) + u' ' + azMonthName(date.month()) + u' ' + QString::number(date.year());
}

QString azFullDate(const QDateTime &dateTime)
{
    return dateTime.isValid() ? azFullDate(dateTime.date()) : QString();
}

QString azWeekday(const QDate &date)
{
    return date.isValid() ? azWeekdayName(date.dayOfWeek()) : QString();
}

QString azWeekday(const QDateTime &dateTime)
{
    return dateTime.isValid() ? azWeekday(dateTime.date()) : QString();
}

QString wireDate(const QDate &date)
{
    if (!date.isValid())
        return {};
    // Each arg() fills the lowest-numbered marker left, so the calls must stay in year, month, day
    // order.
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

QString formatMoney(double amount)
{
    // Infinity and NaN have no decimal point to split at, so they skip the grouping below.
    if (!std::isfinite(amount))
        return QString::number(amount);
    bool negative = false;
    const QString fixed = fixedText(amount, 2, &negative);
    const qsizetype dot = fixed.indexOf(u'.');
    // The sign is already gone here. Left in, "-123456" would count as seven characters and come
    // out as "-,123,456".
    const QStringView whole = QStringView(fixed).left(dot);
    const QStringView decimals = QStringView(fixed).mid(dot + 1);

    QString grouped;
    grouped.reserve(whole.size() + whole.size() / 3);
    for (qsizetype i = 0; i < whole.size(); ++i) {
        const qsizetype remaining = whole.size() - i;
        // A comma goes before a digit when the digits left, itself included, are a multiple of
        // three. For "1234567" that is at i = 1 (six left) and i = 4 (three left), giving
        // "1,234,567"; i > 0 keeps "123" from starting with a comma.
        if (i > 0 && remaining % 3 == 0)
            grouped += u',';
        grouped += whole[i];
    }
    return (negative ? QStringLiteral("-") : QString()) + grouped + u'.' + decimals.toString();
}

QString formatMoneyAzn(double amount)
{
    return formatMoney(amount) + QStringLiteral(" AZN");
}

QString amountText(const QString &typed)
{
    QString t = typed.trimmed();
    // Every comma is replaced, so "12,5" becomes "12.5".
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    return t;
}

std::optional<double> parseAmount(const QString &text)
{
    return parseDecimalNumber(amountText(text));
}

QString formatFixed(double amount, int decimals)
{
    if (!std::isfinite(amount))
        return QString::number(amount);
    bool negative = false;
    // The count is clamped to 0..20: -1 acts as 0 and 25 as 20.
    const QString text = fixedText(amount, qBound(0, decimals, 20), &negative);
    return negative ? QStringLiteral("-") + text : text;
}

QString formatAzn(double amount, int decimals)
{
    return formatFixed(amount, decimals) + QStringLiteral(" AZN");
}

double wireMoney(double amount)
{
    // std::round takes halves away from zero: 12.346 becomes 1235 and then 12.35. A finite amount
    // so large that the multiplication overflows is returned unchanged by the next line.
    const double qepik = std::round(amount * 100.0);
    return std::isfinite(qepik) ? qepik / 100.0 : amount;
}

QString formatAmount(double amount)
{
    if (!std::isfinite(amount))
        return QString::number(amount);
    // Whole manat is decided after rounding to hundredths: 11.999 gives 1200, remainder 0, so it
    // prints "12"; 12.05 gives 1205, remainder 5, so it prints "12.05".
    const double qepik = std::round(amount * 100.0);
    return formatFixed(amount, std::fmod(qepik, 100.0) == 0.0 ? 0 : 2);
}

QString formatAmountAzn(double amount)
{
    return formatAmount(amount) + QStringLiteral(" AZN");
}

} // namespace dersova
