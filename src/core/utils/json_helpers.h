#pragma once
// Lenient readers for the server's loosely typed JSON: numbers may arrive as text,
// dates always arrive as text. None of these readers throws; a value that cannot be
// read gives the reader's fallback (0 or none).
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

namespace dersova {

// --- Text parsers shared by the readers and the form validators -------------------

// A whole number in decimal digits with an optional sign; blanks around it are ignored.
// Anything else (fractions, exponents, hex, out of the int range) gives none.
std::optional<int> parseWholeNumber(const QString &text);

// A decimal number such as "12", "-3.5", ".5" or "1e3"; blanks around it are ignored.
// Anything else, and a result that is not finite, gives none.
std::optional<double> parseDecimalNumber(const QString &text);

// An ISO 8601 date or date-time:
//   yyyy-MM-dd
//   yyyy-MM-dd{T| }HH:mm[:ss[.fraction]][Z|±hh:mm|±hhmm|±hh]
// Without a zone the value is local time (Qt::LocalTime); with a zone it is that instant
// as a UTC date-time (Qt::UTC), which is shown as it stands, never turned into local time.
// A local time that the clock skipped (start of daylight saving) is moved past the jump.
// Blanks around the text are ignored; any other text gives none.
std::optional<QDateTime> parseDateTime(const QString &text);

// --- JSON value readers ----------------------------------------------------------

// Number: truncated toward zero; text: a whole number; anything else 0.
int toInt(const QJsonValue &value);
// As toInt, but none instead of 0 when the value is missing or unreadable.
std::optional<int> toIntNullable(const QJsonValue &value);
// As toIntNullable for the server's 64-bit ids: a number truncated toward zero while a double holds
// it exactly (up to 9e15), a text as a whole number in the 64-bit range; else none.
std::optional<qint64> toInt64Nullable(const QJsonValue &value);
// Number: as is; text: a decimal number; anything else 0.
double toDouble(const QJsonValue &value);
// As toDouble, but none instead of 0 when the value is missing or unreadable.
std::optional<double> toDoubleNullable(const QJsonValue &value);
// Missing or null: none; otherwise the value's text form read by parseDateTime.
std::optional<QDateTime> toDateTime(const QJsonValue &value);

// --- Member readers for DTOs -----------------------------------------------------

// Text of a member: a string as it stands, a number in its shortest text form;
// missing, null, booleans, arrays and objects give none.
std::optional<QString> optString(const QJsonObject &object, const QString &key);
QString stringOr(const QJsonObject &object, const QString &key, const QString &fallback = {});

// A boolean member: true/false, a number (non-zero is true) or the texts
// "true"/"false"/"1"/"0" (any case); anything else gives none.
std::optional<bool> optBool(const QJsonObject &object, const QString &key);
bool boolOr(const QJsonObject &object, const QString &key, bool fallback);

// A nested object or array; anything else gives an empty one.
QJsonObject objectAt(const QJsonObject &object, const QString &key);
QJsonArray arrayAt(const QJsonObject &object, const QString &key);

} // namespace dersova
