// Public endpoints: health, the centre's branding for the sign-in screen, the update check.

#include "routes.h"

#include "storage.h"
#include "validation.h"

namespace dersova::devserver {

namespace {

// Answers four routes that are open without signing in. health returns a fixed body and touches no
// data, so it says nothing about the database. branding and brandingLogo read the same settings
// row, and has_logo in the first tells a client whether the second has a picture to give.
// appLatest compares the caller's version with the release stored for its platform.
HttpResponse health(Ctx &)
{
    return jsonResponse(200, QJsonObject{{QStringLiteral("status"), QStringLiteral("ok")}});
}

HttpResponse branding(Ctx &c)
{
    const QVariantMap s = settingsRow(c.db);
    // The fallback name is used only when the row has no such key; a key holding null gives empty
    // text instead.
    return data(200, QJsonObject{
                         {QStringLiteral("center_name"), s.value(QStringLiteral("center_name"), QStringLiteral("Dersova")).toString()},
                         {QStringLiteral("address"), textOrNull(s.value(QStringLiteral("address")))},
                         {QStringLiteral("phones"), jsonArrayOf(s.value(QStringLiteral("phones")))},
                         {QStringLiteral("email"), textOrNull(s.value(QStringLiteral("email")))},
                         {QStringLiteral("has_logo"), !s.value(QStringLiteral("logo_path")).toString().isEmpty()},
                     });
}

HttpResponse brandingLogo(Ctx &c)
{
    const QString logo = settingsRow(c.db).value(QStringLiteral("logo_path")).toString();
    if (logo.isEmpty())
        return message(404, QStringLiteral("Logo yoxdur."));
    HttpResponse r = serveStorage(c.storageRoot, logo);
    // no-cache lets a client keep the picture but makes it ask again before using it, so a
    // replaced logo shows up.
    r.extraHeaders.append(qMakePair(QByteArray("Cache-Control"), "no-cache"));
    return r;
}

HttpResponse appLatest(Ctx &c)
{
    QString platform = c.query(QStringLiteral("platform"));
    if (platform.isEmpty())
        platform = QStringLiteral("windows");
    const QString current = c.query(QStringLiteral("current")).trimmed();
    const QVariantMap rel = c.db.one(QStringLiteral("SELECT * FROM app_releases WHERE platform = ?"), {platform});
    // With no release for the platform, the caller's own version is echoed as the latest.
    if (rel.isEmpty()) {
        return data(200, QJsonObject{{QStringLiteral("has_update"), false},
                                     {QStringLiteral("latest"), current.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(current)},
                                     {QStringLiteral("download_url"), QJsonValue::Null},
                                     {QStringLiteral("release_notes"), QJsonValue::Null},
                                     {QStringLiteral("is_critical"), false}});
    }
    const QString latest = rel.value(QStringLiteral("version")).toString();
    // A caller that names no version is told there is an update. With 1.2.0 stored, a caller at
    // 1.1.9 gets one; a caller at 1.2.0 does not.
    const bool hasUpdate = current.isEmpty() || compareVersions(latest, current) > 0;
    // A critical release is flagged only for those who still lack it.
    return data(200, QJsonObject{{QStringLiteral("has_update"), hasUpdate},
                                 {QStringLiteral("latest"), latest},
                                 {QStringLiteral("download_url"), textOrNull(rel.value(QStringLiteral("download_url")))},
                                 {QStringLiteral("release_notes"), textOrNull(rel.value(QStringLiteral("release_notes")))},
                                 {QStringLiteral("is_critical"), hasUpdate && rel.value(QStringLiteral("is_critical")).toInt() != 0}});
}

}  // namespace

void addMiscRoutes(RouteTable &t)
{
    t.add({
        {Method::Get, "/health", Roles::everyone(), health},
        {Method::Get, "/branding", Roles::everyone(), branding},
        {Method::Get, "/branding/logo", Roles::everyone(), brandingLogo},
        {Method::Get, "/app/latest", Roles::everyone(), appLatest},
    });
}

}  // namespace dersova::devserver
