#pragma once
// A subject taught at the centre (one of the two small reference lists, with rooms).
#include <QDateTime>
#include <QString>
#include <optional>

namespace dersova {

struct Subject {
    std::optional<qint64> id;
    QString uuid;  // given by the server; the key of the record's path
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;
    QString name;
    std::optional<QString> description;

    // Equality over id, uuid, name and description.
    bool operator==(const Subject &o) const
    {
        return id == o.id && uuid == o.uuid && name == o.name && description == o.description;
    }
};

// The name rules of a subject, on the text without its surrounding blanks: required ("Ad
// mütləqdir"), at least 2 characters, at most 100. None when acceptable, else the message.
std::optional<QString> subjectNameError(const QString &name);

} // namespace dersova
