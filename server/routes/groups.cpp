// Groups: a class of students that one teacher teaches in one subject, usually in one room, and
// its members. Administrators change groups and memberships; a teacher reaches the groups he
// teaches (their members included), a student the groups he is in, a parent his children's.
// A group's teacher and room must be active when chosen; a group keeps its own teacher who has
// since left, or its own room made inactive, so that it can be saved unchanged.

#include "routes.h"

#include "validation.h"

namespace dersova::devserver {

namespace {

// Serves group records and their memberships. List, read, create, update and remove go through the
// shared crud handlers, which groupsResource supplies with callbacks: readGroup turns a body into
// column values, groupJson builds the answer, and scopeGroups sets the limit of each role.
// canReadGroup applies that same limit to one record, so the role rule stands in one place. The
// member routes have their own handlers, which look up the group first and move its updated_at
// after a change.
const QString kTable = QStringLiteral("groups");
const QString kNotFound = QStringLiteral("Qrup tapılmadı.");
// Used both for the status in a body and for the status filter of the list, so a value added here
// is accepted by both.
const QStringList kStatuses = {QStringLiteral("active"), QStringLiteral("completed"), QStringLiteral("paused")};

// The columns that groupJson copies straight from the row; the nested subject, teacher and room
// and the member count are added there by hand.
const Fields kGroupFields = {
    {"name", Kind::text},        {"subject_id", Kind::integer}, {"teacher_id", Kind::integer},
    {"room_id", Kind::integer},  {"level", Kind::text},         {"max_capacity", Kind::integer},
    {"start_date", Kind::text},  {"end_date", Kind::text},      {"monthly_fee", Kind::number},
    {"status", Kind::text},      {"description", Kind::text},
};

qint64 idOf(const QVariantMap &row) { return row.value(QStringLiteral("id")).toLongLong(); }

// The live record of `table` with that id, or empty.
QVariantMap liveById(Ctx &c, const QString &table, const QVariant &id)
{
    // A null reference yields an empty row without a query; nestedName and orNull then turn that
    // into a JSON null.
    if (id.isNull())
        return {};
    // A placeholder can bind a value but not a table name, so the name is put into the text. The
    // callers here pass fixed names; one taken from a request must not reach this.
    return c.db.one(QStringLiteral("SELECT * FROM %1 WHERE id = ? AND deleted_at IS NULL").arg(table), {id});
}

qint64 memberCount(Ctx &c, qint64 groupId)
{
    // The join leaves out removed students whose membership row is still there, so they take up no
    // place when addMember compares this count with the capacity.
    return c.db.one(QStringLiteral("SELECT COUNT(*) AS n FROM group_students gs JOIN students s ON s.id = gs.student_id "
                                   "WHERE gs.group_id = ? AND s.deleted_at IS NULL"),
                    {groupId})
        .value(QStringLiteral("n"))
        .toLongLong();
}

// A reference in the body: a whole number naming a live record of `table`; `active` (optional)
// tells whether that record may be chosen now, unless it is the one the group already has.
QVariant readReference(Ctx &c, BodyReader &in, const QString &key, const QString &table, bool required,
                       const QVariant &current, const QString &missing, const QString &notFound,
                       const std::function<bool(const QVariantMap &)> &active, const QString &inactive)
{
    const QJsonValue v = in.value(key);
    // An absent key and an explicit null mean the same: no reference. That is a failure only for a
    // required one; otherwise the null becomes the field's value.
    if (v.isUndefined() || v.isNull()) {
        if (required)
            in.fail(key, missing);
        return QVariant();
    }
    // The fallback 0 lies below the minimum of 1, so it can't be mistaken for a given id.
    const qint64 id = in.integer(key, 1, 9'000'000'000'000'000LL, 0, notFound);
    if (id == 0)
        return QVariant();
    const QVariantMap row = liveById(c, table, id);
    if (row.isEmpty()) {
        in.fail(key, notFound);
        return QVariant();
    }
    // Suppose the group has teacher 7, who has left: sending 7 again passes, while sending 8, who
    // has left too, fails. Without a current value toLongLong gives 0, which equals no id accepted
    // above, so a new group gets no exception.
    if (active && !active(row) && current.toLongLong() != id)
        in.fail(key, inactive);
    // The id comes back even when the test above failed. The rejection lies in the failure
    // recorded in the reader, not in the return value.
    return id;
}

// Reads on after a failed field, so that several wrong fields can be reported together. The values
// may be used only once the reader's failures have been checked.
QVariantMap readGroup(Ctx &c, BodyReader &in, const QVariantMap &current)
{
    QVariantMap v;
    v[QStringLiteral("name")] = in.requiredText(QStringLiteral("name"), 100, QStringLiteral("Qrup adı mütləqdir."));
    // The empty function switches the active test off: a subject needs only to be live.
    v[QStringLiteral("subject_id")] =
        readReference(c, in, QStringLiteral("subject_id"), QStringLiteral("subjects"), true,
                      current.value(QStringLiteral("subject_id")), QStringLiteral("Fənn seçilməlidir."),
                      QStringLiteral("Fənn tapılmadı."), {}, {});
    v[QStringLiteral("teacher_id")] = readReference(
        c, in, QStringLiteral("teacher_id"), QStringLiteral("teachers"), true, current.value(QStringLiteral("teacher_id")),
        QStringLiteral("Müəllim seçilməlidir."), QStringLiteral("Müəllim tapılmadı."),
        [](const QVariantMap &t) { return t.value(QStringLiteral("status")).toString() == QLatin1String("active"); },
        QStringLiteral("Bu müəllim artıq işləmir."));
    // The room is optional, so the text for a missing value is left empty; readReference would use
    // it only for a required reference.
    v[QStringLiteral("room_id")] = readReference(
        c, in, QStringLiteral("room_id"), QStringLiteral("rooms"), false, current.value(QStringLiteral("room_id")), {},
        QStringLiteral("Otaq tapılmadı."), [](const QVariantMap &r) { return r.value(QStringLiteral("is_active")).toBool(); },
        QStringLiteral("Bu otaq aktiv deyil."));
    v[QStringLiteral("level")] = in.text(QStringLiteral("level"), 50);
    v[QStringLiteral("max_capacity")] = in.integer(QStringLiteral("max_capacity"), 1, 200, 15,
                                                   QStringLiteral("Tutum 1 ilə 200 arasında tam ədəd olmalıdır."));
    v[QStringLiteral("start_date")] = in.date(QStringLiteral("start_date"));
    v[QStringLiteral("end_date")] = in.date(QStringLiteral("end_date"));
    const QVariant start = v.value(QStringLiteral("start_date")), end = v.value(QStringLiteral("end_date"));
    // Comparing text gives date order because the dates are kept as yyyy-MM-dd: "2025-09-01" sorts
    // before "2026-01-31". Equal dates pass, and a group with one end open skips the test.
    if (!start.isNull() && !end.isNull() && end.toString() < start.toString())
        in.fail(QStringLiteral("end_date"), QStringLiteral("Bitmə tarixi başlama tarixindən əvvəl ola bilməz."));
    // The fee is kept in manat, unlike payments, which are in qəpik; monthlyDue does the
    // conversion.
    v[QStringLiteral("monthly_fee")] = in.number(QStringLiteral("monthly_fee"), 0.0, 100000.0, 0.0,
                                                 QStringLiteral("Aylıq ödəniş 0 ilə 100000 arasında olmalıdır."));
    v[QStringLiteral("status")] = in.oneOf(QStringLiteral("status"), kStatuses, QStringLiteral("active"),
                                           QStringLiteral("Status yanlışdır."));
    v[QStringLiteral("description")] = in.text(QStringLiteral("description"), 500);
    return v;
}

QJsonObject nestedName(const QVariantMap &row, const QStringList &keys)
{
    // An empty row has to give an empty object, without id 0 and an empty uuid, because orNull
    // recognises a missing record by emptiness.
    if (row.isEmpty())
        return {};
    QJsonObject o{{QStringLiteral("id"), row.value(QStringLiteral("id")).toLongLong()},
                  {QStringLiteral("uuid"), row.value(QStringLiteral("uuid")).toString()}};
    for (const QString &k : keys)
        o.insert(k, textOrNull(row.value(k)));
    return o;
}

QJsonValue orNull(const QJsonObject &o) { return o.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(o); }

// A removed group takes its lesson times with it.
void removeLessons(Ctx &c, const QVariantMap &group)
{
    // One moment serves both columns. Lessons removed earlier are left out by the condition and so
    // keep their own time of removal.
    const qint64 now = nowMs();
    c.db.exec(QStringLiteral("UPDATE schedules SET deleted_at = ?, updated_at = ? WHERE group_id = ? AND deleted_at IS NULL"),
              {now, now, group.value(QStringLiteral("id"))});
}

void filterGroups(Ctx &c, Where &where)
{
    // The role's limit and the caller's status filter go into the same Where, so the list query
    // carries both.
    scopeGroups(c, where);
    narrowByStatus(c, where, kStatuses);
}

bool canReadGroup(Ctx &c, const QVariantMap &group)
{
    // Asks whether the group's id falls under the conditions scopeGroups sets for this caller. A
    // change to those conditions therefore changes single reads as well as the list.
    return scopeAdmits(c, kTable, scopeGroups, group.value(QStringLiteral("id")));
}

RecordResource groupsResource()
{
    RecordResource r;
    r.list.table = kTable;
    // groupJson needs the context because it queries for each row: subject, teacher, room and
    // member count. A long page of groups costs up to four small queries per group.
    r.list.toJsonIn = groupJson;
    r.list.searchColumns = {QStringLiteral("name"), QStringLiteral("level")};
    r.list.sortColumns = {QStringLiteral("created_at"), QStringLiteral("updated_at"), QStringLiteral("name"),
                          QStringLiteral("start_date"), QStringLiteral("monthly_fee")};
    r.list.scope = filterGroups;
    r.notFound = kNotFound;
    r.removed = QStringLiteral("Qrup silindi.");
    r.readBody = readGroup;
    r.canRead = canReadGroup;
    // Runs removeLessons for a removed group; without it, the lesson times would stay live with no
    // live group behind them.
    r.afterRemove = removeLessons;
    return r;
}

HttpResponse listMembers(Ctx &c)
{
    // The route lets in teachers in general; this call narrows them to the groups they teach.
    const QVariantMap group = requireReadableGroup(c, c.arg(0));
    QJsonArray members;
    // Ordered by first name, whereas groupMembers in the other group code orders by last name.
    // Otherwise the two queries choose the same students.
    for (const QVariantMap &s : c.db.query(QStringLiteral("SELECT s.* FROM students s JOIN group_students gs ON gs.student_id = s.id "
                                                          "WHERE gs.group_id = ? AND s.deleted_at IS NULL "
                                                          "ORDER BY s.first_name, s.last_name, s.id"),
                                           {group.value(QStringLiteral("id"))}))
        members.append(studentJson(s));
    return data(200, members);
}

HttpResponse addMember(Ctx &c)
{
    // No readability test is needed on top, since the route admits administrators only.
    const QVariantMap group = requireRecord(c, kTable, c.arg(0), kNotFound);
    BodyReader in(c.body);
    const QJsonValue given = in.value(QStringLiteral("student_id"));
    // A missing student gets its own text here, before in.integer falls back to 0. The check below
    // has to come before that 0 is used in a lookup.
    if (given.isUndefined() || given.isNull())
        in.fail(QStringLiteral("student_id"), QStringLiteral("Tələbə seçilməlidir."));
    const qint64 studentId = in.integer(QStringLiteral("student_id"), 1, 9'000'000'000'000'000LL, 0,
                                        QStringLiteral("Tələbə tapılmadı."));
    in.check();
    const QVariantMap student = liveById(c, QStringLiteral("students"), studentId);
    if (student.isEmpty())
        return invalidField(QStringLiteral("student_id"), QStringLiteral("Tələbə tapılmadı."));
    const QString name = (student.value(QStringLiteral("first_name")).toString() + QLatin1Char(' ')
                          + student.value(QStringLiteral("last_name")).toString()).trimmed();
    if (student.value(QStringLiteral("status")).toString() != QLatin1String("active"))
        return invalidField(QStringLiteral("student_id"), QStringLiteral("%1 aktiv tələbə deyil.").arg(name));
    // Tested before the capacity, so that adding a present member to a full group says he is
    // already in it rather than that the group is full.
    if (!c.db.one(QStringLiteral("SELECT 1 AS x FROM group_students WHERE group_id = ? AND student_id = ?"),
                  {idOf(group), studentId}).isEmpty())
        return invalidField(QStringLiteral("student_id"), QStringLiteral("%1 artıq bu qrupdadır.").arg(name));
    const qint64 capacity = group.value(QStringLiteral("max_capacity")).toLongLong();
    // With a capacity of 15, the fifteenth student is let in at a count of 14 and the next is
    // refused at 15. Using >= also keeps refusing when the capacity has since been lowered below
    // the count.
    if (memberCount(c, idOf(group)) >= capacity)
        return invalidField(QStringLiteral("student_id"),
                            QStringLiteral("Qrup doludur (%1 yer). Tutumu artırın və ya başqa qrup seçin.").arg(capacity));
    const qint64 now = nowMs();
    // joined_at is more than a record of the event: billedMonths takes its month as the earliest
    // one the student can be billed for.
    requireWritten(c.db.exec(QStringLiteral("INSERT INTO group_students(group_id, student_id, joined_at) VALUES(?,?,?)"),
                             {idOf(group), studentId, now}));
    // The membership stands in another table, so the group's own updated_at has to be moved by
    // hand, although its students_count has changed.
    c.db.exec(QStringLiteral("UPDATE groups SET updated_at = ? WHERE id = ?"), {now, idOf(group)});
    return message(201, QStringLiteral("%1 qrupa əlavə edildi.").arg(name));
}

HttpResponse removeMember(Ctx &c)
{
    const QVariantMap group = requireRecord(c, kTable, c.arg(0), kNotFound);
    bool ok = false;
    // The second path part is the student's numeric id, not a uuid. Text that is no number skips
    // the delete and ends in the same 404 as a student who is not in the group.
    const qint64 studentId = c.arg(1).toLongLong(&ok);
    const int removed = ok ? c.db.exec(QStringLiteral("DELETE FROM group_students WHERE group_id = ? AND student_id = ?"),
                                       {idOf(group), studentId})
                           : 0;
    // A failed write has to be handled before the test for 0, which means that no such membership
    // existed. The row is really deleted, so a student added again starts with a new joined_at.
    requireWritten(removed);
    if (removed == 0)
        return message(404, QStringLiteral("Tələbə bu qrupda deyil."));
    c.db.exec(QStringLiteral("UPDATE groups SET updated_at = ? WHERE id = ?"), {nowMs(), idOf(group)});
    return message(200, QStringLiteral("Tələbə qrupdan çıxarıldı."));
}

}  // namespace

QJsonObject groupJson(Ctx &c, const QVariantMap &row)
{
    QJsonObject o = recordJson(row, kGroupFields);
    // Unlike teacher and room below, the subject is looked up among live records only, so a
    // removed subject is answered as null.
    o.insert(QStringLiteral("subject"), orNull(nestedName(liveById(c, QStringLiteral("subjects"), row.value(QStringLiteral("subject_id"))),
                                                          {QStringLiteral("name")})));
    // The group's teacher and room are named even when removed since: the group still has them.
    o.insert(QStringLiteral("teacher"),
             orNull(nestedName(c.db.one(QStringLiteral("SELECT * FROM teachers WHERE id = ?"), {row.value(QStringLiteral("teacher_id"))}),
                               {QStringLiteral("first_name"), QStringLiteral("last_name"), QStringLiteral("status")})));
    // A group without a room skips the query and gets null through the empty row.
    o.insert(QStringLiteral("room"),
             orNull(nestedName(row.value(QStringLiteral("room_id")).isNull()
                                   ? QVariantMap()
                                   : c.db.one(QStringLiteral("SELECT * FROM rooms WHERE id = ?"), {row.value(QStringLiteral("room_id"))}),
                               {QStringLiteral("name")})));
    o.insert(QStringLiteral("students_count"), memberCount(c, idOf(row)));
    return o;
}

void scopeGroups(Ctx &c, Where &where)
{
    const QString &role = c.user.role;
    // An administrator gets no condition at all, so all groups stay in reach.
    if (role == QLatin1String("admin"))
        return;
    // The conditions name columns of groups without a prefix, so they fit a query on that table
    // alone. A role not listed here gets the condition 0, which is false in SQLite, and so sees
    // nothing rather than everything.
    if (role == QLatin1String("teacher")) {
        where.add(QStringLiteral("teacher_id = ?"), {ownTeacherId(c)});
    } else if (role == QLatin1String("student")) {
        where.add(QStringLiteral("id IN (SELECT gs.group_id FROM group_students gs JOIN students s ON s.id = gs.student_id "
                                 "WHERE s.user_id = ? AND s.deleted_at IS NULL)"),
                  {c.user.id});
    } else if (role == QLatin1String("parent")) {
        where.add(QStringLiteral("id IN (SELECT gs.group_id FROM group_students gs JOIN parent_children pc "
                                 "ON pc.student_id = gs.student_id WHERE pc.parent_user_id = ?)"),
                  {c.user.id});
    } else {
        where.add(QStringLiteral("0"));
    }
}

QVariantMap requireReadableGroup(Ctx &c, const QString &uuid)
{
    // An unknown uuid ends here with 404; a group that exists but lies outside the caller's scope
    // gets the forbidden answer below.
    const QVariantMap group = requireRecord(c, kTable, uuid, kNotFound);
    if (!canReadGroup(c, group))
        refuse(forbiddenRecord());
    return group;
}

void addGroupRoutes(RouteTable &t)
{
    const RecordResource groups = groupsResource();
    const Roles anyUser = Roles::signedIn();
    const Roles staff{Role::admin, Role::teacher};
    const Roles admin{Role::admin};
    // The * parts of a path reach a handler as c.arg(0), c.arg(1) in order: for the last route,
    // the group's uuid and then the student's id.
    t.add({
        {Method::Get, "/groups", anyUser, crud::list(groups.list)},
        {Method::Post, "/groups", admin, crud::create(groups)},
        {Method::Get, "/groups/*", anyUser, crud::get(groups)},
        {Method::Put, "/groups/*", admin, crud::update(groups)},
        {Method::Delete, "/groups/*", admin, crud::remove(groups)},
        {Method::Get, "/groups/*/members", staff, listMembers},
        {Method::Post, "/groups/*/members", admin, addMember},
        {Method::Delete, "/groups/*/members/*", admin, removeMember},
    });
}

}  // namespace dersova::devserver
