#pragma once
// The development server: REST endpoints under /api/v1 over an SQLite store, files under
// /storage/, bearer tokens, role checks, seeded demo data and an optional fault mode.
// This class starts the store and the HTTP layer and dispatches requests through the route
// table; the endpoints live in routes/, one file per resource.

#include "api.h"
#include "faults.h"
#include "http_layer.h"
#include "idempotency.h"
#include "sign_in_limiter.h"
#include "sqlite_db.h"

#include <atomic>

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <optional>

#include <memory>

namespace dersova::devserver {

struct DevServerOptions {
    quint16 port = 8080;
    QString dbPath;                       // the SQLite file; created and seeded when absent
    QString demoPassword = QStringLiteral("demo12345");  // used only when seeding
    QHostAddress bind = QHostAddress::LocalHost;
    FaultSpec faults;
    int passwordIterations = 100000;      // PBKDF2-HMAC-SHA256 rounds for new hashes
    QString latestVersion;                // the newest desktop version offered by /app/latest
    QString latestUrl;
    QString latestNotes;
    bool latestCritical = false;
    bool logRequests = true;
    // Failed sign-ins allowed per login and per client address within the window; past them a
    // sign-in is answered 429 until the oldest failure leaves the window.
    int maxFailedSignInsPerLogin = 5;
    int maxFailedSignInsPerAddress = 30;
    int signInWindowMs = 10 * 60 * 1000;
};

class DevServer : public QObject
{
    Q_OBJECT
public:
    explicit DevServer(DevServerOptions options, QObject *parent = nullptr);
    ~DevServer() override;

    // Opens (or creates and seeds) the store and starts listening. False with a reason on failure.
    bool start(QString *error);
    quint16 port() const;
    bool seededNow() const { return m_seededNow; }
    QString storageRoot() const { return m_storageRoot; }

    // The demo sign-ins (login e-mail, phone, role), in the order they are printed.
    struct DemoLogin {
        QString email;
        QString phone;
        QString role;
    };
    static QList<DemoLogin> demoLogins();

    // Handles one request (public for tests that do not need sockets). The answer may be
    // deferred (HttpResponse::deferred).
    HttpResponse handle(const HttpRequest &request);

    // Runs `work` on a worker thread (never the network thread), then `done` with its result on
    // this object's thread. `done` is not called when the server is destroyed first; the
    // destructor waits for running work.
    void offThread(std::function<bool()> work, std::function<void(bool)> done);
    // How many pieces of such work have begun on a worker (for tests that must know a check is
    // under way).
    int offThreadWorkBegun() const { return m_workBegun.load(); }
    // Runs `work` in a transaction of its own, kept only for a 2xx/3xx answer; a refusal thrown
    // inside becomes the answer. For the later part of a deferred answer.
    HttpResponse inTransaction(const std::function<HttpResponse()> &work);
    SqliteDb &db() { return m_db; }
    const DevServerOptions &options() const { return m_options; }
    SignInLimiter &failedSignInsPerLogin() { return m_loginFailures; }
    SignInLimiter &failedSignInsPerAddress() { return m_addressFailures; }
    // Wrong current passwords per account (its id) in password changes, limited as sign-ins
    // per login are.
    SignInLimiter &failedPasswordChecks() { return m_passwordFailures; }

    // The largest body a route takes unless it says otherwise (Route::maxBodyBytes).
    static constexpr qint64 kMaxJsonBodyBytes = 4 * 1024 * 1024;

private:
    bool openStore(QString *error);
    struct Admitted {
        const Route *route = nullptr;  // null for a stored file
        QStringList args;
        AuthUser user;
    };
    // The route, roles and token of a request, from its head only; the refusal when it fails.
    std::optional<HttpResponse> admit(const HttpRequest &req, Admitted *out);
    HttpLayer::Screening screen(const HttpRequest &head);
    HttpResponse route(const HttpRequest &req);

    DevServerOptions m_options;
    SqliteDb m_db;
    std::unique_ptr<HttpLayer> m_http;
    QString m_storageRoot;
    bool m_seededNow = false;
    RouteTable m_routes;  // built once, in the constructor
    SignInLimiter m_loginFailures;
    SignInLimiter m_addressFailures;
    SignInLimiter m_passwordFailures;
    QThreadPool m_workers;  // password hashing, off the network thread
    std::atomic<int> m_workBegun{0};
};

}  // namespace dersova::devserver
