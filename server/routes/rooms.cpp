// Rooms: where lessons take place, with a capacity and an active flag (an inactive room stays
// in the list but is not offered for new lessons). Administrators and teachers read the whole
// list; administrators change it.

#include "routes.h"

#include "validation.h"

namespace dersova::devserver {

namespace {

const Fields kRoomFields = {
    {"name", Kind::text}, {"capacity", Kind::integer}, {"description", Kind::text}, {"is_active", Kind::boolean}};

}  // namespace

QJsonObject roomJson(const QVariantMap &row) { return recordJson(row, kRoomFields); }

namespace {

QVariantMap readRoom(Ctx &, BodyReader &in, const QVariantMap &)
{
    return {
        {QStringLiteral("name"), in.requiredText(QStringLiteral("name"), 100, QStringLiteral("Ad mütləqdir."))},
        {QStringLiteral("capacity"), in.integer(QStringLiteral("capacity"), 1, 200, 20,
                                                QStringLiteral("Tutum 1 ilə 200 arasında tam ədəd olmalıdır."))},
        {QStringLiteral("description"), in.text(QStringLiteral("description"), 500)},
        {QStringLiteral("is_active"), in.boolean(QStringLiteral("is_active"), true)},
    };
}

RecordResource roomsResource()
{
    RecordResource r;
    r.list.table = QStringLiteral("rooms");
    r.list.toJson = roomJson;
    r.list.searchColumns = {QStringLiteral("name"), QStringLiteral("description")};
    r.list.sortColumns = {QStringLiteral("name"), QStringLiteral("capacity"), QStringLiteral("created_at"),
                          QStringLiteral("updated_at")};
    r.list.descendingByDefault = false;
    r.list.paged = false;
    r.removed = QStringLiteral("Otaq silindi.");
    r.readBody = readRoom;
    // A room a group or a lesson time is in stays: their rows would lose its name.
    r.beforeRemove = [](Ctx &c, const QVariantMap &row) {
        refuseWhileUsed(c, QStringLiteral("Bu otaq"),
                        {{QStringLiteral("SELECT COUNT(*) AS n FROM groups WHERE room_id = ? AND deleted_at IS NULL"),
                          QStringLiteral("qrup")},
                         {QStringLiteral("SELECT COUNT(*) AS n FROM schedules WHERE room_id = ? AND deleted_at IS NULL"),
                          QStringLiteral("dərs")}},
                        row.value(QStringLiteral("id")));
    };
    return r;
}

}  // namespace

void addRoomRoutes(RouteTable &t)
{
    const RecordResource rooms = roomsResource();
    const Roles staff{Role::admin, Role::teacher};
    const Roles admin{Role::admin};
    t.add({
        {Method::Get, "/rooms", staff, crud::list(rooms.list)},
        {Method::Post, "/rooms", admin, crud::create(rooms)},
        {Method::Put, "/rooms/*", admin, crud::update(rooms)},
        {Method::Delete, "/rooms/*", admin, crud::remove(rooms)},
    });
}

}  // namespace dersova::devserver
