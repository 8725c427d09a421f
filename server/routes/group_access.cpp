// Who may work with a group's attendance, exams and grades, and the group's members. Every query
// that reads the groups, their members or the teacher link stands in this file.

#include "routes.h"

namespace dersova::devserver {

namespace {

// Decides which groups a caller may work with, and reads a group's members and display names.
// requireWorkableGroup loads the live group by numeric id and lets through an administrator, or a
// teacher whose own teacher id equals the group's teacher_id. An id of 0 from ownTeacherId matches
// nothing. groupMembers and groupSummaryJson check no rights themselves, so a caller has to pass
// the guard first.
bool teaches(Ctx &c, const QVariantMap &group)
{
    const qint64 teacherId = ownTeacherId(c);
    return teacherId != 0 && group.value(QStringLiteral("teacher_id")).toLongLong() == teacherId;
}

}  // namespace

QVariantMap requireWorkableGroup(Ctx &c, qint64 groupId)
{
    const QVariantMap group = c.db.one(QStringLiteral("SELECT * FROM groups WHERE id = ? AND deleted_at IS NULL"), {groupId});
    // An unknown or removed group is answered 404 before the role is looked at.
    if (group.isEmpty())
        refuse(message(404, QStringLiteral("Qrup tapılmadı")));
    if (c.user.role == QLatin1String("admin"))
        return group;
    if (c.user.role == QLatin1String("teacher") && teaches(c, group))
        return group;
    // No return follows, so this relies on refuse not coming back.
    refuse(forbiddenRecord());
}

QList<QVariantMap> groupMembers(Ctx &c, qint64 groupId)
{
    // The id at the end keeps namesakes in a fixed order.
    return c.db.query(QStringLiteral("SELECT s.* FROM students s JOIN group_students gs ON gs.student_id = s.id "
                                     "WHERE gs.group_id = ? AND s.deleted_at IS NULL "
                                     "ORDER BY s.last_name, s.first_name, s.id"),
                      {groupId});
}

QJsonObject groupSummaryJson(Ctx &c, const QVariantMap &group)
{
    // The left joins keep the row when subject or teacher is missing. COALESCE is needed because
    // || with NULL gives NULL.
    const QVariantMap names = c.db.one(
        QStringLiteral("SELECT sub.name AS subject_name, TRIM(COALESCE(t.first_name, '') || ' ' || COALESCE(t.last_name, '')) "
                       "AS teacher_name FROM groups g LEFT JOIN subjects sub ON sub.id = g.subject_id "
                       "LEFT JOIN teachers t ON t.id = g.teacher_id WHERE g.id = ?"),
        {group.value(QStringLiteral("id"))});
    return QJsonObject{{QStringLiteral("id"), group.value(QStringLiteral("id")).toLongLong()},
                       {QStringLiteral("name"), group.value(QStringLiteral("name")).toString()},
                       {QStringLiteral("subject_name"), names.value(QStringLiteral("subject_name")).toString()},
                       {QStringLiteral("teacher_name"), names.value(QStringLiteral("teacher_name")).toString()}};
}

}  // namespace dersova::devserver
