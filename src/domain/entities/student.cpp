/*
 * Converts a student's status to and from its wire text, names it for display, and gives the
 * student's full name and equality. Reading a status goes through allStudentStatuses() and
 * studentStatusValue(), so the wire texts are written down in one place only. A new status has to
 * be added to both, or its text will be read back as active.
 */
#include "domain/entities/student.h"

namespace dersova {

QList<StudentStatus> allStudentStatuses()
{
    return {StudentStatus::active, StudentStatus::frozen, StudentStatus::graduated, StudentStatus::left};
}

QString studentStatusValue(StudentStatus status)
{
    switch (status) {
    case StudentStatus::active: return QStringLiteral("active");
    case StudentStatus::frozen: return QStringLiteral("frozen");
    case StudentStatus::graduated: return QStringLiteral("graduated");
    case StudentStatus::left: return QStringLiteral("left");
    }
    return QStringLiteral("active");
}

QString studentStatusLabel(StudentStatus status)
{
    switch (status) {
    case StudentStatus::active: return QStringLiteral("Aktiv");
    case StudentStatus::frozen: return QStringLiteral("Dondurulmuş");
    case StudentStatus::graduated: return QStringLiteral("Məzun");
    case StudentStatus::left: return QStringLiteral("Ayrılıb");
    }
    return {};
}

// The match is exact and case-sensitive: "frozen" gives frozen, but "Frozen" falls through to
// active.
StudentStatus studentStatusFromString(const QString &text)
{
    for (StudentStatus s : allStudentStatuses()) {
        if (studentStatusValue(s) == text)
            return s;
    }
    return StudentStatus::active;
}

QString Student::fullName() const
{
    // Trimming drops the joining blank when one name is empty, so "Aysel" with no last name gives
    // "Aysel".
    return (firstName + QLatin1Char(' ') + lastName).trimmed();
}

// The fields are listed by hand, so a new one is ignored by comparisons until it is added here.
bool Student::operator==(const Student &o) const
{
    return id == o.id && uuid == o.uuid && userId == o.userId && firstName == o.firstName
        && lastName == o.lastName && fatherName == o.fatherName && birthDate == o.birthDate
        && gender == o.gender && phone == o.phone && email == o.email && address == o.address
        && photoPath == o.photoPath && parentName == o.parentName && parentPhone == o.parentPhone
        && parentRelation == o.parentRelation && schoolName == o.schoolName && schoolGrade == o.schoolGrade
        && status == o.status && registrationDate == o.registrationDate && leaveDate == o.leaveDate
        && leaveReason == o.leaveReason && idCardNumber == o.idCardNumber
        && discountPercent == o.discountPercent && discountReason == o.discountReason
        && whatsappPhone == o.whatsappPhone && notifyParent == o.notifyParent;
}

} // namespace dersova
