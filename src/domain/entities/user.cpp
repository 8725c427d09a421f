/*
 * Maps user roles to wire text and back, and to the label shown for them.
 */
#include "domain/entities/user.h"

namespace dersova {

QString userRoleWire(UserRole role)
{
    switch (role) {
    case UserRole::admin: return QStringLiteral("admin");
    case UserRole::teacher: return QStringLiteral("teacher");
    case UserRole::student: return QStringLiteral("student");
    case UserRole::parent: return QStringLiteral("parent");
    }
    return QStringLiteral("student");
}

// Each role is tested by name here, apart from student, which is the fallback. A role added only
// to userRoleWire would therefore be read back as student, as "Admin" is now because case matters.
UserRole userRoleFromString(const QString &wire)
{
    if (wire == QLatin1String("admin"))
        return UserRole::admin;
    if (wire == QLatin1String("teacher"))
        return UserRole::teacher;
    if (wire == QLatin1String("parent"))
        return UserRole::parent;
    return UserRole::student;
}

QString userRoleLabel(UserRole role)
{
    switch (role) {
    case UserRole::admin: return QStringLiteral("Müdriyyət");
    case UserRole::teacher: return QStringLiteral("Müəllim");
    case UserRole::student: return QStringLiteral("Tələbə");
    case UserRole::parent: return QStringLiteral("Valideyn");
    }
    return {};
}

} // namespace dersova
