/*
 * Starts the store and the listener, then takes each request from its head to its answer. The head
 * is screened first; the full request then passes the fault mode and runs through route() inside
 * one transaction, whose fate depends on the answer's status. Both stages use admit() to pick the
 * route and check token and role. Slow work leaves through offThread() and returns to this
 * object's thread, where inTransaction() can give a late answer a transaction of its own.
 */
#include "dev_server.h"

#include "accounts.h"
#include "routes/routes.h"
#include "storage.h"
#include "store.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRandomGenerator>

#include <optional>

namespace dersova::devserver {

namespace {

const QString kApiBase = QStringLiteral("/api/v1");

// The user of a valid, unrevoked bearer token of an active account.
std::optional<AuthUser> authenticate(SqliteDb &db, const HttpRequest &req)
{
    const QByteArray header = req.header("authorization");
    if (!header.startsWith("Bearer "))
        return std::nullopt;
    // 7 is the length of "Bearer ", which is matched with exactly this case and one space.
    const QByteArray token = header.mid(7).trimmed();
    // Lengths outside 16 to 256 bytes are turned away before any hashing or query.
    if (token.size() < 16 || token.size() > 256)
        return std::nullopt;
    // The tokens table is searched by SHA-256 digest, so the token itself is not what it holds.
    // The token's id is renamed because u.* brings an "id" column too, and that one must stay the
    // user's. Role and active state are read afresh on each call, so a change to either takes
    // effect at the next request.
    const QVariantMap row = db.one(
        QStringLiteral("SELECT t.id AS token_id, u.* FROM tokens t JOIN users u ON u.id = t.user_id "
                       "WHERE t.token_hash = ? AND t.revoked_at IS NULL AND u.is_active = 1"),
        {sha256(token)});
    if (row.isEmpty())
        return std::nullopt;
    AuthUser u;
    u.id = row.value(QStringLiteral("id")).toLongLong();
    u.uuid = row.value(QStringLiteral("uuid")).toString();
    u.role = row.value(QStringLiteral("role")).toString();
    u.tokenId = row.value(QStringLiteral("token_id")).toLongLong();
    // The whole users row, including the password columns that verifyPassword() reads.
    u.row = row;
    return u;
}

// The media type of a Content-Type value, in lower case, without its parameters.
QByteArray mediaType(const QByteArray &contentType)
{
    // "Application/JSON; charset=utf-8" becomes "application/json", so route() can compare with a
    // plain equality.
    const qsizetype semi = contentType.indexOf(';');
    return (semi < 0 ? contentType : contentType.left(semi)).trimmed().toLower();
}

}  // namespace

// The limiters read m_options rather than the parameter, which has been moved from by then. This
// relies on m_options being declared before them in the class, since members are initialized in
// declaration order.
DevServer::DevServer(DevServerOptions options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_loginFailures(m_options.maxFailedSignInsPerLogin, m_options.signInWindowMs)
    , m_addressFailures(m_options.maxFailedSignInsPerAddress, m_options.signInWindowMs)
    , m_passwordFailures(m_options.maxFailedSignInsPerLogin, m_options.signInWindowMs)
{
    // Two hashes at a time: sign-ins queue behind each other, never behind the network thread.
    m_workers.setMaxThreadCount(2);
    // The order of these calls matters only where two patterns fit a path with equally many
    // literals: the one added first wins. All routes must be in place before requests arrive, as
    // matches hold pointers into the table.
    addMiscRoutes(m_routes);
    addAuthRoutes(m_routes);
    addSettingsRoutes(m_routes);
    addStudentRoutes(m_routes);
    addSubjectRoutes(m_routes);
    addRoomRoutes(m_routes);
    addTeacherRoutes(m_routes);
    addGroupRoutes(m_routes);
    addScheduleRoutes(m_routes);
    addAttendanceRoutes(m_routes);
    addExamRoutes(m_routes);
    addSyncRoutes(m_routes);
    addPaymentRoutes(m_routes);
    addFinanceRoutes(m_routes);
    addSalaryRoutes(m_routes);
    addPdfRoutes(m_routes);
}

DevServer::~DevServer()
{
    // Work still queued is dropped; running work ends before the members it answers to go.
    m_workers.clear();
    // The pool's own destructor would wait too, but too late: m_workBegun is declared after the
    // pool and so is destroyed before it, while a running job may still use it.
    m_workers.waitForDone();
}

void DevServer::offThread(std::function<bool()> work, std::function<void(bool)> done)
{
    // The job captures this without owning it, which the wait in the destructor makes possible.
    // Only `work` runs on the pool thread, so anything it touches must be usable there; `done` may
    // use the server's members, as it runs on the object's own thread.
    m_workers.start([this, work = std::move(work), done = std::move(done)]() {
        ++m_workBegun;
        const bool result = work();
        // Queued to this object: dropped with it when the server is gone before it runs.
        QMetaObject::invokeMethod(this, [done, result] { done(result); }, Qt::QueuedConnection);
    });
}

// Must not be called from inside another call's work, as each call begins its own transaction. If
// the transaction cannot begin, the work is not run and the answer is 500.
HttpResponse DevServer::inTransaction(const std::function<HttpResponse()> &work)
{
    if (!m_db.begin())
        return serverError();
    HttpResponse r;
    try {
        r = work();
    } catch (const Refusal &refusal) {
        r = refusal.response;
    }
    // The status alone decides: a handler that wrote rows and then returns 404 or 422 loses them,
    // exactly as if it had thrown a Refusal.
    if (r.status >= 200 && r.status < 400) {
        // The work's success answer must not go out when its writes were not kept, so a failed
        // commit replaces it with 500.
        if (!m_db.commit()) {
            m_db.rollback();
            r = serverError();
        }
    } else {
        m_db.rollback();
    }
    return r;
}

QList<DevServer::DemoLogin> DevServer::demoLogins()
{
    return {
        {QStringLiteral("admin@demo.dersova"), QStringLiteral("+994501000001"), QStringLiteral("admin")},
        {QStringLiteral("teacher1@demo.dersova"), QStringLiteral("+994501000011"), QStringLiteral("teacher")},
        {QStringLiteral("student1@demo.dersova"), QStringLiteral("+994501000021"), QStringLiteral("student")},
        {QStringLiteral("parent1@demo.dersova"), QStringLiteral("+994501000031"), QStringLiteral("parent")},
    };
}

bool DevServer::start(QString *error)
{
    // Checked before anything is created, so a refused address leaves no socket and no database
    // file behind.
    if (!m_options.bind.isLoopback()) {
        if (error)
            *error = QStringLiteral("the development server listens on a loopback address only");
        return false;
    }
    // Listen first: a client that connects while a new database is being seeded waits in the
    // backlog and is answered as soon as the event loop runs, instead of being refused.
    m_http = std::make_unique<HttpLayer>([this](const HttpRequest &r) { return handle(r); });
    m_http->setLogging(m_options.logRequests);
    // Installed before listen(), so that the layer has its screening in place for the first
    // connection.
    m_http->setScreen([this](const HttpRequest &head) { return screen(head); });
    if (!m_http->listen(m_options.bind, m_options.port)) {
        if (error)
            *error = m_http->errorString();
        m_http.reset();
        return false;
    }
    if (!openStore(error)) {
        // Dropping the layer also makes port() return 0 again, as it does before a start.
        m_http.reset();
        return false;
    }
    return true;
}

quint16 DevServer::port() const { return m_http ? m_http->port() : 0; }

bool DevServer::openStore(QString *error)
{
    if (m_options.dbPath.isEmpty()) {
        if (error)
            *error = QStringLiteral("--db is required");
        return false;
    }
    const QFileInfo info(m_options.dbPath);
    // Must be determined before m_db.open(), which may create the file. An empty file counts as
    // new.
    const bool existed = info.exists() && info.size() > 0;
    QDir().mkpath(info.absolutePath());
    // The files live beside the database: "/data/dev.db" gets "/data/dev-storage". Only the last
    // suffix is cut, so "dev.test.db" gives "dev.test-storage".
    m_storageRoot = info.absolutePath() + QStringLiteral("/") + info.completeBaseName()
                    + QStringLiteral("-storage");
    QDir().mkpath(m_storageRoot);
    if (!m_db.open(info.absoluteFilePath(), error))
        return false;
    if (!createSchema(m_db, error))
        return false;
    // The count comes after createSchema(), because the query needs the users table. It also
    // catches a database file that exists but has no users, for example after an earlier start
    // ended before seeding them.
    if (!existed || m_db.one(QStringLiteral("SELECT COUNT(*) AS n FROM users")).value("n").toInt() == 0) {
        if (!seedDemoData(m_db, m_options, error))
            return false;
        m_seededNow = true;
    }
    if (!m_options.latestVersion.isEmpty()) {
        // Runs at each start with a version configured, not only when seeding; without one the
        // stored releases stay as they are. An empty URL or note is stored as NULL rather than as
        // empty text.
        m_db.exec(QStringLiteral("INSERT OR REPLACE INTO app_releases(platform, version, download_url, "
                                 "release_notes, is_critical) VALUES('windows', ?, ?, ?, ?)"),
                  {m_options.latestVersion, m_options.latestUrl.isEmpty() ? QVariant() : m_options.latestUrl,
                   m_options.latestNotes.isEmpty() ? QVariant() : m_options.latestNotes,
                   m_options.latestCritical ? 1 : 0});
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Requests: the fault mode, then one transaction per request, kept only for a 2xx/3xx answer.

HttpResponse DevServer::handle(const HttpRequest &request)
{
    const FaultSpec &f = m_options.faults;
    if (f.isActive()) {
        const double roll = QRandomGenerator::global()->generateDouble();
        // The roll lies in [0, 1), so a share of 0 drops nothing and a share of 1 drops
        // everything. Faults return before the transaction begins, so no handler runs and nothing
        // is written.
        if (roll < f.dropShare) {
            HttpResponse r;
            r.dropConnection = true;
            r.status = 0;
            r.delayMs = f.delayMs;
            return r;
        }
        double acc = 0.0;
        // A second, independent roll: the status shares apply to the requests that were not
        // dropped. They are added up until the roll falls below the sum. With 0.1 for 500 and 0.2
        // for 503, a roll of 0.25 passes 0.1 and stops at 0.3, giving 503; a roll of 0.5 passes
        // both and the request is handled normally.
        const double roll2 = QRandomGenerator::global()->generateDouble();
        for (const auto &s : f.statuses) {
            acc += s.second;
            if (roll2 < acc) {
                HttpResponse r = message(s.first, QStringLiteral("Server müvəqqəti əlçatan deyil."));
                r.delayMs = f.delayMs;
                return r;
            }
        }
    }
    HttpResponse r = inTransaction([this, &request] { return route(request); });
    if (r.deferred && f.delayMs > 0) {
        // The fault delay applies to the final answer.
        r.deferred = [inner = std::move(r.deferred), delay = f.delayMs](std::function<void(HttpResponse)> answer) {
            // Wraps the caller's callback, so the delay is set on the late response just before it
            // is passed on. The placeholder returned now gets no delay, which would otherwise be
            // added to the wait.
            inner([answer = std::move(answer), delay](HttpResponse later) {
                later.delayMs = delay;
                answer(std::move(later));
            });
        };
        return r;
    }
    r.delayMs = f.delayMs;
    return r;
}

// Admission is checked here on the head and again in route(), because handle() can be called
// without a screening and the handler needs the route, arguments and user that admit() fills in.
HttpLayer::Screening DevServer::screen(const HttpRequest &head)
{
    HttpLayer::Screening s;
    Admitted admitted;
    s.refusal = admit(head, &admitted);
    // The default limit also applies when no route was found and to stored files.
    s.maxBodyBytes = admitted.route && admitted.route->maxBodyBytes > 0 ? admitted.route->maxBodyBytes
                                                                        : kMaxJsonBodyBytes;
    return s;
}

// Dispatch: storage files, then the route table. The table finds the route of the path and
// method (405 with "Allow" for a known path with another method); then the route's roles are
// enforced (401 without a valid token, 403 for a role it does not admit). Needs only the head
// of the request, so the layer asks it before the body is taken.
std::optional<HttpResponse> DevServer::admit(const HttpRequest &req, Admitted *out)
{
    // Stored files need no token. For a GET, `out` keeps a null route, which is how route()
    // recognizes this case.
    if (req.path.startsWith(QStringLiteral("/storage/"))) {
        if (req.method != "GET")
            return message(405, QStringLiteral("Metod dəstəklənmir."));
        return std::nullopt;
    }
    // The slash is part of the prefix test so that "/api/v10" is not taken for "/api/v1".
    if (req.path != kApiBase && !req.path.startsWith(kApiBase + QLatin1Char('/')))
        return notFound();
    // "/api/v1/subjects/7" leaves "subjects" and "7". Doubled and trailing slashes vanish, so
    // "/api/v1/subjects/7/" finds the same route.
    const QStringList segments = req.path.mid(kApiBase.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const RouteTable::Match match = m_routes.find(req.method, segments);
    if (!match.route) {
        if (match.allowed.isEmpty())
            return notFound();
        HttpResponse resp = message(405, QStringLiteral("Bu metod dəstəklənmir."));
        resp.extraHeaders.append(qMakePair(QByteArray("Allow"), match.allowed.join(", ")));
        return resp;
    }
    // Filled in before the role check, so screen() sees the route's own body limit even when the
    // request is refused. The user is set only after the checks pass and stays empty on public
    // routes, even if a token was sent.
    out->route = match.route;
    out->args = match.args;
    const Route &r = *match.route;
    if (!r.roles.isPublic()) {
        const std::optional<AuthUser> user = authenticate(m_db, req);
        if (!user)
            return unauthorized();
        if (!r.roles.admits(user->role))
            return r.denied.isEmpty() ? forbidden() : message(403, r.denied);
        out->user = *user;
    }
    return std::nullopt;
}

HttpResponse DevServer::route(const HttpRequest &req)
{
    Admitted admitted;
    if (std::optional<HttpResponse> refusal = admit(req, &admitted))
        return *refusal;
    // No refusal and no route means a GET under "/storage/"; mid(9) removes that prefix, so
    // "/storage/a/b.png" asks for "a/b.png".
    if (!admitted.route)
        return serveStorage(m_storageRoot, req.path.mid(9));
    const Route &r = *admitted.route;

    // Positional initialization: the values must follow the order of the members of Ctx. The
    // context holds references to the request and the server's members, so work that outlives this
    // call must not keep using it.
    Ctx c{req, m_db, m_options, m_storageRoot, admitted.user, {}, false, admitted.args, this};
    // A body of another media type is not parsed here; the handler finds it in req.body, with
    // bodyIsObject false. An empty body is accepted even when declared as JSON, whereas a JSON
    // array is answered 400.
    if (!req.body.isEmpty() && mediaType(req.header("content-type")) == "application/json") {
        QJsonParseError err{};
        const QJsonDocument doc = QJsonDocument::fromJson(req.body, &err);
        if (err.error != QJsonParseError::NoError || !doc.isObject())
            return message(400, QStringLiteral("Sorğunun JSON gövdəsi oxunmadı."));
        c.body = doc.object();
        c.bodyIsObject = true;
    }
    // A write sent again under the key of an earlier one is answered with that one's answer.
    const QByteArray key = req.header("idempotency-key");
    // Keys are kept per user, so a request on a public route, where the user id is 0, is not
    // covered.
    const bool keyed = !key.isEmpty() && req.method != "GET" && c.user.id != 0;
    QByteArray fingerprint;
    if (keyed) {
        if (key.size() > IdempotencyStore::kMaxKeyLength)
            return message(400, QStringLiteral("Idempotency-Key çox uzundur."));
        // Ties the key to one exact request. The same key with a changed body gives another digest
        // and is answered 422 instead of with the earlier answer. The comparison is by bytes, so
        // even reordered JSON members count as a change.
        fingerprint = sha256(req.method + ' ' + req.path.toUtf8() + '\n' + req.body);
        const IdempotencyStore::Found found = IdempotencyStore::find(m_db, c.user.id, key, fingerprint, nowMs());
        if (found.lookup == IdempotencyStore::Lookup::mismatch)
            return message(422, QStringLiteral("Bu Idempotency-Key başqa sorğu ilə istifadə olunub."));
        // Returns before the handler, so the write is not carried out twice; the extra header lets
        // the client tell a replay from a first answer.
        if (found.lookup == IdempotencyStore::Lookup::replay) {
            HttpResponse replay = found.response;
            replay.extraHeaders.append(qMakePair(QByteArray("Idempotent-Replay"), QByteArray("true")));
            return replay;
        }
    }
    HttpResponse response;
    // Caught here, although inTransaction() catches refusals too, so that the status is known when
    // deciding whether to keep the answer. Only finished 2xx answers are kept: after a refusal the
    // client may try again with the same key and the handler runs anew, and a deferred response
    // has no final answer to store yet.
    try {
        response = r.handler(c);
    } catch (const Refusal &refusal) {
        response = refusal.response;
    }
    // Kept in the request's own transaction: the write and its answer are stored together.
    if (keyed && response.status >= 200 && response.status < 300 && !response.deferred)
        IdempotencyStore::store(m_db, c.user.id, key, fingerprint, response, nowMs());
    return response;
}

}  // namespace dersova::devserver
