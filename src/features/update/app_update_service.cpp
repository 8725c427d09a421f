/*
 * Asks the server for the newest version and turns the answer into an AppUpdateInfo. check()
 * cleans the version text, sends it with the platform and passes the "data" object to fromJson(),
 * whose helpers accept loosely typed fields. Every failure on the way ends as none(), so a caller
 * sees no difference between a failed check and no update.
 */
#include "features/update/app_update_service.h"

#include "build_config.h"
#include "core/utils/wire.h"
#include "data/remote/api_client.h"

#include <QJsonValue>
#include <QUrlQuery>

namespace dersova {

namespace {
// Any JSON value as text (a number in its shortest form); null and missing give none.
std::optional<QString> anyText(const QJsonValue &v)
{
    if (v.isNull() || v.isUndefined())
        return std::nullopt;
    return wire::asText(v);
}

// Accepts true, a number other than 0, "1" and "true" in any case with spaces around it. " TRUE "
// gives true; "yes", null, a missing field, an array or an object give false.
bool flag(const QJsonValue &v)
{
    if (v.isBool())
        return v.toBool();
    if (v.isDouble())
        return v.toDouble() != 0;
    if (v.isString())
        return v.toString().trimmed().compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0
            || v.toString().trimmed() == QStringLiteral("1");
    return false;
}
} // namespace

AppUpdateInfo AppUpdateInfo::fromJson(const QJsonObject &data, const QString &currentVersion)
{
    AppUpdateInfo info;
    info.hasUpdate = flag(data.value(QStringLiteral("has_update")));
    info.currentVersion = currentVersion;
    info.latest = anyText(data.value(QStringLiteral("latest")));
    info.downloadUrl = anyText(data.value(QStringLiteral("download_url")));
    info.releaseNotes = anyText(data.value(QStringLiteral("release_notes")));
    info.isCritical = flag(data.value(QStringLiteral("is_critical")));
    return info;
}

AppUpdateService::AppUpdateService(HttpClient *client, QString currentVersion)
    : m_client(client), m_currentVersion(std::move(currentVersion))
{
}

// Spaces are cut first so that the prefix is found: " v1.4.0 " becomes "1.4.0". Only one leading
// letter is removed.
QString AppUpdateService::runningVersion()
{
    QString v = QString::fromUtf8(build::appVersion).trimmed();
    if (v.startsWith(QLatin1Char('v')) || v.startsWith(QLatin1Char('V')))
        v.remove(0, 1);
    return v;
}

QCoro::Task<AppUpdateInfo> AppUpdateService::check()
{
    try {
        // The constructor accepts any version text, so the prefix is removed here as well; the
        // same cleaned text goes into the query and the result.
        QString current = m_currentVersion;
        if (current.startsWith(QLatin1Char('v')) || current.startsWith(QLatin1Char('V')))
            current.remove(0, 1);
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("platform"), QStringLiteral("windows"));
        query.addQueryItem(QStringLiteral("current"), current);
        const QString path = QStringLiteral("/app/latest");
        const HttpResponse response = co_await m_client->get(path, query);
        if (response.status < 200 || response.status > 299)
            co_return AppUpdateInfo::none();
        const QJsonValue data = response.body.toObject().value(QStringLiteral("data"));
        // A body that is not an object also ends here, since toObject() then gives an empty one
        // without "data".
        if (!data.isObject())
            co_return AppUpdateInfo::none();
        co_return AppUpdateInfo::fromJson(data.toObject(), current);
    } catch (...) {
        co_return AppUpdateInfo::none();
    }
}

} // namespace dersova
