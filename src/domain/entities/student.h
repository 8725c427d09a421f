#pragma once
// A student of the centre, its status and gender, and the query and page of the students list.
#include "core/lists/list_page.h"
#include "core/lists/status_query.h"
#include "domain/entities/gender.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace dersova {

enum class StudentStatus { active, frozen, graduated, left };

// Every status in display order.
QList<StudentStatus> allStudentStatuses();
// Wire text ("active", ...).
QString studentStatusValue(StudentStatus status);
// Display text ("Aktiv", "Dondurulmuş", "Məzun", "Ayrılıb").
QString studentStatusLabel(StudentStatus status);
// The status whose wire text equals the text; active for any other text.
StudentStatus studentStatusFromString(const QString &text);

struct Student {
    std::optional<qint64> id;
    QString uuid;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;
    std::optional<QDateTime> deletedAt;
    std::optional<qint64> userId;  // the student's sign-in account
    QString firstName;
    QString lastName;
    std::optional<QString> fatherName;
    std::optional<QDate> birthDate;
    std::optional<Gender> gender;
    std::optional<QString> phone;
    std::optional<QString> email;
    std::optional<QString> address;
    std::optional<QString> photoPath;
    std::optional<QString> parentName;
    std::optional<QString> parentPhone;
    std::optional<QString> parentRelation;
    std::optional<QString> schoolName;
    std::optional<QString> schoolGrade;
    StudentStatus status = StudentStatus::active;
    std::optional<QDate> registrationDate;
    std::optional<QDate> leaveDate;
    std::optional<QString> leaveReason;
    std::optional<QString> idCardNumber;
    double discountPercent = 0.0;
    std::optional<QString> discountReason;
    std::optional<QString> whatsappPhone;
    // The messaging key typed in the form: sent when set, never received or stored.
    std::optional<QString> callmebotApikey;
    bool hasCallmebotApikey = false;  // whether the server holds a messaging key
    bool notifyParent = true;

    // First and last name joined by a blank, trimmed.
    QString fullName() const;

    // Equality over the record's own values: time stamps, the messaging key and the
    // has-key flag do not count.
    bool operator==(const Student &o) const;
};

// Search, status filter and page of the students list (newest first, 50 a page).
using StudentsQuery = StatusQuery<StudentStatus>;

// One page of the students list: items, total, currentPage, lastPage.
using StudentsPage = ListPage<Student>;

} // namespace dersova
