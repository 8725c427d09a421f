#pragma once
// Reader of the user record of the sign-in family.
#include "domain/entities/user.h"

#include <QJsonObject>
#include <QJsonValue>
#include <optional>

namespace dersova {

namespace UserDto {
// Throws UserDtoError when "uuid" is missing or not a text.
User fromJson(const QJsonObject &json);
// Reads a date-time value: ISO 8601 text, else none.
std::optional<QDateTime> readDateTime(const QJsonValue &value);
} // namespace UserDto

// The answer of the server could not be read as a user.
class UserDtoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace dersova
