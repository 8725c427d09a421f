#pragma once
// The centre's settings through the server, with a local copy of the one record and an
// outbound queue for a change saved while the server cannot be reached.
#include "data/local/record_cache.h"
#include "domain/repositories/settings_repository.h"

namespace dersova {

class AppDatabase;
class SecureStore;
class SettingsApi;

class SettingsRepositoryImpl : public SettingsRepository {
public:
    // Where an offline save leaves the administrator's messaging key until the push engine
    // sends it; the queued payload itself never holds the key.
    static constexpr const char *kPendingApiKeyKey = "dv_pending_callmebot_apikey";
    // The queued payload's mark that a key waits for it in the secure store (never sent).
    static constexpr const char *kPendingApiKeyMarker = "callmebot_admin_apikey_pending";

    // database and secureStore may be null: no local copy, and no offline save.
    SettingsRepositoryImpl(SettingsApi &api, AppDatabase *database, SecureStore *secureStore);

    // The server's record (kept locally); when the server is unreachable, the local copy.
    QCoro::Task<std::optional<Setting>> getCenter() override;
    // Saves on the server; when it is unreachable, queues the change and answers the given
    // setting as saved.
    QCoro::Task<Setting> updateCenter(Setting setting) override;
    QCoro::Task<Setting> uploadLogo(QString filePath) override;
    QCoro::Task<Setting> deleteLogo() override;

private:
    QCoro::Task<std::optional<Setting>> fetch();
    QCoro::Task<std::optional<std::optional<Setting>>> localCopy();
    QCoro::Task<Setting> save(QCoro::Task<QJsonObject> call);
    QCoro::Task<std::optional<Setting>> saveOffline(Setting setting);
    QCoro::Task<std::optional<Setting>> localRow();
    QCoro::Task<void> replaceLocal(Setting setting);

    SettingsApi &m_api;
    AppDatabase *m_database;
    SecureStore *m_secureStore;
    RecordCache<Setting> m_cache;
};

} // namespace dersova
