#pragma once
// The endpoints, one file per resource. Each add...Routes() puts its routes into the table,
// which the server builds once (DevServer's constructor lists them).

#include "api.h"
#include "records.h"

namespace dersova::devserver {

void addMiscRoutes(RouteTable &t);       // /health, /branding, /app/latest
void addAuthRoutes(RouteTable &t);       // /auth/...
void addSettingsRoutes(RouteTable &t);   // /settings/center...
void addStudentRoutes(RouteTable &t);    // /students...
void addSubjectRoutes(RouteTable &t);    // /subjects...
void addRoomRoutes(RouteTable &t);       // /rooms...
void addTeacherRoutes(RouteTable &t);    // /teachers...
void addGroupRoutes(RouteTable &t);      // /groups...
void addScheduleRoutes(RouteTable &t);   // /schedules...
void addSyncRoutes(RouteTable &t);       // /sync/pull
void addPdfRoutes(RouteTable &t);        // /pdf/...
void addAttendanceRoutes(RouteTable &t); // /attendance/...
void addExamRoutes(RouteTable &t);       // /exams..., /grades/bulk
void addPaymentRoutes(RouteTable &t);    // /payments..., /invoices/generate

// The bodies upload routes take: the file's own limit (5 MB for images, 10 MB for documents)
// and room for the form around it, so a file a little too large still gets its field's text.
constexpr qint64 kImageUploadBodyBytes = 7 * 1024 * 1024;
constexpr qint64 kDocumentUploadBodyBytes = 12 * 1024 * 1024;

// Shared between resources.
QJsonObject userJson(const QVariantMap &row);
QJsonObject studentJson(const QVariantMap &row);
QJsonObject settingsJson(const QVariantMap &row);
QJsonObject subjectJson(const QVariantMap &row);
QJsonObject roomJson(const QVariantMap &row);
QVariantMap settingsRow(SqliteDb &db);   // the one settings row, or empty
// Narrows students to those the user may see (administrators and teachers: all; a student:
// the record linked to his account; a parent: the linked children).
void scopeStudents(Ctx &c, Where &where);
// The live student with that uuid that the user may see; refuses with 404 or 403.
QVariantMap requireReadableStudent(Ctx &c, const QString &uuid);

// The sign-in account of a people record (a student, a teacher).
struct RecordAccount {
    QString table;         // "students"
    QString role;          // the account's role, "student"
    QString alreadyHasOne; // the 422 text when the record is linked already
    QString ownerKey;      // the record's uuid in the answer, "student_uuid"
};
// Creates the account from the body ("email" and/or "phone", "password" of 6 to 200
// characters), links it to the record through user_id and answers 201 with it.
HttpResponse createRecordAccount(Ctx &c, const RecordAccount &kind, const QVariantMap &record);
// Stops the sign-in of a removed record's account (deactivated, tokens revoked).
void endRecordAccount(Ctx &c, const QVariantMap &record);

QJsonObject teacherJson(Ctx &c, const QVariantMap &row);
// The id of the live teacher record linked to the signed-in user, or 0 when there is none (the
// user is no teacher, or his record was removed). What a teacher may reach hangs on it.
qint64 ownTeacherId(Ctx &c);
// Groups as attendance, exams and grades see them (group_access.cpp).
// The live group with that id that the user may work with (administrators: any; a teacher: one
// he teaches); refuses with 404 or 403.
QVariantMap requireWorkableGroup(Ctx &c, qint64 groupId);
// The group's live students, by last and first name.
QList<QVariantMap> groupMembers(Ctx &c, qint64 groupId);
// {"id", "name", "subject_name", "teacher_name"}.
QJsonObject groupSummaryJson(Ctx &c, const QVariantMap &group);

// A group with its subject, teacher and room (id, uuid and name each) and "students_count".
QJsonObject groupJson(Ctx &c, const QVariantMap &row);
// Narrows groups to those the user may reach (administrators: all; a teacher: those he teaches;
// a student: those he is in; a parent: his children's).
void scopeGroups(Ctx &c, Where &where);
// The live group with that uuid that the user may reach; refuses with 404 or 403.
QVariantMap requireReadableGroup(Ctx &c, const QString &uuid);

// Payments (payments.cpp), shared with the receipt and the demo data. Money is whole qəpik.
// "Q-2026-000001": the year the receipt was given and its number within that year.
QString receiptNumber(int year, qint64 number);
// Takes the next receipt number of `year` in the caller's transaction, so a write rolled back
// gives its number back and the numbers of a year have no gap; empty when the store fails.
QString takeReceiptNumber(SqliteDb &db, int year);
// What a member owes a group for a month: the fee less his discount percent, in qəpik.
qint64 monthlyDue(double monthlyFee, double discountPercent);
// The months a member is billed for in a group, as year * 12 + month - 1: from the later of the
// group's start and his joining to the earlier of the group's end and his leaving (a month
// counts when the membership touches it).
struct BilledMonths {
    int first = 0;
    int last = 0;
    bool contains(int year, int month) const
    {
        const int m = year * 12 + month - 1;
        return m >= first && m <= last;
    }
};
BilledMonths billedMonths(const QVariantMap &group, const QVariant &joinedAtMs, const QVariant &studentLeaveDate);
// The ledger's automatic line of a payment row: while it stands, the income of its final amount
// on the day it was paid; once cancelled, the expense that reverses that income on the day of
// the cancellation. None for a payment of nothing. False when the store fails.
bool writePaymentLedgerLine(SqliteDb &db, const QVariantMap &payment, qint64 userId, qint64 now);
// "Yanvar" .. "Dekabr" for 1..12.
QString monthName(int month);
// "Nağd", "Kart", "Köçürmə".
QString paymentMethodLabel(const QString &method);
// The payment with that uuid whose student the user may see (administrators: any; a student:
// his own; a parent: his children's); refuses with 404 (a malformed uuid too) or 403.
QVariantMap requireReadablePayment(Ctx &c, const QString &uuid);

}  // namespace dersova::devserver
