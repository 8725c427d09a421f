/*
 * Maps a lesson time between JSON and the entity through one shared field table. The weekday and
 * the two times need their own read and write functions, made by dayField and timeField and added
 * to the table as custom fields; the other members use the general field rules. A timetable row is
 * read in two steps: the entry through the table, then the display names from the nested objects
 * around it.
 */
#include "data/remote/dto/schedule_dto.h"

#include "data/remote/dto/nested_names.h"

namespace dersova::ScheduleDto {

namespace {

// The enum travels as a number in both directions. Monday goes out as 1; a 9 coming in reads as
// Monday, so saving that entry again sends 1.
FieldSpec<Schedule> dayField()
{
    FieldSpec<Schedule> f;
    f.key = QStringLiteral("day_of_week");
    f.read = [](Schedule &s, const QJsonObject &o) {
        s.dayOfWeek = dayOfWeekFromInt(toInt(o.value(QStringLiteral("day_of_week"))));
    };
    f.write = [](const Schedule &s) -> std::optional<QJsonValue> { return QJsonValue(dayOfWeekNumber(s.dayOfWeek)); };
    return f;
}

FieldSpec<Schedule> timeField(TimeOfDay Schedule::*member, const QString &key)
{
    FieldSpec<Schedule> f;
    f.key = key;
    // The member pointer and the key are captured by value because the function lives on in the
    // static table after timeField has returned.
    f.read = [member, key](Schedule &s, const QJsonObject &o) {
        const std::optional<QString> text = wire::text(o, key);
        if (!text) {
            s.*member = TimeOfDay{};
            return;
        }
        const std::optional<TimeOfDay> time = TimeOfDay::fromString(*text);
        // Text that is present but not a time is treated differently from a missing one:
        // "08:30:00" gives 08:30, no text gives 00:00, and "morning" throws.
        if (!time)
            throw wire::malformed(key);
        s.*member = *time;
    };
    f.write = [member](const Schedule &s) -> std::optional<QJsonValue> { return QJsonValue((s.*member).formatted()); };
    return f;
}

} // namespace

const RecordSpec<Schedule> &record()
{
    static const RecordSpec<Schedule> decl = [] {
        RecordSpec<Schedule> s(QStringLiteral("schedules"));
        s.field(&Schedule::id, "id", nullptr, lenient).readOnly()
            .field(&Schedule::uuid, "uuid", nullptr).omitWhenEmpty()
            .field(&Schedule::createdAt, "created_at", nullptr).readOnly()
            .field(&Schedule::updatedAt, "updated_at", nullptr).readOnly()
            .field(&Schedule::groupId, "group_id", nullptr, lenient)
            .field(&Schedule::roomId, "room_id", nullptr, lenient)
            .custom(dayField())
            .custom(timeField(&Schedule::startTime, QStringLiteral("start_time")))
            .custom(timeField(&Schedule::endTime, QStringLiteral("end_time")))
            .field(&Schedule::validFrom, "valid_from", nullptr)
            .field(&Schedule::validUntil, "valid_until", nullptr)
            .field(&Schedule::isActive, "is_active", nullptr);
        return s;
    }();
    return decl;
}

Schedule fromJson(const QJsonObject &json) { return record().fromJson(json); }

ScheduleListItem listItemFromJson(const QJsonObject &json)
{
    ScheduleListItem item;
    item.schedule = fromJson(json);
    // Subject and teacher hang under the group, not under the entry. Each name that is missing
    // keeps the default ScheduleListItem gave it.
    if (const std::optional<QJsonObject> group = nested::object(json, QStringLiteral("group"))) {
        item.groupName = wire::text(*group, QStringLiteral("name")).value_or(item.groupName);
        item.subjectName = nested::name(*group, QStringLiteral("subject")).value_or(item.subjectName);
        item.teacherName = nested::personName(*group, QStringLiteral("teacher")).value_or(item.teacherName);
    }
    // Taken as it comes, with no fallback text, since an entry may have no room.
    item.roomName = nested::name(json, QStringLiteral("room"));
    return item;
}

QJsonObject toJson(const Schedule &schedule, Absent absent) { return record().toJson(schedule, absent); }

} // namespace dersova::ScheduleDto
