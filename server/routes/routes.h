#pragma once
// The endpoints, one file per resource. Each add...Routes() puts its routes into the table,
// which the server builds once (DevServer's constructor lists them).

#include "api.h"
#include "records.h"

#include <QDate>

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
void addFinanceRoutes(RouteTable &t);    // /transactions..., /reports/income-expense
void addSalaryRoutes(RouteTable &t);     // /salaries...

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

// The ledger (finance.cpp), shared with the financial summary and the demo data.
// The "from" and "to" dates of a query ("yyyy-MM-dd"; empty when absent). A malformed date, or
// an absent one when `required`, is refused with 422 under its key.
struct DateRange {
    QString from, to;
};
DateRange requireDateRange(Ctx &c, bool required);
// The ledger's live lines of a period summed in qəpik, per type and category.
struct LedgerTotals {
    struct Row {
        QString type;
        QVariant category;  // null for lines without one
        qint64 total = 0;
        qint64 count = 0;
    };
    qint64 income = 0, expense = 0;
    QList<Row> breakdown;  // by type (income first), then the larger total first
};
LedgerTotals ledgerTotals(SqliteDb &db, const DateRange &range);

// Salaries (salaries.cpp), shared with the salary slip and the demo data. Money is whole qəpik.
// A teacher's pay for a month, from the lessons held: every date of the month (up to `today`)
// on which an active lesson time of one of his live groups falls (its weekday, within its valid
// dates) and for which the group's attendance sheet exists (one mark of that group on that day);
// a lesson time without a sheet did not take place. The hourly part is the minutes held times the
// hourly rate; the monthly part the monthly salary; "hourly" pays the first, "monthly" the second,
// "mixed" both.
struct SalaryComputation {
    QString salaryType;
    int lessons = 0;
    qint64 minutes = 0;
    qint64 hourlyRate = 0;   // qəpik per hour
    qint64 hourlyPart = 0;
    qint64 monthlyPart = 0;
    qint64 base() const { return hourlyPart + monthlyPart; }
};
SalaryComputation computeSalary(SqliteDb &db, const QVariantMap &teacher, int year, int month, const QDate &today);
// Writes (or computes again, for a draft) the teacher's salary record of a month, keeping a
// draft's bonus, deduction and note; answers its row, or empty when the store fails. The caller
// has made sure the record is no approved or paid one.
QVariantMap storeComputedSalary(SqliteDb &db, const QVariantMap &teacher, int year, int month,
                                const SalaryComputation &pay, qint64 now);
// Marks the salary row paid by `userId` at `now` and writes its ledger expense line on `day`;
// false when the store fails.
bool markSalaryPaid(SqliteDb &db, const QVariantMap &salary, qint64 userId, qint64 now, const QDate &day);
// "Kamran Əlizadə".
QString teacherName(const QVariantMap &teacher);
// "Saatlıq", "Aylıq", "Qarışıq".
QString salaryTypeLabel(const QString &type);
// "Layihə", "Təsdiqlənib", "Ödənilib".
QString salaryStatusLabel(const QString &status);

}  // namespace dersova::devserver
