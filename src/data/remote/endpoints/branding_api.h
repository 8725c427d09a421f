#pragma once
// The centre's public branding. Readable without signing in.
#include "domain/entities/branding_info.h"

#include <QCoro/QCoroTask>
#include <QUrl>
#include <optional>

namespace dersova {

class HttpClient;

class BrandingApi {
public:
    explicit BrandingApi(HttpClient *client) : m_client(client) {}

    // GET "/branding". Never fails: any error (transport, a non-2xx status, missing keys,
    // wrong types) gives BrandingInfo::defaults().
    QCoro::Task<BrandingInfo> fetch();
    // Base URL + "/branding/logo?t=<cacheBust>"; the current time in ms when none is given.
    // The logo is fetched without the bearer token.
    QString logoUrl(std::optional<qint64> cacheBust = std::nullopt) const;

private:
    HttpClient *m_client;
};

} // namespace dersova
