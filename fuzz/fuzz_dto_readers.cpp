// Feeds arbitrary bytes, read as a server answer, to every record reader of the program: the
// envelope readers, the records declared through RecordSpec (students, subjects, rooms, settings,
// teachers, groups, lesson times, exams, payments, ledger lines, salaries) and the list rows made
// from them, the payments, ledger and salaries pages, a student's payment status, the invoice run's
// count, the ledger report, the salary calculations, the attendance sheet, the grade rows,
// the user, the branding and the update readers. Every reader gets every object of
// the answer. Readers may refuse an answer (by throwing); they must not crash, and what the program
// sends of a record it accepted reads back the same (through its JSON and its columns, and through
// the bulk bodies made from a sheet or grade rows, a new payment's, a new ledger line's and a
// salary edit's body).
#include "fuzz_check.h"

#include "core/errors/failures.h"
#include "core/utils/wire.h"
#include "data/remote/dto/branding_dto.h"
#include "data/remote/dto/attendance_dto.h"
#include "data/remote/dto/catalog_dto.h"
#include "data/remote/dto/exam_dto.h"
#include "data/remote/dto/group_dto.h"
#include "data/remote/dto/payment_dto.h"
#include "data/remote/dto/salary_dto.h"
#include "data/remote/dto/schedule_dto.h"
#include "data/remote/dto/setting_dto.h"
#include "data/remote/dto/student_dto.h"
#include "data/remote/dto/teacher_dto.h"
#include "data/remote/dto/transaction_dto.h"
#include "data/remote/dto/user_dto.h"
#include "features/update/app_update_info.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <cstdint>
#include <exception>

using namespace dersova;
using dersova::fuzz::check;

namespace {

template<typename T>
void readRecord(const RecordSpec<T> &decl, const QJsonObject &object)
{
    T record;
    try {
        record = decl.fromJson(object);
    } catch (const Failure &) {
        return;  // a refused answer
    }
    // What the program sends of a record reads back as the same record.
    for (const Absent absent : {Absent::omit, Absent::sendNull}) {
        const QJsonObject sent = decl.toJson(record, absent);
        check(decl.toJson(decl.fromJson(sent), absent) == sent);
    }
    decl.fromColumns(decl.toColumns(record));
}

// Runs a reader; a refusal (a Failure) ends it quietly.
template<typename F>
void refusable(F read)
{
    try {
        read();
    } catch (const Failure &) {
    }
}

void readTeacher(const QJsonObject &object)
{
    readRecord(TeacherDto::record(), object);
    refusable([&] {
        const Teacher teacher = TeacherDto::fromJson(object);
        // The subjects go as "subject_ids" and come back as "subjects" objects.
        QJsonArray subjects;
        for (const QJsonValue &id : TeacherDto::toJson(teacher).value(QStringLiteral("subject_ids")).toArray())
            subjects.append(QJsonObject{{QStringLiteral("id"), id}});
        check(TeacherDto::fromJson(QJsonObject{{QStringLiteral("subjects"), subjects}}).subjectIds == teacher.subjectIds);
    });
}

void readExam(const QJsonObject &object)
{
    readRecord(ExamDto::record(), object);
    refusable([&] {
        const Exam exam = ExamDto::fromJson(object);
        for (const bool creating : {true, false}) {
            const QJsonObject sent = ExamDto::toJson(exam, creating);
            check(ExamDto::toJson(ExamDto::fromJson(sent), creating) == sent);
        }
    });
}

void readGradeRow(const QJsonObject &object)
{
    refusable([&] {
        const GradeRow row = GradeRowDto::fromJson(object);
        const GradeEntry entry{row.studentId, row.score, row.feedback};
        const QJsonObject body = GradeRowDto::bulkBody(QStringLiteral("u"), {entry});
        const QJsonArray lines = body.value(QStringLiteral("grades")).toArray();
        check(lines.size() == 1);
        // A saved line reads back as the row's grade; an empty feedback is not sent.
        const GradeRow again = GradeRowDto::fromJson(lines.first().toObject());
        check(again.studentId == row.studentId);
        check(again.score == row.score || (row.score && std::isnan(*row.score)));
        const QString feedback = row.feedback.value_or(QString()).trimmed();
        check(again.feedback == (feedback.isEmpty() ? std::nullopt : std::optional<QString>(feedback)));
    });
}

void readAttendanceSheet(const QJsonObject &object)
{
    refusable([&] {
        const AttendanceSheet sheet = AttendanceSheetDto::fromJson(object);
        QList<AttendanceEntry> entries;
        for (const AttendanceRow &row : sheet.students)
            if (row.status)
                entries.append(AttendanceEntry{row.student.id.value_or(0), *row.status, row.note});
        // The save of the marked rows names the same group, day, students and marks.
        const QJsonObject body = AttendanceSheetDto::bulkBody(sheet.date, entries, sheet.groupId);
        check(wire::integer(body, QStringLiteral("group_id")) == sheet.groupId);
        check(wire::date(body, QStringLiteral("date")) == sheet.date);
        const QJsonArray lines = body.value(QStringLiteral("entries")).toArray();
        check(lines.size() == entries.size());
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QJsonObject line = lines.at(i).toObject();
            check(wire::integer(line, QStringLiteral("student_id")) == entries.at(i).studentId);
            check(attendanceStatusFromString(wire::text(line, QStringLiteral("status")).value_or(QString()))
                  == entries.at(i).status);
        }
    });
}

NewPayment newPaymentOf(const Payment &p)
{
    return NewPayment{p.uuid,     p.studentId, p.groupId, p.periodYear, p.periodMonth,
                      p.amount,   p.discount,  p.method,  p.paidAt.value_or(QDateTime()), p.note};
}

void readPayment(const QJsonObject &object)
{
    readRecord(PaymentDto::record(), object);
    refusable([&] { PaymentDto::listItemFromJson(object); });
    refusable([&] { StudentPaymentStatusDto::listFromJson(object); });
    refusable([&] {
        const Payment payment = PaymentDto::fromJson(object);
        // A new payment's body reads back as the same payment and is sent again unchanged (amounts
        // in whole qəpik, the time as local text), within the amounts a desk can take.
        if (std::fabs(payment.amount) > 1e9 || std::fabs(payment.discount) > 1e9)
            return;
        const QJsonObject body = PaymentDto::createBody(newPaymentOf(payment));
        const Payment back = PaymentDto::fromJson(body);
        check(back.uuid == payment.uuid && back.studentId == payment.studentId && back.groupId == payment.groupId);
        check(back.periodYear == payment.periodYear && back.periodMonth == payment.periodMonth);
        check(back.method == payment.method);
        check(back.amount == std::round(payment.amount * 100.0) / 100.0);
        check(back.discount == std::round(payment.discount * 100.0) / 100.0);
        const QString note = payment.note.value_or(QString()).trimmed();
        check(back.note == (note.isEmpty() ? std::nullopt : std::optional<QString>(note)));
        const int year = payment.paidAt ? payment.paidAt->toLocalTime().date().year() : 0;
        if (!payment.paidAt || (year >= 1 && year <= 9999))
            check(PaymentDto::createBody(newPaymentOf(back)) == body);
    });
}

void readTransaction(const QJsonObject &object)
{
    readRecord(TransactionDto::record(), object);
    TransactionDto::reportFromJson(object);
    refusable([&] {
        const FinanceTransaction line = TransactionDto::fromJson(object);
        if (line.type == TransactionType::unknown || std::fabs(line.amount) > 1e9)
            return;  // the form sends income or expense, within the amounts a desk can take
        const QDate day = line.transactionDate ? line.transactionDate->date() : QDate();
        const NewTransaction sent{line.uuid, line.type, line.category.value_or(QString()), line.description, day, line.amount};
        // A new line's body reads back as the same line (amount in whole qəpik, description trimmed).
        const QJsonObject body = TransactionDto::createBody(sent);
        const FinanceTransaction back = TransactionDto::fromJson(body);
        check(back.uuid == line.uuid && back.type == line.type && back.category == line.category.value_or(QString()));
        check(back.amount == std::round(line.amount * 100.0) / 100.0);
        const QString description = line.description.value_or(QString()).trimmed();
        check(back.description == (description.isEmpty() ? std::nullopt : std::optional<QString>(description)));
        check(!back.isAutomatic);
        if (day.isValid() && day.year() >= 1 && day.year() <= 9999)
            check(back.transactionDate && back.transactionDate->date() == day);
    });
}

void readSalary(const QJsonObject &object)
{
    readRecord(SalaryDto::record(), object);
    refusable([&] { SalaryDto::listItemFromJson(object); });
    SalaryDto::calculationFromJson(object);
    refusable([&] {
        const Salary salary = SalaryDto::fromJson(object);
        if (std::fabs(salary.bonus) > 1e9 || std::fabs(salary.deduction) > 1e9)
            return;
        // An edit's body reads back as the salary's bonus, deduction and trimmed note.
        const SalaryUpdate change{salary.uuid, salary.note.value_or(QString()), salary.status, salary.bonus, salary.deduction};
        const Salary back = SalaryDto::fromJson(SalaryDto::updateBody(change));
        check(back.bonus == std::round(salary.bonus * 100.0) / 100.0);
        check(back.deduction == std::round(salary.deduction * 100.0) / 100.0);
        check(back.note.value_or(QString()) == salary.note.value_or(QString()).trimmed());
        check(back.status == salary.status);
    });
}

void readObject(const QJsonObject &object)
{
    readPayment(object);
    readTransaction(object);
    readSalary(object);
    readRecord(StudentDto::record(), object);
    readRecord(SubjectDto::record(), object);
    readRecord(RoomDto::record(), object);
    readRecord(SettingDto::record(), object);
    readRecord(GroupDto::record(), object);
    readRecord(ScheduleDto::record(), object);
    readTeacher(object);
    readExam(object);
    readGradeRow(object);
    readAttendanceSheet(object);
    refusable([&] { GroupDto::listItemFromJson(object); });
    refusable([&] { ScheduleDto::listItemFromJson(object); });
    const QString running = QStringLiteral("1.0.0");
    check(AppUpdateInfo::fromJson(object, running).currentVersion == running);
    try {
        UserDto::fromJson(object);
    } catch (const UserDtoError &) {
    }
}

// The records an answer nests one level down: an exam's grade sheet ("exam", "students" rows),
// an attendance sheet's rows, a teacher's subjects.
void readMembers(const QJsonObject &object)
{
    for (const QJsonValue &member : object) {
        if (member.isObject())
            readObject(member.toObject());
        for (const QJsonValue &item : member.toArray())
            if (item.isObject())
                readObject(item.toObject());
    }
}

void readBody(const QJsonValue &body)
{
    BrandingDto::fromResponseBody(body);
    try {
        if (const std::optional<QJsonObject> data = wire::dataObject(body, true)) {
            readObject(*data);
            readMembers(*data);
        }
    } catch (const Failure &) {
    }
    try {
        for (const QJsonObject &item : wire::dataList(body))
            readObject(item);
    } catch (const Failure &) {
    }
    try {
        const ListPage<QJsonObject> page = wire::page(body);
        check(page.items.size() <= 1000000);
    } catch (const Failure &) {
    }
    refusable([&] {
        const PaymentsPage payments = PaymentDto::pageFromJson(body);
        check(std::isfinite(payments.sum));
    });
    refusable([&] { PaymentDto::invoiceCount(body); });
    refusable([&] {
        const QList<FinanceTransaction> lines = TransactionDto::pageFromJson(body).lines;
        check(lines.size() <= 1000000);
    });
    refusable([&] {
        const SalariesPage salaries = SalaryDto::pageFromJson(body);
        check(std::isfinite(salaries.sum) && std::isfinite(salaries.sumPaid));
    });
    refusable([&] { SalaryDto::calculatedFromJson(body); });
    refusable([&] { SalaryDto::calculatedCount(body); });
    if (body.isObject())
        readObject(body.toObject());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    if (doc.isObject())
        readBody(doc.object());
    else if (doc.isArray())
        readBody(doc.array());
    return 0;
}
