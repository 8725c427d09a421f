#pragma once
// The signed-in person and their role.
#include <QDateTime>
#include <QString>
#include <optional>

namespace dersova {

enum class UserRole { admin, teacher, student, parent };

// Wire value ("admin", ...); any other text gives student.
QString userRoleWire(UserRole role);
UserRole userRoleFromString(const QString &wire);
// Label under the user's name in the sidebar ("Müdriyyət", ...).
QString userRoleLabel(UserRole role);

struct User {
    std::optional<qint64> id;
    QString uuid;
    std::optional<QString> email;
    std::optional<QString> phone;
    QString fullName;
    UserRole role = UserRole::student;
    std::optional<QString> avatarPath;
    bool isActive = true;
    std::optional<QDateTime> lastLoginAt;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;

    // Equality over id, uuid, email, phone, fullName, role, avatarPath, isActive, lastLoginAt.
    bool operator==(const User &o) const
    {
        return id == o.id && uuid == o.uuid && email == o.email && phone == o.phone && fullName == o.fullName
            && role == o.role && avatarPath == o.avatarPath && isActive == o.isActive && lastLoginAt == o.lastLoginAt;
    }
};

} // namespace dersova
