/*
 * Converts a teacher's status and salary type to and from wire text, names them for display, and
 * gives the teacher's full name and equality. The two-valued status is handled by testing for
 * left, with everything else counting as active. Salary types are read back by searching
 * allSalaryTypes() for a matching salaryTypeValue(), so a new type must appear in both.
 */
#include "domain/entities/teacher.h"

namespace dersova {

QList<TeacherStatus> allTeacherStatuses() { return {TeacherStatus::active, TeacherStatus::left}; }

QString teacherStatusValue(TeacherStatus status)
{
    return status == TeacherStatus::left ? QStringLiteral("left") : QStringLiteral("active");
}

QString teacherStatusLabel(TeacherStatus status)
{
    return status == TeacherStatus::left ? QStringLiteral("İşdən çıxıb") : QStringLiteral("Aktiv");
}

TeacherStatus teacherStatusFromString(const QString &text)
{
    return text == QLatin1String("left") ? TeacherStatus::left : TeacherStatus::active;
}

QList<SalaryType> allSalaryTypes() { return {SalaryType::hourly, SalaryType::monthly, SalaryType::mixed}; }

QString salaryTypeValue(SalaryType type)
{
    switch (type) {
    case SalaryType::hourly: return QStringLiteral("hourly");
    case SalaryType::monthly: return QStringLiteral("monthly");
    case SalaryType::mixed: return QStringLiteral("mixed");
    }
    return QStringLiteral("hourly");
}

QString salaryTypeLabel(SalaryType type)
{
    switch (type) {
    case SalaryType::hourly: return QStringLiteral("Saatlıq");
    case SalaryType::monthly: return QStringLiteral("Aylıq");
    case SalaryType::mixed: return QStringLiteral("Qarışıq");
    }
    return {};
}

// Case matters: "monthly" gives monthly, while "Monthly" or an empty text ends as hourly.
SalaryType salaryTypeFromString(const QString &text)
{
    for (SalaryType t : allSalaryTypes()) {
        if (salaryTypeValue(t) == text)
            return t;
    }
    return SalaryType::hourly;
}

// Defined by exclusion, as is paidMonthly: mixed passes both tests, and so would a type added
// later.
bool paidHourly(SalaryType type) { return type != SalaryType::monthly; }

bool paidMonthly(SalaryType type) { return type != SalaryType::hourly; }

QString Teacher::fullName() const
{
    // With one name empty, trimming removes the leftover joining blank.
    return (firstName + QLatin1Char(' ') + lastName).trimmed();
}

// subjectIds is compared as a list, so the same subjects in another order make two teachers
// unequal. Rates are compared exactly, without a tolerance.
bool Teacher::operator==(const Teacher &o) const
{
    return id == o.id && uuid == o.uuid && userId == o.userId && firstName == o.firstName && lastName == o.lastName
        && fatherName == o.fatherName && birthDate == o.birthDate && gender == o.gender && phone == o.phone
        && email == o.email && address == o.address && photoPath == o.photoPath && hireDate == o.hireDate
        && status == o.status && leaveDate == o.leaveDate && salaryType == o.salaryType
        && hourlyRate == o.hourlyRate && monthlySalary == o.monthlySalary && bankCard == o.bankCard
        && idCardNumber == o.idCardNumber && cvPath == o.cvPath && whatsappPhone == o.whatsappPhone
        && rating == o.rating && subjectIds == o.subjectIds;
}

} // namespace dersova
