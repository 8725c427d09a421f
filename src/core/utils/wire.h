#pragma once
// Strict readers for the members of the server's records and for the envelopes around them.
//
// A missing or null member reads as none; a member of another JSON type is an answer of the wrong
// shape and throws malformed(key), an UnknownFailure "Serverdən gələn cavab düzgün formatda deyil
// (<key>)". (The lenient readers of json_helpers.h never throw; a record field declared lenient
// reads through them instead, see data/records/record_spec.h.) Dates are the exception: every
// date member is read leniently (any value's text form parsed, none when it does not parse).
#include "core/errors/failures.h"
#include "core/lists/list_page.h"

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace dersova::wire {

// The failure raised for an answer that does not have the expected shape.
UnknownFailure malformed(const QString &what);

std::optional<QString> text(const QJsonObject &o, const QString &key);
// A whole JSON number (ids); a fraction or a text throws.
std::optional<qint64> integer(const QJsonObject &o, const QString &key);
// A JSON number truncated toward zero (12.0 and 12.7 read as 12); a text throws.
std::optional<int> truncatedInteger(const QJsonObject &o, const QString &key);
// A number, or a text holding a number.
std::optional<double> number(const QJsonObject &o, const QString &key);
// true/false, or the numbers 0 and 1.
std::optional<bool> boolean(const QJsonObject &o, const QString &key);
// A date or date-time (toDateTime: the value's text form parsed); anything that does not parse,
// a JSON value of any other type included, gives none. Never throws.
std::optional<QDateTime> dateTime(const QJsonObject &o, const QString &key);
std::optional<QDate> date(const QJsonObject &o, const QString &key);

// Any JSON value as text: a string as it stands, a whole number without a fraction, other numbers
// in their shortest exact form, true/false, arrays and objects as compact JSON, null as "".
QString asText(const QJsonValue &value);

// The "data" member of an answer, which must be an object (or null when allowNull).
std::optional<QJsonObject> dataObject(const QJsonValue &body, bool allowNull = false);
// The "data" member of an answer, which must be a list of objects.
QList<QJsonObject> dataList(const QJsonValue &body);
// What a list answer without "data" (missing or null) means.
enum class MissingData { malformed, empty };
// A paged answer: "data" (a list of objects) and "meta" ("total", "current_page", "last_page",
// read leniently with the defaults 0, 1 and 1). "data" of another shape is always malformed.
ListPage<QJsonObject> page(const QJsonValue &body, MissingData missing = MissingData::malformed);
// The rows of a paged answer read by `read`, with its count and page numbers kept.
template<typename T, typename Read>
ListPage<T> mapPage(const ListPage<QJsonObject> &rows, Read read)
{
    ListPage<T> out;
    out.items.reserve(rows.items.size());
    for (const QJsonObject &row : rows.items)
        out.items.append(read(row));
    out.total = rows.total;
    out.currentPage = rows.currentPage;
    out.lastPage = rows.lastPage;
    return out;
}
// A number of the answer's "meta" object (the list's sums); none when there is no "meta" object
// or no such number in it.
std::optional<double> metaNumber(const QJsonValue &body, const QString &key);

} // namespace dersova::wire
