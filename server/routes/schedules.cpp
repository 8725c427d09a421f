// The weekly timetable: lesson times of groups (weekday 1 = Monday ... 7 = Sunday, "HH:MM" start
// and end, optionally a room). Administrators change it; everyone signed in reads the lessons of
// the groups he may see (scopeGroups). An active lesson may not overlap another active lesson of
// the same group, of the group's teacher or in the same room on the same day (within overlapping
// validity periods): the refusal is a 422 saying which lesson is in the way.

#include "routes.h"

#include "validation.h"

#include <QRegularExpression>

namespace dersova::devserver {

namespace {

// Both the list and the single-record check in canReadSchedule use this table name, so they look
// at the same rows.
const QString kTable = QStringLiteral("schedules");
// Ordered so that day_of_week minus one is the index. The names appear in the texts of
// refuseClashes, so a changed order would name the wrong day there.
const QStringList kDays = {QStringLiteral("Bazar ertəsi"), QStringLiteral("Çərşənbə axşamı"), QStringLiteral("Çərşənbə"),
                           QStringLiteral("Cümə axşamı"), QStringLiteral("Cümə"), QStringLiteral("Şənbə"),
                           QStringLiteral("Bazar")};

// The columns recordJson copies into a lesson's JSON. group_id and room_id go out as plain ids
// here; scheduleJson adds the nested "group" and "room" objects beside them.
const Fields kScheduleFields = {
    {"group_id", Kind::integer},   {"room_id", Kind::integer},   {"day_of_week", Kind::integer},
    {"start_time", Kind::text},    {"end_time", Kind::text},     {"valid_from", Kind::text},
    {"valid_until", Kind::text},   {"is_active", Kind::boolean},
};

// "H:MM" or "HH:MM" (seconds allowed and dropped) as "HH:MM"; empty when it is not a time.
QString clockTime(const QString &text)
{
    // One or two hour digits up to 23, but two minute digits are required: "9:05" and "23:59"
    // match, "24:00" and "9:5" do not.
    static const QRegularExpression re(QStringLiteral("^([01]?[0-9]|2[0-3]):([0-5][0-9])(:[0-5][0-9])?$"));
    const QRegularExpressionMatch m = re.match(text.trimmed());
    if (!m.hasMatch())
        return {};
    // The hour goes through a number to be padded to two digits, so "9:30" becomes "09:30". This
    // fixed width is what lets readSchedule and the SQL of refuseClashes compare times as plain
    // text; unpadded, "9:30" would sort after "10:00".
    return QStringLiteral("%1:%2").arg(m.captured(1).toInt(), 2, 10, QLatin1Char('0')).arg(m.captured(2));
}

// Tells a missing time from a malformed one: absent, null or blank gives the caller's `missing`
// text, anything else unreadable gives the format text. Both record the failure on `in` and return
// an empty string, which the caller must test before comparing.
QString readTime(BodyReader &in, const QString &key, const QString &missing)
{
    const QJsonValue v = in.value(key);
    if (v.isUndefined() || v.isNull() || (v.isString() && v.toString().trimmed().isEmpty())) {
        in.fail(key, missing);
        return {};
    }
    // A value that is not a JSON string, such as the number 930, is not converted; it ends as an
    // empty time and gets the format message.
    const QString time = v.isString() ? clockTime(v.toString()) : QString();
    if (time.isEmpty())
        in.fail(key, QStringLiteral("Vaxt SS:DD formatında olmalıdır (məs. 09:30)."));
    return time;
}

// Day 1 is index 0 and day 7 is index 6. QList::value gives an empty string for an index outside
// the list, so day 0 yields no name instead of a crash.
QString dayName(const QVariant &day) { return kDays.value(day.toInt() - 1); }

// Refuses an active lesson that overlaps another active lesson of the group, of its teacher or in
// its room. `v` holds the lesson's columns; `selfId` is its own id on an update.
void refuseClashes(Ctx &c, const QVariantMap &v, const QVariant &selfId)
{
    // An inactive lesson takes up no time, so it may be stored over others. Switching it on later
    // is an update that passes through here again with is_active set.
    if (!v.value(QStringLiteral("is_active")).toBool())
        return;
    // Needed for the teacher, who is a column of the group and not of the lesson. For a group
    // without one, the null makes `g.teacher_id = ?` untrue in SQL, so the teacher condition
    // matches nothing.
    const QVariantMap group = c.db.one(QStringLiteral("SELECT * FROM groups WHERE id = ?"), {v.value(QStringLiteral("group_id"))});
    const QString start = v.value(QStringLiteral("start_time")).toString(), end = v.value(QStringLiteral("end_time")).toString();
    // Other live, active lessons of live groups on that day whose times and validity overlap.
    const QString sql = QStringLiteral(
        "SELECT sc.start_time, sc.end_time, sc.group_id, sc.room_id, g.name AS group_name, g.teacher_id, "
        "r.name AS room_name, t.first_name, t.last_name FROM schedules sc "
        "JOIN groups g ON g.id = sc.group_id AND g.deleted_at IS NULL "
        "LEFT JOIN rooms r ON r.id = sc.room_id LEFT JOIN teachers t ON t.id = g.teacher_id "
        "WHERE sc.deleted_at IS NULL AND sc.is_active = 1 AND sc.id IS NOT ? AND sc.day_of_week = ? "
        "AND sc.start_time < ? AND ? < sc.end_time "
        "AND (sc.valid_until IS NULL OR ? IS NULL OR ? <= sc.valid_until) "
        "AND (sc.valid_from IS NULL OR ? IS NULL OR sc.valid_from <= ?) "
        "AND (sc.group_id = ? OR g.teacher_id = ? OR (? IS NOT NULL AND sc.room_id = ?)) "
        "ORDER BY sc.start_time LIMIT 1");
    // A null bound means open-ended on that side. Both ends count as part of the period, so a
    // lesson valid until a given day overlaps one valid from that same day.
    const QVariant from = v.value(QStringLiteral("valid_from")), until = v.value(QStringLiteral("valid_until"));
    // Null for a lesson without a room; the `? IS NOT NULL` test then switches the room condition
    // off.
    const QVariant room = v.value(QStringLiteral("room_id"));
    // Values bind by position, so this order must follow the question marks: end before start, and
    // from, until and room twice. For a new 10:00–11:30 lesson, a stored 09:30–10:30 clashes
    // ("09:30" < "11:30" and "10:00" < "10:30"), while 08:30–10:00 does not, as "10:00" < "10:00"
    // is false. On a create selfId is null, and `IS NOT` still lets rows through where `<>` would
    // reject them.
    const QVariantMap other = c.db.one(sql, {selfId, v.value(QStringLiteral("day_of_week")), end, start, from, from, until,
                                             until, v.value(QStringLiteral("group_id")), group.value(QStringLiteral("teacher_id")),
                                             room, room});
    if (other.isEmpty())
        return;
    const QString day = dayName(v.value(QStringLiteral("day_of_week")));
    // These are the hours of the lesson already stored, not of the one being saved.
    const QString when = other.value(QStringLiteral("start_time")).toString() + QStringLiteral("–")
                         + other.value(QStringLiteral("end_time")).toString();
    const QString otherGroup = other.value(QStringLiteral("group_name")).toString();
    // The query returns just the earliest clash, so one is reported at a time. The group is
    // compared before the teacher because a lesson of the same group shares its teacher too and
    // would otherwise be described as the teacher's clash.
    QString text;
    if (other.value(QStringLiteral("group_id")) == v.value(QStringLiteral("group_id")))
        text = QStringLiteral("Bu qrupun %1 günü %2 dərsi artıq var.").arg(day, when);
    else if (other.value(QStringLiteral("teacher_id")) == group.value(QStringLiteral("teacher_id")))
        text = QStringLiteral("Müəllim %1 %2 günü %3 \"%4\" qrupunda dərsdədir.")
                   .arg((other.value(QStringLiteral("first_name")).toString() + QLatin1Char(' ')
                         + other.value(QStringLiteral("last_name")).toString()).trimmed(),
                        day, when, otherGroup);
    else
        text = QStringLiteral("Otaq %1 %2 günü %3 \"%4\" qrupu ilə məşğuldur.")
                   .arg(other.value(QStringLiteral("room_name")).toString(), day, when, otherGroup);
    // The whole lesson is in the way, not one field: the message alone.
    refuse(invalid({}, text));
}

// Builds the full set of lesson columns from the body. Failures gather on `in` instead of stopping
// at the first, so one answer can name several bad fields. `current` is the stored row on an
// update and supplies the old room and the lesson's own id.
QVariantMap readSchedule(Ctx &c, BodyReader &in, const QVariantMap &current)
{
    QVariantMap v;
    const QJsonValue groupValue = in.value(QStringLiteral("group_id"));
    // Zero stands for "no usable group" and skips the lookup below, so a missing group is not also
    // reported as not found.
    qint64 groupId = 0;
    if (groupValue.isUndefined() || groupValue.isNull())
        in.fail(QStringLiteral("group_id"), QStringLiteral("Qrup seçilməlidir."));
    else
        groupId = in.integer(QStringLiteral("group_id"), 1, 9'000'000'000'000'000LL, 0, QStringLiteral("Qrup tapılmadı."));
    if (groupId && c.db.one(QStringLiteral("SELECT 1 AS x FROM groups WHERE id = ? AND deleted_at IS NULL"), {groupId}).isEmpty())
        in.fail(QStringLiteral("group_id"), QStringLiteral("Qrup tapılmadı."));
    v[QStringLiteral("group_id")] = groupId;

    // Stays a null value, meaning a lesson without a room, unless the body names one.
    QVariant room;
    if (!in.value(QStringLiteral("room_id")).isUndefined() && !in.value(QStringLiteral("room_id")).isNull()) {
        const qint64 roomId = in.integer(QStringLiteral("room_id"), 1, 9'000'000'000'000'000LL, 0, QStringLiteral("Otaq tapılmadı."));
        const QVariantMap row = roomId ? c.db.one(QStringLiteral("SELECT * FROM rooms WHERE id = ? AND deleted_at IS NULL"), {roomId})
                                       : QVariantMap();
        // An inactive room is refused as a new choice, but a lesson already in it can still be
        // saved. With a lesson in room 4 that was later deactivated, sending room 4 passes while
        // moving to an inactive room 5 fails. Without a stored room the comparison is with 0,
        // which no accepted id equals.
        if (roomId && row.isEmpty())
            in.fail(QStringLiteral("room_id"), QStringLiteral("Otaq tapılmadı."));
        else if (roomId && !row.value(QStringLiteral("is_active")).toBool()
                 && current.value(QStringLiteral("room_id")).toLongLong() != roomId)
            in.fail(QStringLiteral("room_id"), QStringLiteral("Bu otaq aktiv deyil."));
        if (roomId)
            room = roomId;
    }
    v[QStringLiteral("room_id")] = room;
    if (in.value(QStringLiteral("day_of_week")).isUndefined() || in.value(QStringLiteral("day_of_week")).isNull())
        in.fail(QStringLiteral("day_of_week"), QStringLiteral("Həftənin günü seçilməlidir."));
    v[QStringLiteral("day_of_week")] = in.integer(QStringLiteral("day_of_week"), 1, 7, 1,
                                                  QStringLiteral("Həftənin günü 1 ilə 7 arasında olmalıdır."));
    const QString start = readTime(in, QStringLiteral("start_time"), QStringLiteral("Başlama saatı mütləqdir."));
    const QString end = readTime(in, QStringLiteral("end_time"), QStringLiteral("Bitmə saatı mütləqdir."));
    // Compares padded text. Equal times are refused, and so is a lesson running past midnight:
    // 22:00 to 00:30 fails because "00:30" sorts before "22:00".
    if (!start.isEmpty() && !end.isEmpty() && end <= start)
        in.fail(QStringLiteral("end_time"), QStringLiteral("Bitmə saatı başlama saatından sonra olmalıdır."));
    v[QStringLiteral("start_time")] = start;
    v[QStringLiteral("end_time")] = end;
    v[QStringLiteral("valid_from")] = in.date(QStringLiteral("valid_from"));
    v[QStringLiteral("valid_until")] = in.date(QStringLiteral("valid_until"));
    // Checked only when both dates are given; the same day for both is accepted as a one-day
    // validity.
    const QVariant from = v.value(QStringLiteral("valid_from")), until = v.value(QStringLiteral("valid_until"));
    if (!from.isNull() && !until.isNull() && until.toString() < from.toString())
        in.fail(QStringLiteral("valid_until"), QStringLiteral("Bitmə tarixi başlama tarixindən əvvəl ola bilməz."));
    v[QStringLiteral("is_active")] = in.boolean(QStringLiteral("is_active"), true);
    // The clash query needs a real group, day and pair of times, so it waits until no field has
    // failed. On a create the id taken from `current` is null.
    if (in.errors().isEmpty())
        refuseClashes(c, v, current.value(QStringLiteral("id")));
    return v;
}

// Needs the database, unlike a plain row conversion: it looks up the group and, if set, the room
// for each lesson. In the unpaged list these queries repeat per row.
QJsonObject scheduleJson(Ctx &c, const QVariantMap &row)
{
    QJsonObject o = recordJson(row, kScheduleFields);
    const QVariantMap group = c.db.one(QStringLiteral("SELECT * FROM groups WHERE id = ?"), {row.value(QStringLiteral("group_id"))});
    if (!group.isEmpty())
        o.insert(QStringLiteral("group"), groupJson(c, group));
    // Looked up without a deleted_at test, so a lesson keeps showing its room after the room is
    // removed.
    const QVariantMap room = row.value(QStringLiteral("room_id")).isNull()
                                 ? QVariantMap()
                                 : c.db.one(QStringLiteral("SELECT * FROM rooms WHERE id = ?"), {row.value(QStringLiteral("room_id"))});
    // "room" is always present, null when there is none, whereas "group" is left out if its row
    // does not exist.
    o.insert(QStringLiteral("room"), room.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(roomJson(room)));
    return o;
}

// The lessons of live groups the user may see, narrowed by "group_id" and "teacher_id".
void filterSchedules(Ctx &c, Where &where)
{
    // The group conditions are collected apart because they name columns of groups and must sit
    // inside the subquery. Their parameters are then appended along with the clause, which keeps
    // values and question marks in step.
    Where groups;
    scopeGroups(c, groups);
    groups.add(QStringLiteral("deleted_at IS NULL"));
    where.clauses << QStringLiteral("group_id IN (SELECT id FROM groups WHERE %1)").arg(groups.sql());
    where.params << groups.params;
    // These come on top of the scope, so asking for a group the user may not see gives no lessons
    // of it.
    for (const char *key : {"group_id", "teacher_id"}) {
        const QString name = QString::fromLatin1(key);
        const QString text = c.query(name);
        if (text.isEmpty())
            continue;
        // Text such as "12x", "0" or "-3" is refused with the field's name instead of being
        // ignored, which would return an unfiltered timetable.
        bool ok = false;
        const qint64 id = text.toLongLong(&ok);
        if (!ok || id < 1)
            refuse(invalidField(name, QStringLiteral("Tam ədəd olmalıdır.")));
        if (name == QLatin1String("group_id"))
            where.add(QStringLiteral("group_id = ?"), {id});
        else
            where.add(QStringLiteral("group_id IN (SELECT id FROM groups WHERE teacher_id = ?)"), {id});
    }
}

// Applies the list's own filter to a single id, so a change to filterSchedules affects both the
// list and single reads.
bool canReadSchedule(Ctx &c, const QVariantMap &row)
{
    return scopeAdmits(c, kTable, filterSchedules, row.value(QStringLiteral("id")));
}

RecordResource schedulesResource()
{
    RecordResource r;
    r.list.table = kTable;
    // The variant that receives the context, since scheduleJson queries the group and room.
    r.list.toJsonIn = scheduleJson;
    // By weekday, then start time (the direction applies to the start time; days always ascend).
    r.list.sortColumns = {QStringLiteral("day_of_week ASC, start_time")};
    // With the weekday fixed ascending in the sort column, this puts the earliest lesson of each
    // day first.
    r.list.descendingByDefault = false;
    r.list.paged = false;
    r.list.scope = filterSchedules;
    r.notFound = QStringLiteral("Cədvəl tapılmadı.");
    r.removed = QStringLiteral("Dərs vaxtı silindi.");
    r.readBody = readSchedule;
    r.canRead = canReadSchedule;
    return r;
}

}  // namespace

// The resource is built once and handed to the handlers, so reads and writes share its scope, body
// reader and texts.
void addScheduleRoutes(RouteTable &t)
{
    const RecordResource schedules = schedulesResource();
    const Roles anyUser = Roles::signedIn();
    const Roles admin{Role::admin};
    t.add({
        {Method::Get, "/schedules", anyUser, crud::list(schedules.list)},
        {Method::Post, "/schedules", admin, crud::create(schedules)},
        {Method::Get, "/schedules/*", anyUser, crud::get(schedules)},
        {Method::Put, "/schedules/*", admin, crud::update(schedules)},
        {Method::Delete, "/schedules/*", admin, crud::remove(schedules)},
    });
}

}  // namespace dersova::devserver
