/*
 * Builds a User from the server's JSON, strict about one member and tolerant of the others. Only a
 * bad "uuid" throws; another member that is missing or of an unusable type leaves its field empty
 * or at its default. Texts, numbers and dates are checked by JSON type before they are converted.
 */
#include "data/remote/dto/user_dto.h"

#include "core/utils/json_helpers.h"

#include <cmath>

namespace dersova {

namespace {
std::optional<QString> optionalText(const QJsonObject &json, const QString &key)
{
    // Empty text is still a value here; only a member that is not a text gives none.
    const QJsonValue v = json.value(key);
    if (v.isString())
        return v.toString();
    return std::nullopt;
}
} // namespace

std::optional<QDateTime> UserDto::readDateTime(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    return parseDateTime(value.toString());
}

User UserDto::fromJson(const QJsonObject &json)
{
    const QJsonValue uuid = json.value(QStringLiteral("uuid"));
    if (!uuid.isString())
        throw UserDtoError(uuid.isUndefined() || uuid.isNull() ? "user record has no \"uuid\""
                                                               : "user record \"uuid\" is not a text");
    User u;
    u.uuid = uuid.toString();
    const QJsonValue id = json.value(QStringLiteral("id"));
    if (id.isDouble()) {
        // Truncated; a number no qint64 holds (1e300, say) leaves the id unknown.
        const double n = id.toDouble();
        // The bound is 2^63, which a double holds exactly, so anything below it in size can be
        // cast without overflow; NaN fails the comparison too. 12.9 becomes 12.
        if (std::fabs(n) < 9223372036854775808.0)
            u.id = static_cast<qint64>(n);
    }
    else if (id.isString()) {
        bool ok = false;
        // The whole text must be an integer in range: "12" is taken, while "12.5" or an empty text
        // clears ok and leaves the id as it was.
        const qint64 n = id.toString().toLongLong(&ok);
        if (ok)
            u.id = n;
    }
    u.email = optionalText(json, QStringLiteral("email"));
    u.phone = optionalText(json, QStringLiteral("phone"));
    u.fullName = json.value(QStringLiteral("full_name")).toString();
    u.role = userRoleFromString(json.value(QStringLiteral("role")).toString());
    u.avatarPath = optionalText(json, QStringLiteral("avatar_path"));
    // A boolean is taken as it is and a number counts as active unless 0; any other type, text
    // included, keeps the default of User.
    const QJsonValue active = json.value(QStringLiteral("is_active"));
    if (active.isBool())
        u.isActive = active.toBool();
    else if (active.isDouble())
        u.isActive = active.toDouble() != 0;
    u.lastLoginAt = readDateTime(json.value(QStringLiteral("last_login_at")));
    u.createdAt = readDateTime(json.value(QStringLiteral("created_at")));
    u.updatedAt = readDateTime(json.value(QStringLiteral("updated_at")));
    return u;
}

} // namespace dersova
