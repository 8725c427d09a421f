#pragma once
// The student's JSON form on the wire, and the strict member readers the DTOs share.
#include "core/errors/failures.h"
#include "domain/entities/student.h"

#include <QJsonObject>
#include <QJsonValue>
#include <optional>

namespace dersova {

namespace wire {
// The failure raised for an answer that does not have the expected shape.
UnknownFailure malformed(const QString &what);

// Strict readers: a missing or null member gives none; a member of another JSON type
// throws malformed(key).
std::optional<QString> text(const QJsonObject &o, const QString &key);
std::optional<qint64> integer(const QJsonObject &o, const QString &key);
// A number, or a text holding a number.
std::optional<double> number(const QJsonObject &o, const QString &key);
// true/false, or the numbers 0 and 1.
std::optional<bool> boolean(const QJsonObject &o, const QString &key);
// A date or date-time text; text that does not parse gives none.
std::optional<QDateTime> dateTime(const QJsonObject &o, const QString &key);
std::optional<QDate> date(const QJsonObject &o, const QString &key);

// The "data" member of an answer, which must be an object (or null when allowNull).
std::optional<QJsonObject> dataObject(const QJsonValue &body, bool allowNull = false);
} // namespace wire

namespace StudentDto {

// Reads one student object. A member of the wrong JSON type throws an UnknownFailure.
Student fromJson(const QJsonObject &json);

// How the write treats a field without a value: a new record leaves it out; an update
// sends it as null so that the server clears what it holds.
enum class Absent { omit, sendNull };
// The body of create and update. "callmebot_apikey" goes only when a key was typed
// (an empty key field keeps the server's key); "uuid" only when not empty.
QJsonObject toJson(const Student &student, Absent absent = Absent::omit);

// A paged list answer: "data" (array of students) and "meta" (total, current_page, last_page).
StudentsPage pageFromJson(const QJsonValue &body);

} // namespace StudentDto

} // namespace dersova
