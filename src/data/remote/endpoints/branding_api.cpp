/*
 * Fetches the branding and builds the logo address. A fetch that throws or gets a status outside
 * 200 to 299 ends in the defaults, so callers need no error path.
 */
#include "data/remote/endpoints/branding_api.h"

#include "data/remote/api_client.h"
#include "data/remote/dto/branding_dto.h"

#include <QDateTime>

namespace dersova {

QCoro::Task<BrandingInfo> BrandingApi::fetch()
{
    HttpResponse response;
    try {
        const QString path = QStringLiteral("/branding");
        response = co_await m_client->get(path);
    } catch (...) {
        co_return BrandingInfo::defaults();
    }
    // An error body (4xx) is not branding data.
    if (response.status < 200 || response.status > 299)
        co_return BrandingInfo::defaults();
    co_return BrandingDto::fromResponseBody(response.body);
}

QString BrandingApi::logoUrl(std::optional<qint64> cacheBust) const
{
    // The optional is tested, not the number, so an explicit 0 is used as given.
    const qint64 t = cacheBust ? *cacheBust : QDateTime::currentMSecsSinceEpoch();
    QString base = m_client->baseUrl().toString();
    // A loop, so that a base ending in several slashes loses them all and the joined path starts
    // with exactly one.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + QStringLiteral("/branding/logo?t=") + QString::number(t);
}

} // namespace dersova
