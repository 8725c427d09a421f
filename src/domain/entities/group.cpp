/*
 * Converts group statuses to wire text and label and reads wire text back by searching the status
 * list. Active is the fallback in every direction, so an unrecognised status cannot be told apart
 * from a real active one after reading.
 */
#include "domain/entities/group.h"

namespace dersova {

QList<GroupStatus> allGroupStatuses() { return {GroupStatus::active, GroupStatus::completed, GroupStatus::paused}; }

QString groupStatusValue(GroupStatus status)
{
    switch (status) {
    case GroupStatus::active: return QStringLiteral("active");
    case GroupStatus::completed: return QStringLiteral("completed");
    case GroupStatus::paused: return QStringLiteral("paused");
    }
    return QStringLiteral("active");
}

QString groupStatusLabel(GroupStatus status)
{
    switch (status) {
    case GroupStatus::active: return QStringLiteral("Aktiv");
    case GroupStatus::completed: return QStringLiteral("Tamamlanıb");
    case GroupStatus::paused: return QStringLiteral("Dayandırılıb");
    }
    return QStringLiteral("Aktiv");
}

GroupStatus groupStatusFromString(const QString &text)
{
    // A new status must be added to this list as well as to both switches, or its wire text reads
    // as active.
    for (GroupStatus s : allGroupStatuses()) {
        if (groupStatusValue(s) == text)
            return s;
    }
    return GroupStatus::active;
}

} // namespace dersova
