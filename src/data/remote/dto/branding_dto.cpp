/*
 * Reads the branding answer member by member into a new BrandingInfo and hands out the defaults at
 * the first member of an unusable type, so a half-read branding is never returned.
 */
#include "data/remote/dto/branding_dto.h"

#include <QJsonArray>
#include <QJsonObject>

namespace dersova {

BrandingInfo BrandingDto::fromResponseBody(const QJsonValue &body)
{
    // Any malformed piece makes the whole read fall back to the defaults.
    if (!body.isObject())
        return BrandingInfo::defaults();
    const QJsonValue dataValue = body.toObject().value(QStringLiteral("data"));
    if (!dataValue.isObject())
        return BrandingInfo::defaults();
    const QJsonObject data = dataValue.toObject();

    BrandingInfo b;
    // The members share one rule: the right type is taken, missing or null keeps what a new
    // BrandingInfo holds, and another type ends the read. A numeric center_name thus discards a
    // good address too.
    const QJsonValue name = data.value(QStringLiteral("center_name"));
    if (name.isString())
        b.centerName = name.toString();
    else if (!name.isUndefined() && !name.isNull())
        return BrandingInfo::defaults();

    const QJsonValue address = data.value(QStringLiteral("address"));
    if (address.isString())
        b.address = address.toString();
    else if (!address.isUndefined() && !address.isNull())
        return BrandingInfo::defaults();

    const QJsonValue phones = data.value(QStringLiteral("phones"));
    if (phones.isArray()) {
        // One entry that is not a text drops the phones already collected along with everything
        // else.
        for (const QJsonValue &p : phones.toArray()) {
            if (!p.isString())
                return BrandingInfo::defaults();
            b.phones << p.toString();
        }
    } else if (!phones.isUndefined() && !phones.isNull()) {
        return BrandingInfo::defaults();
    }

    const QJsonValue email = data.value(QStringLiteral("email"));
    if (email.isString())
        b.email = email.toString();
    else if (!email.isUndefined() && !email.isNull())
        return BrandingInfo::defaults();

    const QJsonValue hasLogo = data.value(QStringLiteral("has_logo"));
    // Only a JSON true or false counts; 1 or "true" leads to the defaults.
    if (hasLogo.isBool())
        b.hasLogo = hasLogo.toBool();
    else if (!hasLogo.isUndefined() && !hasLogo.isNull())
        return BrandingInfo::defaults();
    return b;
}

} // namespace dersova
