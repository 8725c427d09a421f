#pragma once
// A group: a class of students that one teacher teaches in one subject, usually in one room,
// between a start and an end date, for a monthly fee. Also its status, the richer row of the
// groups list, and the query and page of that list.
#include "core/lists/list_page.h"
#include "core/lists/status_query.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace dersova {

enum class GroupStatus { active, completed, paused };

// Every status in display order.
QList<GroupStatus> allGroupStatuses();
QString groupStatusValue(GroupStatus status);  // "active", "completed", "paused"
QString groupStatusLabel(GroupStatus status);  // "Aktiv", "Tamamlanıb", "Dayandırılıb"
// The status whose wire text equals the text; active for any other text.
GroupStatus groupStatusFromString(const QString &text);

struct Group {
    std::optional<qint64> id;
    QString uuid;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;
    QString name;
    qint64 subjectId = 0;  // 0: none
    qint64 teacherId = 0;  // 0: none
    std::optional<qint64> roomId;
    std::optional<QString> level;
    int maxCapacity = 15;
    std::optional<QDate> startDate;
    std::optional<QDate> endDate;
    double monthlyFee = 0.0;  // AZN per student and month
    GroupStatus status = GroupStatus::active;
    std::optional<QString> description;

    // Equality over the record's own values (time stamps do not count).
    bool operator==(const Group &o) const
    {
        return id == o.id && uuid == o.uuid && name == o.name && subjectId == o.subjectId && teacherId == o.teacherId
            && roomId == o.roomId && level == o.level && maxCapacity == o.maxCapacity && startDate == o.startDate
            && endDate == o.endDate && monthlyFee == o.monthlyFee && status == o.status && description == o.description;
    }
};

// One row of the server's groups list: the group and the names it refers to.
struct GroupListItem {
    Group group;
    QString subjectName = QStringLiteral("—");
    QString teacherName = QStringLiteral("—");  // first and last name, "—" when there is none
    std::optional<QString> roomName;
    int studentsCount = 0;

    bool operator==(const GroupListItem &) const = default;
};

// Search text, status filter, page 1 and its size (50 by default). The sort members are not sent
// for groups: the server's own order stands.
using GroupsQuery = StatusQuery<GroupStatus>;

using GroupsPage = ListPage<GroupListItem>;

} // namespace dersova
