#include "data/repositories/settings_repository_impl.h"

#include "core/errors/failures.h"
#include "core/errors/outcome.h"
#include "data/local/app_database.h"
#include "data/local/secure_store.h"
#include "data/remote/dto/setting_dto.h"
#include "data/remote/endpoints/settings_api.h"
#include "data/remote/failure_mapping.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace dersova {

SettingsRepositoryImpl::SettingsRepositoryImpl(SettingsApi &api, AppDatabase *database, SecureStore *secureStore)
    : m_api(api), m_database(database), m_secureStore(secureStore), m_cache(database, SettingDto::record())
{
}

QCoro::Task<std::optional<Setting>> SettingsRepositoryImpl::getCenter()
{
    auto local = [this]() { return localCopy(); };
    QCoro::Task<std::optional<Setting>> remote = fetch();
    co_return co_await remoteFirst<std::optional<Setting>>(ErrorMapping::Settings, std::move(remote), std::move(local));
}

QCoro::Task<std::optional<Setting>> SettingsRepositoryImpl::fetch()
{
    const std::optional<QJsonObject> data = co_await m_api.getCenter();
    if (!data)
        co_return co_await localRow();
    const Setting setting = SettingDto::fromJson(*data);
    co_await replaceLocal(setting);
    co_return setting;
}

// Offline, a cached record stands in for the server's; without one the failure stands.
QCoro::Task<std::optional<std::optional<Setting>>> SettingsRepositoryImpl::localCopy()
{
    std::optional<Setting> row = co_await localRow();
    if (!row)
        co_return std::nullopt;
    co_return std::optional<std::optional<Setting>>(std::move(row));
}

QCoro::Task<Setting> SettingsRepositoryImpl::updateCenter(Setting setting)
{
    auto offline = [this, setting]() { return saveOffline(setting); };
    QCoro::Task<QJsonObject> call = m_api.updateCenter(SettingDto::toJson(setting));
    QCoro::Task<Setting> saving = save(std::move(call));
    // Mapped by the same rule as every settings call; only an unreachable server queues.
    co_return co_await remoteFirst<Setting>(ErrorMapping::Settings, std::move(saving), std::move(offline));
}

QCoro::Task<Setting> SettingsRepositoryImpl::uploadLogo(QString filePath)
{
    QCoro::Task<QJsonObject> call = m_api.uploadLogo(filePath);
    co_return co_await guarded(ErrorMapping::Settings, save(std::move(call)));
}

QCoro::Task<Setting> SettingsRepositoryImpl::deleteLogo()
{
    QCoro::Task<QJsonObject> call = m_api.deleteLogo();
    co_return co_await guarded(ErrorMapping::Settings, save(std::move(call)));
}

// The server's answer replaces the local row and is answered.
QCoro::Task<Setting> SettingsRepositoryImpl::save(QCoro::Task<QJsonObject> call)
{
    const QJsonObject data = co_await std::move(call);
    const Setting saved = SettingDto::fromJson(data);
    co_await replaceLocal(saved);
    co_return saved;
}

QCoro::Task<std::optional<Setting>> SettingsRepositoryImpl::localRow()
{
    QCoro::Task<std::optional<Setting>> read = m_cache.single();
    const Outcome<std::optional<Setting>> row = co_await attempt(std::move(read));
    co_return row ? row.value() : std::nullopt;
}

QCoro::Task<void> SettingsRepositoryImpl::replaceLocal(Setting setting)
{
    // Best effort: the local copy keeps what it had; the server's answer stands.
    QCoro::Task<void> write = m_cache.replaceSingle(std::move(setting));
    co_await attempt(std::move(write));
}

// Queues the change for the push engine and keeps it as the local row; none (the mapped failure
// then stands) without a database. The key never enters the queue: it waits in the secure store.
QCoro::Task<std::optional<Setting>> SettingsRepositoryImpl::saveOffline(Setting setting)
{
    if (!m_database)
        co_return std::nullopt;
    QJsonObject payload = SettingDto::toJson(setting);
    const QString key = payload.take(QStringLiteral("callmebot_admin_apikey")).toString();
    if (!key.isEmpty()) {
        // A store that forgets at exit would lose the key and the change would later be sent
        // without it: say so now instead of answering the change as saved.
        if (m_secureStore && !m_secureStore->isPersistent())
            throw UnknownFailure(QStringLiteral("Server əlçatan deyil, bu kompüterdə isə API açarı yalnız proqram "
                                                "bağlanana qədər saxlanıla bilər. Dəyişiklik saxlanılmadı: server "
                                                "əlçatan olanda yenidən cəhd edin."));
        if (!m_secureStore)
            throw UnknownFailure(QStringLiteral("Server əlçatan deyil və API açarı təhlükəsiz yaddaşa yazıla bilmədi. "
                                                "Dəyişiklik saxlanılmadı."));
        const QString name = QString::fromLatin1(kPendingApiKeyKey);
        QCoro::Task<void> store = m_secureStore->write(name, key);
        const Outcome<void> stored = co_await attempt(std::move(store));
        if (!stored)
            throw UnknownFailure(QStringLiteral("Server əlçatan deyil və API açarı təhlükəsiz yaddaşa yazıla bilmədi. "
                                                "Dəyişiklik saxlanılmadı."));
        // The row says a key belongs to it, so it is never sent (and removed) without one.
        payload.insert(QString::fromLatin1(kPendingApiKeyMarker), true);
    }
    const QString table = QStringLiteral("settings");
    const QString operation = QStringLiteral("update");
    QCoro::Task<qint64> queue = m_database->queueOperation(
        table, setting.uuid, operation, QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact)));
    const Outcome<qint64> queued = co_await attempt(std::move(queue));
    if (!queued)
        throw UnknownFailure(QStringLiteral("Server əlçatan deyil və dəyişiklik növbəyə yazıla bilmədi. "
                                            "Dəyişiklik saxlanılmadı."));
    setting.callmebotAdminApikey.reset();
    co_await replaceLocal(setting);
    co_return setting;
}

} // namespace dersova
