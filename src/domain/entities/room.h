#pragma once
// A room of the centre where lessons take place. An inactive room stays in the list but is not
// offered where a room is chosen for a group or a lesson.
#include <QDateTime>
#include <QString>
#include <optional>

namespace dersova {

struct Room {
    std::optional<qint64> id;
    QString uuid;  // given by the server; the key of the record's path
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;
    QString name;
    int capacity = 20;
    std::optional<QString> description;
    bool isActive = true;

    // Equality over id, uuid, name, capacity, description and isActive.
    bool operator==(const Room &o) const
    {
        return id == o.id && uuid == o.uuid && name == o.name && capacity == o.capacity
            && description == o.description && isActive == o.isActive;
    }
};

// The name rules of a room, on the text without its surrounding blanks: required ("Ad
// mütləqdir"), at most 100 characters. None when acceptable, else the message.
std::optional<QString> roomNameError(const QString &name);

} // namespace dersova
