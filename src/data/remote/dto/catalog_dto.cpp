/*
 * Declares how subjects and rooms map between entity members, JSON keys and local columns. Each
 * declaration is built on the first call and then shared by reference, so callers work from one
 * read-only description.
 */
#include "data/remote/dto/catalog_dto.h"

namespace dersova {

namespace SubjectDto {

const RecordSpec<Subject> &record()
{
    static const RecordSpec<Subject> decl = [] {
        RecordSpec<Subject> s(QStringLiteral("subjects"));
        // In each chain the second argument is the JSON key and the third the column: the server's
        // "id" is kept as "server_id".
        s.field(&Subject::id, "id", "server_id").readOnly()
            .field(&Subject::uuid, "uuid", "uuid").omitWhenEmpty()
            .field(&Subject::createdAt, "created_at", "created_at_ms").readOnly().stamp()
            .field(&Subject::updatedAt, "updated_at", "updated_at_ms").readOnly().stamp()
            .field(&Subject::name, "name", "name")
            .field(&Subject::description, "description", "description");
        return s;
    }();
    return decl;
}

} // namespace SubjectDto

namespace RoomDto {

const RecordSpec<Room> &record()
{
    static const RecordSpec<Room> decl = [] {
        RecordSpec<Room> s(QStringLiteral("rooms"));
        // The null JSON keys keep a room's time stamps off the wire in both directions, while
        // their columns remain.
        s.field(&Room::id, "id", "server_id").readOnly()
            .field(&Room::uuid, "uuid", "uuid").omitWhenEmpty()
            .field(&Room::createdAt, nullptr, "created_at_ms").stamp()
            .field(&Room::updatedAt, nullptr, "updated_at_ms").stamp()
            .field(&Room::name, "name", "name")
            .field(&Room::capacity, "capacity", "capacity")
            .field(&Room::description, "description", "description")
            .field(&Room::isActive, "is_active", "is_active");
        return s;
    }();
    return decl;
}

} // namespace RoomDto

} // namespace dersova
