#pragma once
// The service container: every long-lived object of the program is made here, on first use,
// on the UI thread, and kept for the run. Screens and other providers obtain objects only through
// an accessor of this class (or a feature's own accessor built on the templates below).
//
// Provider kinds and their lifetimes:
//   service            service<T>(name, make, dispose)     made on first use, kept for the run;
//                                                          refuses a state holder at compile time
//   user's state       userHolder<T>(name, make)           made on first use, a new one for each
//                                                          signed-in user (the user's lists, filters)
//   run's state        runHolder<T>(name, make, dispose)   a holder kept across users (sign-in state)
//   kept async value   kept<T>(name, loader)               loads once, cached until invalidate();
//                                                          a new one for each user unless Lifetime::run
//   auto-disposed      autoDisposed<T>(name, loader)       lives while a screen holds the shared_ptr;
//                                                          the next watch after that loads again
//   family             family<K, T>(name, arg, loader)     one auto-disposed value per argument,
//                                                          arguments compared by value (K needs <)
//   stream value       StreamValue<T> made as a service   current value + changed()
// At the end of the run the container is destroyed and disposes every service in reverse order
// of creation, running each dispose hook first (the database is closed, the engines stopped).
//
// Adding a provider: either an accessor here (declare it below, define it in app_container.cpp
// as `return service<Foo>("foo", [this] { return std::make_unique<Foo>(apiClient()); });`), or a
// free function in the feature's own folder built on the same public templates, e.g.
//   StudentsApi *studentsApi(AppContainer &c)
//   { return c.service<StudentsApi>("studentsApi", [&c] { return std::make_unique<StudentsApi>(c.apiClient()); }); }
// Names must be unique across the program.
#include "app/async_value.h"
#include "app/auth_state_source.h"
#include "core/lists/list_controller.h"
#include "sync/connectivity_service.h"
#include "sync/pull_engine.h"
#include "sync/sync_engine.h"

#include <QObject>
#include <QPointer>
#include <QSettings>
#include <QThread>
#include <QUrl>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace dersova {

namespace detail {
// Something that keeps state for a screen: a list controller, an async value, or any object
// with a state() (the convention of the state holders).
template<typename T>
concept StateHolder = std::is_base_of_v<ListControllerBase, T> || std::is_base_of_v<AsyncValueBase, T>
                      || requires(const T &t) { t.state(); };
} // namespace detail

class SecureStore;
class TokenStorage;
class HttpClient;
class ApiClient;
class AppDatabase;
class VantoroClient;
class AuthApi;
class BrandingApi;
class AuthRepository;
class AuthController;
class AppUpdateService;
class PdfService;
class ThemeController;
class SyncCoordinator;
struct AppUpdateInfo;
struct BrandingInfo;

// What the container is made from. The defaults are the program's own; tests point it at a
// fake server, an in-memory credential store, a temporary database and temporary preferences.
struct AppConfig {
    QUrl baseUrl;                              // empty: the build's server address
    std::shared_ptr<SecureStore> secureStore;  // null: the platform credential store
    QString databasePath;                      // empty: the default file in the documents directory
    QString pdfDirectory;                      // empty: the temporary directory
    std::shared_ptr<QSettings> settings;       // null: the platform preferences
    std::optional<std::pair<int, int>> retryDelaysMs;  // none: the client's 1 s and 3 s
};

class AppContainer : public QObject {
    Q_OBJECT
public:
    explicit AppContainer(AppConfig config = {}, QObject *parent = nullptr);
    ~AppContainer() override;

    const AppConfig &config() const { return m_config; }
    QUrl baseUrl() const { return m_config.baseUrl; }
    QSettings &settings() { return *m_config.settings; }
    // Disposes every service in reverse creation order (also done by the destructor).
    void dispose();

    // ---- Core and server access -------------------------------------------------------------
    SecureStore *secureStore();
    TokenStorage *tokenStorage();
    ApiClient *apiClient();
    VantoroClient *vantoroClient();
    // The local database (closed when the container is torn down).
    AppDatabase *appDatabase();
    PdfService *pdfService();
    // ---- Endpoint classes, repositories, state holders --------------------------------------
    AuthApi *authApi();
    BrandingApi *brandingApi();
    AuthRepository *authRepository();
    ThemeController *themeController();
    // Accessors of providers that a feature owns: declared here so that every user reaches them
    // the same way, defined in the feature (features/auth/auth_providers.cpp).
    AuthController *authController();
    // What the router follows: notifies on every change of the sign-in state, unfiltered.
    AuthStateSource *authRouterNotifier();
    // ---- Synchronisation (each starts when created and stops when the container goes) ------
    ConnectivityService *connectivityService();
    PullEngine *pullEngine();
    SyncEngine *syncEngine();
    SyncCoordinator *syncCoordinator();
    // Creates the four services above (the first display of the top-bar indicators does).
    void startSynchronisation();
    StreamValue<ConnectivityStatus> *connectivityStatus();
    StreamValue<PullStatus> *pullStatus();
    StreamValue<SyncState> *syncState();
    StreamValue<int> *pendingOperationsCount();
    // ---- Update check (defined in features/update/update_providers.cpp) ---------------------
    AppUpdateService *appUpdateService();
    // Kept for the run: the check runs once.
    AsyncValue<AppUpdateInfo> *appUpdate();
    // Auto-disposed: reloaded on the next watch after every holder let it go.
    std::shared_ptr<AsyncValue<BrandingInfo>> brandingInfo();

    // ---- The provider mechanism --------------------------------------------------------------

    // A service: made by make() on first use, kept for the run; onDispose runs when the container
    // is torn down, before the object is destroyed. Asking for a name with another type than it
    // was made with throws std::logic_error (never a blind cast).
    // A state holder (a list controller, an async value, anything with a state()) cannot be made
    // here: it must say what happens to it when the user changes, with userHolder() or runHolder().
    template<typename T>
    T *service(const std::string &name, const std::function<std::unique_ptr<T>()> &make,
               std::function<void(T &)> onDispose = {})
    {
        static_assert(!detail::StateHolder<T>,
                      "a state holder keeps what it loaded: make it with userHolder() (a new one for each "
                      "signed-in user) or runHolder() (kept across users, holds nothing of theirs)");
        return provide<T>(Scope::run, name, make, std::move(onDispose));
    }

    // A state holder of the signed-in user (a screen's list, filters, a chosen sheet): made on
    // first use and kept until the signed-in user changes. At sign-out (and when another user
    // signs in) the container lets go of it, and the next ask makes a new one that loads afresh,
    // so nothing one user loaded or chose reaches the next. The old object is destroyed at the
    // following change of user, when no screen of its user is left.
    template<typename T>
    T *userHolder(const std::string &name, const std::function<std::unique_ptr<T>()> &make)
    {
        return provide<T>(Scope::user, name, make, {});
    }

    // A state holder that is the same for every user and kept for the run (the sign-in state
    // itself, the push engine's queue state). It must hold nothing loaded for a user.
    template<typename T>
    T *runHolder(const std::string &name, const std::function<std::unique_ptr<T>()> &make,
                 std::function<void(T &)> onDispose = {})
    {
        return provide<T>(Scope::run, name, make, std::move(onDispose));
    }

    // Whether a kept value belongs to the signed-in user (dropped at sign-out) or to the run.
    enum class Lifetime { session, run };

    // An async value kept until invalidated; its loader starts on first use. A session value is a
    // userHolder(): the next user gets a new one.
    template<typename T>
    AsyncValue<T> *kept(const std::string &name, typename AsyncValue<T>::Loader loader,
                        Lifetime lifetime = Lifetime::session)
    {
        auto *v = provide<AsyncValue<T>>(lifetime == Lifetime::run ? Scope::run : Scope::user, name,
                                         [&] { return std::make_unique<AsyncValue<T>>(std::move(loader)); }, {});
        v->ensureStarted();
        return v;
    }

    // An auto-disposed async value: alive while someone holds the pointer.
    template<typename T>
    std::shared_ptr<AsyncValue<T>> autoDisposed(const std::string &name, typename AsyncValue<T>::Loader loader)
    {
        if (auto it = m_auto.find(name); it != m_auto.end()) {
            checkType(name, it->second.type, typeid(AsyncValue<T>));
            if (auto live = it->second.value.lock()) {
                live->ensureStarted();  // loads again after forgetUserValues()
                return std::static_pointer_cast<AsyncValue<T>>(live);
            }
        }
        auto made = makeShared<T>(std::move(loader));
        m_auto.insert_or_assign(name, AutoSlot{made, typeid(AsyncValue<T>)});
        made->ensureStarted();
        return made;
    }

    // One auto-disposed async value per argument value.
    template<typename K, typename T>
    std::shared_ptr<AsyncValue<T>> family(const std::string &name, const K &arg,
                                          std::function<QCoro::Task<T>(K)> loader)
    {
        using Members = std::map<K, std::weak_ptr<AsyncValue<T>>>;
        auto &slot = m_families.try_emplace(name, FamilySlot{{}, {}, typeid(Members)}).first->second;
        checkType(name, slot.type, typeid(Members));
        if (!slot.members) {
            auto members = std::make_shared<Members>();
            slot.members = members;
            std::weak_ptr<Members> weak = members;
            slot.live = [weak] {
                std::vector<std::shared_ptr<AsyncValueBase>> out;
                if (auto m = weak.lock())
                    for (auto &[k, w] : *m)
                        if (auto v = w.lock())
                            out.push_back(v);
                return out;
            };
        }
        auto &members = *std::static_pointer_cast<Members>(slot.members);
        if (auto it = members.find(arg); it != members.end()) {
            if (auto live = it->second.lock()) {
                live->ensureStarted();  // loads again after forgetUserValues()
                return live;
            }
        }
        auto made = makeShared<T>([loader, arg]() { return loader(arg); });
        members[arg] = made;
        made->ensureStarted();
        return made;
    }

    // Drops the cached value of a kept or a live auto-disposed value, or of every live member of
    // a family; its watchers load it again. A name with nothing alive does nothing.
    void invalidate(const std::string &name);
    // The signed-in user changed (sign-out, or a sign-in after nobody or someone else): the
    // container lets go of every userHolder() (kept session values included) and of every
    // auto-disposed value and family member, so each is made and loaded afresh when next asked
    // for; nothing one user loaded is shown to the next. Objects let go of at the previous change
    // are destroyed now. The local database is left as it is.
    void forgetUserValues();
    // Calls forgetUserValues() whenever the signed-in user of `source` changes (sign-out included).
    void forgetUserValuesOnSignOut(AuthStateSource *source);
    // How many userHolder() objects exist for the current user (for tests).
    int userHolderCount() const;
    // True while an auto-disposed value or any family member of this name is held by someone.
    bool isAlive(const std::string &name) const;
    // True when a service of this name has been created.
    bool has(const std::string &name) const { return m_index.count(name) != 0; }

private:
    enum class Scope { run, user };
    struct Entry {
        std::string name;
        std::type_index type = typeid(void);
        std::shared_ptr<void> object;
        std::function<void()> dispose;
        AsyncValueBase *async = nullptr;
        Scope scope = Scope::run;
    };

    template<typename T>
    T *provide(Scope scope, const std::string &name, const std::function<std::unique_ptr<T>()> &make,
               std::function<void(T &)> onDispose)
    {
        if (auto it = m_index.find(name); it != m_index.end()) {
            const Entry &found = m_entries[it->second];
            checkType(name, found.type, typeid(T));
            return static_cast<T *>(found.object.get());
        }
        checkCreation(name);
        m_creating.push_back(name);
        std::unique_ptr<T> made = make();  // may create the services it is made from first
        m_creating.pop_back();
        std::shared_ptr<T> owned(made.release());
        Entry e;
        e.name = name;
        e.type = typeid(T);
        e.object = owned;
        e.scope = scope;
        if (onDispose)
            e.dispose = [owned, onDispose] { onDispose(*owned); };
        if constexpr (std::is_base_of_v<AsyncValueBase, T>)
            e.async = owned.get();
        m_index.emplace(name, m_entries.size());
        m_entries.push_back(std::move(e));
        return owned.get();
    }
    struct AutoSlot {
        std::weak_ptr<AsyncValueBase> value;
        std::type_index type;
    };
    struct FamilySlot {
        std::shared_ptr<void> members;
        std::function<std::vector<std::shared_ptr<AsyncValueBase>>()> live;
        std::type_index type;
    };

    template<typename T>
    static std::shared_ptr<AsyncValue<T>> makeShared(typename AsyncValue<T>::Loader loader)
    {
        // deleteLater: the last holder may let go inside a signal of the value itself.
        return std::shared_ptr<AsyncValue<T>>(new AsyncValue<T>(std::move(loader)),
                                              [](AsyncValue<T> *p) { p->deleteLater(); });
    }
    void checkCreation(const std::string &name);
    // Throws std::logic_error when `name` was made as another type than `asked`.
    static void checkType(const std::string &name, std::type_index made, std::type_index asked);
    // The platform's credential store (an in-memory one when the platform has none).
    static std::unique_ptr<SecureStore> makePlatformSecureStore();

    AppConfig m_config;
    std::vector<Entry> m_entries;  // creation order
    std::unordered_map<std::string, std::size_t> m_index;
    std::unordered_map<std::string, AutoSlot> m_auto;
    std::unordered_map<std::string, FamilySlot> m_families;
    std::vector<std::string> m_creating;
    // The user's holders let go of at the last change of user, destroyed at the next one.
    std::vector<std::shared_ptr<void>> m_retired;
    bool m_disposed = false;
};

} // namespace dersova
