#pragma once
// Azerbaijani presentation of dates and amounts, and the date form sent to the server.
// A date-time is always shown on its own clock (UTC or local): a UTC value shows its UTC clock
// time and is never turned into local time. Invalid dates give an empty text.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

namespace dersova {

// "Yanvar" .. "Dekabr" for 1..12; empty text outside that range.
QString azMonthName(int month);
// "Bazar ertəsi" (1 = Monday) .. "Bazar" (7 = Sunday); empty text outside that range.
QString azWeekdayName(int dayOfWeek);

// "07.03.2025"
QString azDate(const QDate &date);
QString azDate(const QDateTime &dateTime);
// "07.03.2025 09:05" (24-hour clock)
QString azDateTime(const QDateTime &dateTime);
// "5.3.2025": day, month and year without leading zeros.
QString azPlainDate(const QDate &date);
QString azPlainDate(const QDateTime &dateTime);
// "7 Mart 2025"
QString azFullDate(const QDate &date);
QString azFullDate(const QDateTime &dateTime);
// "Cümə"
QString azWeekday(const QDate &date);
QString azWeekday(const QDateTime &dateTime);

// A day as sent to the server in queries and bodies: "2025-03-07".
QString wireDate(const QDate &date);
// An amount as sent to the server, which keeps whole qəpik: rounded to 2 decimals (a value that is
// not finite is left as it is, for the server to refuse).
double wireMoney(double amount);

// Grouped money: 1234567.891 -> "1,234,567.89", -1234.5 -> "-1,234.50", 0 -> "0.00".
QString formatMoney(double amount);
// formatMoney followed by " AZN": 1234.5 -> "1,234.50 AZN", -12 -> "-12.00 AZN".
QString formatMoneyAzn(double amount);
// An amount as typed ("12", "12.5", "12,5"): trimmed, a decimal comma read as a point.
QString amountText(const QString &typed);
// That amount as a number; none when it is no number.
std::optional<double> parseAmount(const QString &text);
// The amount with a fixed count of decimals (rounded to nearest), never "-0".
QString formatFixed(double amount, int decimals);
// formatFixed followed by " AZN": formatAzn(1500, 0) -> "1500 AZN".
QString formatAzn(double amount, int decimals = 0);
// An amount as a list shows it: whole manat without decimals, anything else with its two
// decimals (rounded to the qəpik first): 12 -> "12", 12.5 -> "12.50", 12.05 -> "12.05",
// 11.999 -> "12". Nothing is rounded away.
QString formatAmount(double amount);
// formatAmount followed by " AZN".
QString formatAmountAzn(double amount);

} // namespace dersova
