#pragma once
// A teacher of the centre with salary terms, subjects and CV; the teacher's status and salary
// type; the query and page of the teachers list.
#include "core/lists/list_page.h"
#include "core/lists/status_query.h"
#include "domain/entities/gender.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace dersova {

enum class TeacherStatus { active, left };

QList<TeacherStatus> allTeacherStatuses();
QString teacherStatusValue(TeacherStatus status);  // "active", "left"
QString teacherStatusLabel(TeacherStatus status);  // "Aktiv", "İşdən çıxıb"
// The status whose wire text equals the text; active for any other text.
TeacherStatus teacherStatusFromString(const QString &text);

// How a teacher is paid (the salary records use it too).
enum class SalaryType { hourly, monthly, mixed };

QList<SalaryType> allSalaryTypes();
QString salaryTypeValue(SalaryType type);  // "hourly", "monthly", "mixed"
QString salaryTypeLabel(SalaryType type);  // "Saatlıq", "Aylıq", "Qarışıq"
// The type whose wire text equals the text; hourly for any other text.
SalaryType salaryTypeFromString(const QString &text);
// Whether the type is paid by the hour (hourly, mixed) / by the month (monthly, mixed).
bool paidHourly(SalaryType type);
bool paidMonthly(SalaryType type);

struct Teacher {
    std::optional<qint64> id;
    QString uuid;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;
    std::optional<QDateTime> deletedAt;
    std::optional<qint64> userId;  // the teacher's sign-in account; none: cannot sign in
    QString firstName;
    QString lastName;
    std::optional<QString> fatherName;
    std::optional<QDate> birthDate;
    std::optional<Gender> gender;
    std::optional<QString> phone;
    std::optional<QString> email;
    std::optional<QString> address;
    std::optional<QString> photoPath;  // set by the photo upload only
    std::optional<QDate> hireDate;
    TeacherStatus status = TeacherStatus::active;
    std::optional<QDate> leaveDate;  // never edited here; kept as received
    SalaryType salaryType = SalaryType::hourly;
    double hourlyRate = 0.0;     // AZN per hour
    double monthlySalary = 0.0;  // AZN per month
    std::optional<QString> bankCard;
    std::optional<QString> idCardNumber;
    std::optional<QString> cvPath;  // set by the CV upload and removal only
    std::optional<QString> whatsappPhone;
    // The messaging key typed in the form: sent when set, never received.
    std::optional<QString> callmebotApikey;
    bool hasCallmebotApikey = false;  // whether the server holds a messaging key
    std::optional<double> rating;
    QList<qint64> subjectIds;

    // First and last name joined by a blank, trimmed.
    QString fullName() const;

    // Equality over the record's own values: time stamps, the messaging key and the has-key flag
    // do not count.
    bool operator==(const Teacher &o) const;
};

// Search, status filter and page of the teachers list (newest first, 50 a page).
using TeachersQuery = StatusQuery<TeacherStatus>;

// One page of the teachers list: items, total, currentPage, lastPage.
using TeachersPage = ListPage<Teacher>;

} // namespace dersova
