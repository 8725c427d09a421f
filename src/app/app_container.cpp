#include "app/app_container.h"

#include "app/feature_sections.h"
#include "build_config.h"
#include "data/local/app_database.h"
#include "data/local/memory_secure_store.h"
#include "data/local/token_storage.h"
#include "data/remote/api_client.h"
#include "data/remote/endpoints/auth_api.h"
#include "data/remote/endpoints/branding_api.h"
#include "data/repositories/auth_repository_impl.h"
#include "features/auth/auth_controller.h"
#include "features/dashboard/section_registry.h"
#include "features/update/app_update_service.h"

#include <QCoreApplication>

namespace dersova {

AppContainer::AppContainer(AppConfig config, QObject *parent) : QObject(parent), m_config(std::move(config))
{
    if (m_config.baseUrl.isEmpty())
        m_config.baseUrl = QUrl(QString::fromUtf8(build::apiBaseUrl));
    if (!m_config.settings)
        m_config.settings = std::make_shared<QSettings>();
}

AppContainer::~AppContainer() { dispose(); }

void AppContainer::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    // Reverse order of creation: what was made from another object goes before it.
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
        if (it->dispose)
            it->dispose();
        it->dispose = nullptr;
    }
    while (!m_entries.empty()) {
        m_entries.back().object.reset();
        m_entries.pop_back();
    }
    m_index.clear();
}

void AppContainer::checkCreation(const std::string &name)
{
    Q_ASSERT_X(QThread::currentThread() == thread(), "AppContainer", "providers are made on the UI thread");
    for (const auto &n : m_creating) {
        if (n == name)
            qFatal("AppContainer: provider '%s' depends on itself", name.c_str());
    }
    if (m_disposed)
        qFatal("AppContainer: provider '%s' asked for after disposal", name.c_str());
}

void AppContainer::invalidate(const std::string &name)
{
    if (auto it = m_index.find(name); it != m_index.end()) {
        if (auto *a = m_entries[it->second].async)
            a->invalidate();
        return;
    }
    if (auto it = m_auto.find(name); it != m_auto.end()) {
        if (auto live = it->second.lock())
            live->invalidate();
        return;
    }
    if (auto it = m_families.find(name); it != m_families.end() && it->second.live) {
        for (const auto &member : it->second.live())
            member->invalidate();
    }
}

bool AppContainer::isAlive(const std::string &name) const
{
    if (auto it = m_auto.find(name); it != m_auto.end())
        return !it->second.expired();
    if (auto it = m_families.find(name); it != m_families.end() && it->second.live)
        return !it->second.live().empty();
    return false;
}

// ---- Core and server access ------------------------------------------------------------------

SecureStore *AppContainer::secureStore()
{
    return service<SecureStore>("secureStore", [this]() -> std::unique_ptr<SecureStore> {
        if (m_config.secureStore) {
            // Shared with the caller (tests keep a handle to look inside).
            struct Shared : SecureStore {
                std::shared_ptr<SecureStore> inner;
                QCoro::Task<std::optional<QString>> read(QString key) override { return inner->read(key); }
                QCoro::Task<void> write(QString key, QString value) override { return inner->write(key, value); }
                QCoro::Task<void> remove(QString key) override { return inner->remove(key); }
                bool isPersistent() const override { return inner->isPersistent(); }
            };
            auto s = std::make_unique<Shared>();
            s->inner = m_config.secureStore;
            return s;
        }
        return makePlatformSecureStore();
    });
}

TokenStorage *AppContainer::tokenStorage()
{
    return service<TokenStorage>("tokenStorage", [this] { return std::make_unique<TokenStorage>(secureStore()); });
}

ApiClient *AppContainer::apiClient()
{
    return service<ApiClient>("apiClient", [this] { return std::make_unique<ApiClient>(m_config.baseUrl, tokenStorage()); });
}

VantoroClient *AppContainer::vantoroClient()
{
    return service<VantoroClient>("vantoroClient", [this] { return std::make_unique<VantoroClient>(m_config.baseUrl); });
}

AppDatabase *AppContainer::appDatabase()
{
    return service<AppDatabase>(
        "appDatabase",
        [this] {
            return m_config.databasePath.isEmpty() ? std::make_unique<AppDatabase>()
                                                   : std::make_unique<AppDatabase>(m_config.databasePath);
        });
    // The database's destructor finishes the pending statements and closes the file; it runs
    // when the container releases the object in reverse creation order.
}

std::unique_ptr<SecureStore> AppContainer::makePlatformSecureStore()
{
    return std::make_unique<MemorySecureStore>();
}

// ---- Endpoint classes, repositories, state holders ---------------------------------------------

AuthApi *AppContainer::authApi()
{
    return service<AuthApi>("authApi", [this] { return std::make_unique<AuthApi>(apiClient()); });
}

BrandingApi *AppContainer::brandingApi()
{
    return service<BrandingApi>("brandingApi", [this] { return std::make_unique<BrandingApi>(apiClient()); });
}

AuthRepository *AppContainer::authRepository()
{
    return service<AuthRepository>("authRepository", [this]() -> std::unique_ptr<AuthRepository> {
        return std::make_unique<AuthRepositoryImpl>(authApi(), tokenStorage());
    });
}

AuthController *AppContainer::authController()
{
    return service<AuthController>("authController", [this] { return std::make_unique<AuthController>(authRepository()); });
}

// ---- Update check ----------------------------------------------------------------------------

AppUpdateService *AppContainer::appUpdateService()
{
    return service<AppUpdateService>("appUpdateService",
                                      [this] { return std::make_unique<AppUpdateService>(vantoroClient()); });
}

AsyncValue<AppUpdateInfo> *AppContainer::appUpdate()
{
    return kept<AppUpdateInfo>("appUpdate", [this]() { return appUpdateService()->check(); });
}

std::shared_ptr<AsyncValue<BrandingInfo>> AppContainer::brandingInfo()
{
    return autoDisposed<BrandingInfo>("brandingInfo", [this]() { return brandingApi()->fetch(); });
}

// ---- Dashboard sections ------------------------------------------------------------------------

SectionRegistry &AppContainer::sections()
{
    return *service<SectionRegistry>("sections", [] {
        auto registry = std::make_unique<SectionRegistry>();
        registerFeatureSections(*registry);
        return registry;
    });
}

} // namespace dersova
