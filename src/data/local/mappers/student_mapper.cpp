/*
 * Converts a student between its entity form and its row in the local table, field by field,
 * without touching the database itself. Plain fields are copied, dates travel as text, time stamps
 * as milliseconds since the epoch, and gender and status as the strings of their enum helpers.
 * Reading tolerates unusable dates, while writing stamps the row as freshly synced. A stored field
 * added to the entity needs a line in both directions, or its value is lost between save and load.
 */
#include "data/local/mappers/student_mapper.h"

#include "core/format/formatters.h"

#include <QDateTime>

namespace dersova::StudentMapper {

// Keeps the first ten characters, so "2024-03-05T00:00:00" reads as 5 March 2024. A missing, empty
// or impossible date such as "2024-02-30" becomes nullopt, so the entity never holds an invalid
// QDate.
static std::optional<QDate> parseDate(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    const QDate d = QDate::fromString(text->left(10), Qt::ISODate);
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

static std::optional<QString> dateOnly(const std::optional<QDate> &date)
{
    return date ? std::optional<QString>(wireDate(*date)) : std::nullopt;
}

// The result is in local time but names the same instant, so toMSecsSinceEpoch() in toCompanion()
// gives back the same number.
static QDateTime fromMs(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms); }

Student fromRow(const StudentRow &r)
{
    Student s;
    s.id = r.serverId;
    s.uuid = r.uuid;
    s.userId = r.userId;
    s.firstName = r.firstName;
    s.lastName = r.lastName;
    s.fatherName = r.fatherName;
    s.birthDate = parseDate(r.birthDate);
    s.gender = r.gender ? genderFromString(*r.gender) : std::nullopt;
    s.phone = r.phone;
    s.email = r.email;
    s.address = r.address;
    s.photoPath = r.photoPath;
    s.parentName = r.parentName;
    s.parentPhone = r.parentPhone;
    s.parentRelation = r.parentRelation;
    s.schoolName = r.schoolName;
    s.schoolGrade = r.schoolGrade;
    s.status = studentStatusFromString(r.status);
    s.registrationDate = parseDate(r.registrationDate);
    s.leaveDate = parseDate(r.leaveDate);
    s.leaveReason = r.leaveReason;
    s.idCardNumber = r.idCardNumber;
    s.discountPercent = r.discountPercent;
    s.discountReason = r.discountReason;
    s.whatsappPhone = r.whatsappPhone;
    s.notifyParent = r.notifyParent;
    s.createdAt = fromMs(r.createdAtMs);
    s.updatedAt = fromMs(r.updatedAtMs);
    if (r.deletedAtMs)
        s.deletedAt = fromMs(*r.deletedAtMs);
    return s;
}

Columns toCompanion(const Student &s)
{
    // Read once, so a record lacking both time stamps gets identical created, updated and synced
    // times.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    StudentRow r;
    r.serverId = s.id;
    r.uuid = s.uuid;
    r.createdAtMs = s.createdAt ? s.createdAt->toMSecsSinceEpoch() : now;
    r.updatedAtMs = s.updatedAt ? s.updatedAt->toMSecsSinceEpoch() : now;
    if (s.deletedAt)
        r.deletedAtMs = s.deletedAt->toMSecsSinceEpoch();
    // Set whatever state the stored row had, so writing these columns over a pending row drops its
    // pending mark.
    r.syncStatus = QStringLiteral("synced");
    r.lastSyncedAtMs = now;
    r.userId = s.userId;
    r.firstName = s.firstName;
    r.lastName = s.lastName;
    r.fatherName = s.fatherName;
    r.birthDate = dateOnly(s.birthDate);
    r.gender = s.gender ? std::optional<QString>(genderValue(*s.gender)) : std::nullopt;
    r.phone = s.phone;
    r.email = s.email;
    r.address = s.address;
    r.photoPath = s.photoPath;
    r.parentName = s.parentName;
    r.parentPhone = s.parentPhone;
    r.parentRelation = s.parentRelation;
    r.schoolName = s.schoolName;
    r.schoolGrade = s.schoolGrade;
    r.status = studentStatusValue(s.status);
    r.registrationDate = dateOnly(s.registrationDate);
    r.leaveDate = dateOnly(s.leaveDate);
    r.leaveReason = s.leaveReason;
    r.idCardNumber = s.idCardNumber;
    r.discountPercent = s.discountPercent;
    r.discountReason = s.discountReason;
    r.whatsappPhone = s.whatsappPhone;
    r.notifyParent = s.notifyParent;
    return r.toColumns();
}

} // namespace dersova::StudentMapper
