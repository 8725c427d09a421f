#include "app/app_container.h"

#include "build_config.h"
#include "data/local/app_database.h"
#include "data/local/keychain_secure_store.h"
#include "data/remote/pdf_service.h"
#include "sync/sync_coordinator.h"
#include "ui/theme/theme_controller.h"
#include "data/local/memory_secure_store.h"
#include "data/local/token_storage.h"
#include "data/remote/api_client.h"
#include "data/remote/endpoints/auth_api.h"
#include "data/remote/endpoints/branding_api.h"
#include "data/repositories/auth_repository_impl.h"

#include <QCoreApplication>

#include <algorithm>
#include <stdexcept>

namespace dersova {

AppContainer::AppContainer(AppConfig config, QObject *parent) : QObject(parent), m_config(std::move(config))
{
    if (m_config.baseUrl.isEmpty())
        m_config.baseUrl = QUrl(QString::fromUtf8(build::apiBaseUrl));
    if (!m_config.settings)
        m_config.settings = std::make_shared<QSettings>();
}

namespace {

void releaseInReverse(std::vector<std::shared_ptr<void>> &objects)
{
    while (!objects.empty())
        objects.pop_back();
}

// What disposed containers left to release when the application object goes, latest first.
std::vector<std::vector<std::shared_ptr<void>>> &pendingReleases()
{
    static std::vector<std::vector<std::shared_ptr<void>>> pending;
    return pending;
}

void releasePending()
{
    auto &pending = pendingReleases();
    while (!pending.empty()) {
        std::vector<std::shared_ptr<void>> batch = std::move(pending.back());
        pending.pop_back();
        releaseInReverse(batch);
    }
}

void releaseAtExit(std::vector<std::shared_ptr<void>> objects)
{
    // Qt forgets its post routines once it has run them: register again for the next batch.
    if (pendingReleases().empty())
        qAddPostRoutine(releasePending);
    pendingReleases().push_back(std::move(objects));
}

} // namespace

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
    m_index.clear();
    // The objects themselves are released when the application object goes: an engine's run
    // that was waiting for the database or the network when it was stopped may still resume
    // once, and must find its objects alive. They go first thing in the application object's
    // destructor (a post routine), while the event dispatcher still exists: a coroutine that
    // resumes as its request is cancelled may still start a timer or post an event then.
    // Released in reverse creation order as well.
    std::vector<std::shared_ptr<void>> objects;
    objects.reserve(m_entries.size() + m_retired.size());
    for (auto &e : m_entries)
        objects.push_back(std::move(e.object));
    // A former user's holders were made from the services above: they go first.
    for (auto &retired : m_retired)
        objects.push_back(std::move(retired));
    m_retired.clear();
    m_entries.clear();
    if (QCoreApplication::instance())
        releaseAtExit(std::move(objects));
    else
        releaseInReverse(objects);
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

void AppContainer::checkType(const std::string &name, std::type_index made, std::type_index asked)
{
    if (made != asked)
        throw std::logic_error("AppContainer: provider '" + name + "' was made as " + made.name() + ", asked for as "
                               + asked.name());
}

void AppContainer::invalidate(const std::string &name)
{
    if (auto it = m_index.find(name); it != m_index.end()) {
        if (auto *a = m_entries[it->second].async)
            a->invalidate();
        return;
    }
    if (auto it = m_auto.find(name); it != m_auto.end()) {
        if (auto live = it->second.value.lock())
            live->invalidate();
        return;
    }
    if (auto it = m_families.find(name); it != m_families.end() && it->second.live) {
        for (const auto &member : it->second.live())
            member->invalidate();
    }
}

void AppContainer::forgetUserValues()
{
    // What the previous change let go of has no screen left by now: destroy it, newest first.
    releaseInReverse(m_retired);
    std::vector<Entry> kept;
    kept.reserve(m_entries.size());
    for (Entry &e : m_entries) {
        if (e.scope == Scope::user)
            m_retired.push_back(std::move(e.object));  // screens of the old user may still point at it
        else
            kept.push_back(std::move(e));
    }
    m_entries = std::move(kept);
    m_index.clear();
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        m_index.emplace(m_entries[i].name, i);
    // Auto-disposed values and families live with their holders; the next ask makes new ones.
    m_auto.clear();
    m_families.clear();
}

void AppContainer::forgetUserValuesOnSignOut(AuthStateSource *source)
{
    // The user the container's holders belong to: none while nobody is signed in.
    auto keyOf = [](const AuthState &state) -> std::optional<QString> {
        const User *user = authenticatedUser(state);
        if (!user)
            return std::nullopt;
        return user->uuid + u'/' + QString::number(user->id.value_or(-1));
    };
    auto owner = std::make_shared<std::optional<QString>>(keyOf(source->authState()));
    connect(source, &AuthStateSource::authStateChanged, this, [this, source, owner, keyOf] {
        const AuthState state = source->authState();
        // A sign-in in progress (or refused) keeps what was there: the change comes with its end.
        if (std::holds_alternative<AuthLoading>(state) || std::holds_alternative<AuthInitial>(state))
            return;
        std::optional<QString> now = keyOf(state);
        if (now == *owner)
            return;
        *owner = std::move(now);
        forgetUserValues();
    });
}

int AppContainer::userHolderCount() const
{
    return static_cast<int>(std::count_if(m_entries.begin(), m_entries.end(),
                                          [](const Entry &e) { return e.scope == Scope::user; }));
}

bool AppContainer::isAlive(const std::string &name) const
{
    if (auto it = m_auto.find(name); it != m_auto.end())
        return !it->second.value.expired();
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
    return service<ApiClient>("apiClient", [this] {
        auto client = std::make_unique<ApiClient>(m_config.baseUrl, tokenStorage());
        if (m_config.retryDelaysMs)
            client->setRetryDelays(m_config.retryDelaysMs->first, m_config.retryDelaysMs->second);
        return client;
    });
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

namespace {
// The platform's credential store, chosen by a probe that runs once, in the background, as soon
// as the container asks for the store; every operation waits for the probe's answer first.
class ProbedSecureStore : public SecureStore {
public:
    ProbedSecureStore()
        : m_choice(std::make_unique<AsyncValue<std::shared_ptr<SecureStore>>>([]() -> QCoro::Task<std::shared_ptr<SecureStore>> {
              QCoro::Task<std::shared_ptr<SecureStore>> choosing = createPlatformSecureStore();
              co_return co_await std::move(choosing);
          }))
    {
        m_choice->ensureStarted();
    }

    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        std::shared_ptr<SecureStore> store = co_await m_choice->result();
        co_return co_await store->read(key);
    }
    QCoro::Task<void> write(QString key, QString value) override
    {
        std::shared_ptr<SecureStore> store = co_await m_choice->result();
        co_await store->write(key, value);
    }
    QCoro::Task<void> remove(QString key) override
    {
        std::shared_ptr<SecureStore> store = co_await m_choice->result();
        co_await store->remove(key);
    }
    // Until the probe answers, the store counts as persistent.
    bool isPersistent() const override
    {
        return !m_choice->hasData() || (*m_choice->value())->isPersistent();
    }

private:
    std::unique_ptr<AsyncValue<std::shared_ptr<SecureStore>>> m_choice;
};
} // namespace

std::unique_ptr<SecureStore> AppContainer::makePlatformSecureStore()
{
    return std::make_unique<ProbedSecureStore>();
}

PdfService *AppContainer::pdfService()
{
    return service<PdfService>("pdfService", [this] { return std::make_unique<PdfService>(apiClient(), m_config.pdfDirectory); });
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

ThemeController *AppContainer::themeController()
{
    return service<ThemeController>("themeController", [] { return std::make_unique<ThemeController>(); });
}

// ---- Synchronisation ---------------------------------------------------------------------------

ConnectivityService *AppContainer::connectivityService()
{
    return service<ConnectivityService>(
        "connectivityService",
        [this] {
            auto s = std::make_unique<ConnectivityService>(apiClient());
            s->start();  // runs on its own
            return s;
        },
        [](ConnectivityService &s) { s.stop(); });
}

PullEngine *AppContainer::pullEngine()
{
    return service<PullEngine>(
        "pullEngine",
        [this] {
            auto e = std::make_unique<PullEngine>(apiClient(), connectivityService(), appDatabase());
            e->start();
            return e;
        },
        [](PullEngine &e) { e.stop(); });
}

SyncEngine *AppContainer::syncEngine()
{
    // Its state is the queue's, which belongs to the database, not to a user.
    return runHolder<SyncEngine>(
        "syncEngine",
        [this] {
            auto e = std::make_unique<SyncEngine>(apiClient(), connectivityService(), appDatabase(), secureStore());
            e->start();
            return e;
        },
        [](SyncEngine &e) { e.stop(); });
}

SyncCoordinator *AppContainer::syncCoordinator()
{
    return service<SyncCoordinator>(
        "syncCoordinator",
        [this] {
            auto c = std::make_unique<SyncCoordinator>(syncEngine(), pullEngine(), connectivityService());
            c->start();
            return c;
        },
        [](SyncCoordinator &c) { c.stop(); });
}

void AppContainer::startSynchronisation()
{
    connectivityService();
    pullEngine();
    syncEngine();
    syncCoordinator();
}

StreamValue<ConnectivityStatus> *AppContainer::connectivityStatus()
{
    return service<StreamValue<ConnectivityStatus>>("connectivityStatus", [this] {
        ConnectivityService *source = connectivityService();
        auto v = std::make_unique<StreamValue<ConnectivityStatus>>(source->status());
        QObject::connect(source, &ConnectivityService::statusChanged, v.get(),
                         [p = v.get()](ConnectivityStatus s) { p->push(s); });
        return v;
    });
}

StreamValue<PullStatus> *AppContainer::pullStatus()
{
    return service<StreamValue<PullStatus>>("pullStatus", [this] {
        PullEngine *source = pullEngine();
        auto v = std::make_unique<StreamValue<PullStatus>>(source->status());
        QObject::connect(source, &PullEngine::statusChanged, v.get(), [p = v.get()](PullStatus s) { p->push(s); });
        return v;
    });
}

StreamValue<SyncState> *AppContainer::syncState()
{
    return service<StreamValue<SyncState>>("syncState", [this] {
        SyncEngine *source = syncEngine();
        auto v = std::make_unique<StreamValue<SyncState>>(source->state());
        QObject::connect(source, &SyncEngine::stateChanged, v.get(), [p = v.get()](SyncState s) { p->push(s); });
        return v;
    });
}

StreamValue<int> *AppContainer::pendingOperationsCount()
{
    return service<StreamValue<int>>("pendingOperationsCount", [this] {
        SyncEngine *source = syncEngine();
        auto v = std::make_unique<StreamValue<int>>(qMax(0, source->pendingCount()));
        QObject::connect(source, &SyncEngine::pendingCountChanged, v.get(), [p = v.get()](int n) { p->push(n); });
        return v;
    });
}

std::shared_ptr<AsyncValue<BrandingInfo>> AppContainer::brandingInfo()
{
    return autoDisposed<BrandingInfo>("brandingInfo", [this]() { return brandingApi()->fetch(); });
}

} // namespace dersova
