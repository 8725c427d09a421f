#include "dev_server.h"

#include "multipart.h"
#include "pdf_report.h"
#include "validation.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QUuid>

namespace dersova::devserver {

namespace {

const QString kApiBase = QStringLiteral("/api/v1");

qint64 nowMs() { return QDateTime::currentMSecsSinceEpoch(); }

QJsonValue isoOrNull(const QVariant &ms)
{
    if (ms.isNull() || !ms.isValid())
        return QJsonValue::Null;
    return QDateTime::fromMSecsSinceEpoch(ms.toLongLong(), Qt::UTC).toString(Qt::ISODateWithMs);
}

QJsonValue textOrNull(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return QJsonValue::Null;
    return v.toString();
}

QJsonValue intOrNull(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return QJsonValue::Null;
    return v.toLongLong();
}

HttpResponse jsonResponse(int status, const QJsonObject &body)
{
    HttpResponse r;
    r.status = status;
    r.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    return r;
}

HttpResponse message(int status, const QString &text)
{
    return jsonResponse(status, QJsonObject{{QStringLiteral("message"), text}});
}

HttpResponse data(int status, const QJsonValue &value)
{
    return jsonResponse(status, QJsonObject{{QStringLiteral("data"), value}});
}

HttpResponse invalid(const FieldErrors &errors, const QString &text = {})
{
    QJsonObject e;
    for (auto it = errors.cbegin(); it != errors.cend(); ++it)
        e.insert(it.key(), QJsonArray::fromStringList(it.value()));
    QString msg = text;
    if (msg.isEmpty())
        msg = errors.isEmpty() ? QStringLiteral("Daxil edilən məlumatlar yanlışdır.")
                               : errors.first().value(0);
    return jsonResponse(422, QJsonObject{{QStringLiteral("message"), msg}, {QStringLiteral("errors"), e}});
}

HttpResponse unauthorized() { return message(401, QStringLiteral("Giriş tələb olunur.")); }
HttpResponse forbidden() { return message(403, QStringLiteral("Bu əməliyyat üçün icazə yoxdur.")); }
HttpResponse forbiddenRecord() { return message(403, QStringLiteral("Bu qeydə girişiniz yoxdur.")); }
HttpResponse notFound() { return message(404, QStringLiteral("Tapılmadı")); }
HttpResponse studentNotFound() { return message(404, QStringLiteral("Tələbə tapılmadı.")); }
HttpResponse serverError() { return message(500, QStringLiteral("Server xətası.")); }

QByteArray sha256(const QByteArray &in) { return QCryptographicHash::hash(in, QCryptographicHash::Sha256); }

bool constantTimeEquals(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

QByteArray randomBytes(int n)
{
    QByteArray out(n, Qt::Uninitialized);
    for (int i = 0; i < n; ++i)
        out[i] = static_cast<char>(QRandomGenerator::system()->bounded(256));
    return out;
}

QJsonArray jsonArrayOf(const QVariant &v)
{
    return QJsonDocument::fromJson(v.toString().toUtf8()).array();
}

QJsonObject jsonObjectOf(const QVariant &v)
{
    return QJsonDocument::fromJson(v.toString().toUtf8()).object();
}

QString escapeLike(const QString &text)
{
    QString out;
    for (const QChar ch : text) {
        if (ch == QLatin1Char('\\') || ch == QLatin1Char('%') || ch == QLatin1Char('_'))
            out += QLatin1Char('\\');
        out += ch;
    }
    return out;
}

const QStringList kStudentTextFields = {
    QStringLiteral("first_name"),     QStringLiteral("last_name"),      QStringLiteral("father_name"),
    QStringLiteral("phone"),          QStringLiteral("email"),          QStringLiteral("address"),
    QStringLiteral("parent_name"),    QStringLiteral("parent_phone"),   QStringLiteral("parent_relation"),
    QStringLiteral("school_name"),    QStringLiteral("school_grade"),   QStringLiteral("leave_reason"),
    QStringLiteral("id_card_number"), QStringLiteral("discount_reason"), QStringLiteral("whatsapp_phone"),
};
const QStringList kStudentDateFields = {QStringLiteral("birth_date"), QStringLiteral("registration_date"),
                                        QStringLiteral("leave_date")};
const QStringList kStudentStatuses = {QStringLiteral("active"), QStringLiteral("frozen"),
                                      QStringLiteral("graduated"), QStringLiteral("left")};

}  // namespace

struct DevServer::Ctx {
    const HttpRequest &req;
    std::optional<AuthUser> user;
    QJsonObject body;
    bool bodyIsObject = false;
};

DevServer::DevServer(DevServerOptions options, QObject *parent)
    : QObject(parent), m_options(std::move(options))
{
}

DevServer::~DevServer() = default;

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
    if (!m_options.bind.isLoopback()) {
        if (error)
            *error = QStringLiteral("the development server listens on a loopback address only");
        return false;
    }
    // Listen first: a client that connects while a new database is being seeded waits in the
    // backlog and is answered as soon as the event loop runs, instead of being refused.
    m_http = std::make_unique<HttpLayer>([this](const HttpRequest &r) { return handle(r); });
    m_http->setLogging(m_options.logRequests);
    if (!m_http->listen(m_options.bind, m_options.port)) {
        if (error)
            *error = m_http->errorString();
        m_http.reset();
        return false;
    }
    if (!openStore(error)) {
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
    const bool existed = info.exists() && info.size() > 0;
    QDir().mkpath(info.absolutePath());
    m_storageRoot = info.absolutePath() + QStringLiteral("/") + info.completeBaseName()
                    + QStringLiteral("-storage");
    QDir().mkpath(m_storageRoot);
    if (!m_db.open(info.absoluteFilePath(), error))
        return false;
    if (!createSchema(error))
        return false;
    if (!existed || m_db.one(QStringLiteral("SELECT COUNT(*) AS n FROM users")).value("n").toInt() == 0) {
        if (!seed(error))
            return false;
        m_seededNow = true;
    }
    if (!m_options.latestVersion.isEmpty()) {
        m_db.exec(QStringLiteral("INSERT OR REPLACE INTO app_releases(platform, version, download_url, "
                                 "release_notes, is_critical) VALUES('windows', ?, ?, ?, ?)"),
                  {m_options.latestVersion, m_options.latestUrl.isEmpty() ? QVariant() : m_options.latestUrl,
                   m_options.latestNotes.isEmpty() ? QVariant() : m_options.latestNotes,
                   m_options.latestCritical ? 1 : 0});
    }
    return true;
}

bool DevServer::createSchema(QString *error)
{
    const bool ok = m_db.script(QStringLiteral(R"SQL(
CREATE TABLE IF NOT EXISTS users (
  id INTEGER PRIMARY KEY,
  uuid TEXT NOT NULL UNIQUE,
  email TEXT UNIQUE COLLATE NOCASE,
  phone TEXT UNIQUE,
  full_name TEXT NOT NULL,
  role TEXT NOT NULL CHECK (role IN ('admin','teacher','student','parent')),
  avatar_path TEXT,
  is_active INTEGER NOT NULL DEFAULT 1,
  password_salt BLOB NOT NULL,
  password_hash BLOB NOT NULL,
  password_iterations INTEGER NOT NULL,
  last_login_at INTEGER,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS tokens (
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id),
  token_hash BLOB NOT NULL UNIQUE,
  device_name TEXT,
  created_at INTEGER NOT NULL,
  revoked_at INTEGER
);
CREATE TABLE IF NOT EXISTS students (
  id INTEGER PRIMARY KEY,
  uuid TEXT NOT NULL UNIQUE,
  user_id INTEGER REFERENCES users(id),
  first_name TEXT NOT NULL,
  last_name TEXT NOT NULL,
  father_name TEXT, birth_date TEXT, gender TEXT, phone TEXT, email TEXT, address TEXT,
  photo_path TEXT, parent_name TEXT, parent_phone TEXT, parent_relation TEXT,
  school_name TEXT, school_grade TEXT,
  status TEXT NOT NULL DEFAULT 'active',
  registration_date TEXT, leave_date TEXT, leave_reason TEXT, id_card_number TEXT,
  discount_percent REAL NOT NULL DEFAULT 0,
  discount_reason TEXT, whatsapp_phone TEXT, callmebot_apikey TEXT,
  notify_parent INTEGER NOT NULL DEFAULT 1,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  deleted_at INTEGER
);
CREATE INDEX IF NOT EXISTS students_updated ON students(updated_at);
CREATE TABLE IF NOT EXISTS parent_children (
  parent_user_id INTEGER NOT NULL REFERENCES users(id),
  student_id INTEGER NOT NULL REFERENCES students(id),
  PRIMARY KEY (parent_user_id, student_id)
);
CREATE TABLE IF NOT EXISTS settings (
  id INTEGER PRIMARY KEY,
  uuid TEXT NOT NULL UNIQUE,
  center_name TEXT NOT NULL,
  address TEXT, phones TEXT NOT NULL DEFAULT '[]', email TEXT, logo_path TEXT,
  social_links TEXT NOT NULL DEFAULT '{}', working_hours TEXT NOT NULL DEFAULT '{}',
  holidays TEXT NOT NULL DEFAULT '[]', currency TEXT NOT NULL DEFAULT 'AZN',
  tax_id TEXT, callmebot_admin_phone TEXT, callmebot_admin_apikey TEXT,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS app_releases (
  platform TEXT PRIMARY KEY,
  version TEXT NOT NULL,
  download_url TEXT,
  release_notes TEXT,
  is_critical INTEGER NOT NULL DEFAULT 0
);
PRAGMA user_version = 1;
)SQL"));
    if (!ok && error)
        *error = m_db.lastError();
    return ok;
}

// ---------------------------------------------------------------------------------------------
// Dispatch

HttpResponse DevServer::handle(const HttpRequest &request)
{
    const FaultSpec &f = m_options.faults;
    if (f.isActive()) {
        const double roll = QRandomGenerator::global()->generateDouble();
        if (roll < f.dropShare) {
            HttpResponse r;
            r.dropConnection = true;
            r.status = 0;
            r.delayMs = f.delayMs;
            return r;
        }
        double acc = 0.0;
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
    HttpResponse r;
    if (!m_db.begin()) {
        r = serverError();
    } else {
        r = route(request);
        if (r.status >= 200 && r.status < 400) {
            if (!m_db.commit()) {
                m_db.rollback();
                r = serverError();
            }
        } else {
            m_db.rollback();
        }
    }
    r.delayMs = f.delayMs;
    return r;
}

HttpResponse DevServer::route(const HttpRequest &req)
{
    if (req.path.startsWith(QStringLiteral("/storage/"))) {
        if (req.method != "GET")
            return message(405, QStringLiteral("Metod dəstəklənmir."));
        return serveStorage(req.path.mid(9));
    }
    if (req.path != kApiBase && !req.path.startsWith(kApiBase + QLatin1Char('/')))
        return notFound();
    const QStringList seg = req.path.mid(kApiBase.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);

    Ctx c{req, std::nullopt, {}, false};
    if (!req.body.isEmpty() && req.header("content-type").startsWith("application/json")) {
        QJsonParseError err{};
        const QJsonDocument doc = QJsonDocument::fromJson(req.body, &err);
        if (err.error != QJsonParseError::NoError || !doc.isObject())
            return message(400, QStringLiteral("Sorğunun JSON gövdəsi oxunmadı."));
        c.body = doc.object();
        c.bodyIsObject = true;
    }

    using H = std::function<HttpResponse(Ctx &, const QStringList &)>;
    struct Route {
        QByteArray method;
        QStringList pattern;  // "*" matches one segment
        bool needsAuth;
        H handler;
    };
    auto P = [](const char *p) { return QString::fromLatin1(p).split(QLatin1Char('/'), Qt::SkipEmptyParts); };
    const QList<Route> routes = {
        {"GET", P("health"), false, [](Ctx &, const QStringList &) {
             return jsonResponse(200, QJsonObject{{QStringLiteral("status"), QStringLiteral("ok")}});
         }},
        {"POST", P("auth/login"), false, [this](Ctx &c, const QStringList &) { return login(c); }},
        {"GET", P("auth/me"), true, [this](Ctx &c, const QStringList &) { return me(c); }},
        {"PUT", P("auth/me"), true, [this](Ctx &c, const QStringList &) { return updateMe(c); }},
        {"POST", P("auth/logout"), true, [this](Ctx &c, const QStringList &) { return logout(c); }},
        {"POST", P("auth/change-password"), true, [this](Ctx &c, const QStringList &) { return changePassword(c); }},
        {"POST", P("auth/me/avatar"), true, [this](Ctx &c, const QStringList &) { return uploadAvatar(c); }},
        {"DELETE", P("auth/me/avatar"), true, [this](Ctx &c, const QStringList &) { return deleteAvatar(c); }},
        {"GET", P("branding"), false, [this](Ctx &c, const QStringList &) { return branding(c); }},
        {"GET", P("branding/logo"), false, [this](Ctx &c, const QStringList &) { return brandingLogo(c); }},
        {"GET", P("settings/center"), true, [this](Ctx &c, const QStringList &) { return getSettings(c); }},
        {"PUT", P("settings/center"), true, [this](Ctx &c, const QStringList &) { return putSettings(c, {}); }},
        {"POST", P("settings/center/logo"), true, [this](Ctx &c, const QStringList &) { return uploadLogo(c); }},
        {"DELETE", P("settings/center/logo"), true, [this](Ctx &c, const QStringList &) { return deleteLogo(c); }},
        {"PUT", P("settings/center/*"), true, [this](Ctx &c, const QStringList &a) { return putSettings(c, a[0]); }},
        {"GET", P("students"), true, [this](Ctx &c, const QStringList &) { return listStudents(c); }},
        {"POST", P("students"), true, [this](Ctx &c, const QStringList &) { return createStudent(c); }},
        {"GET", P("students/*"), true, [this](Ctx &c, const QStringList &a) { return getStudent(c, a[0]); }},
        {"PUT", P("students/*"), true, [this](Ctx &c, const QStringList &a) { return updateStudent(c, a[0]); }},
        {"DELETE", P("students/*"), true, [this](Ctx &c, const QStringList &a) { return deleteStudent(c, a[0]); }},
        {"POST", P("students/*/photo"), true, [this](Ctx &c, const QStringList &a) { return uploadStudentPhoto(c, a[0]); }},
        {"DELETE", P("students/*/photo"), true, [this](Ctx &c, const QStringList &a) { return deleteStudentPhoto(c, a[0]); }},
        {"POST", P("students/*/account"), true, [this](Ctx &c, const QStringList &a) { return createStudentAccount(c, a[0]); }},
        {"GET", P("sync/pull"), true, [this](Ctx &c, const QStringList &) { return syncPull(c); }},
        {"GET", P("app/latest"), false, [this](Ctx &c, const QStringList &) { return appLatest(c); }},
        {"GET", P("pdf/student/*"), true, [this](Ctx &c, const QStringList &a) { return studentPdf(c, a[0]); }},
    };

    // The literal "logo" segment wins over a settings uuid.
    QByteArrayList allowed;
    for (const Route &r : routes) {
        if (r.pattern.size() != seg.size())
            continue;
        QStringList args;
        bool match = true;
        for (int i = 0; i < seg.size(); ++i) {
            if (r.pattern[i] == QLatin1String("*"))
                args.append(seg[i]);
            else if (r.pattern[i] != seg[i]) {
                match = false;
                break;
            }
        }
        if (!match)
            continue;
        if (r.method != req.method) {
            allowed.append(r.method);
            continue;
        }
        if (r.needsAuth) {
            c.user = authenticate(req);
            if (!c.user)
                return unauthorized();
        }
        return r.handler(c, args);
    }
    if (!allowed.isEmpty()) {
        HttpResponse resp = message(405, QStringLiteral("Bu metod dəstəklənmir."));
        resp.extraHeaders.append(qMakePair(QByteArray("Allow"), allowed.join(", ")));
        return resp;
    }
    return notFound();
}

std::optional<AuthUser> DevServer::authenticate(const HttpRequest &req)
{
    const QByteArray header = req.header("authorization");
    if (!header.startsWith("Bearer "))
        return std::nullopt;
    const QByteArray token = header.mid(7).trimmed();
    if (token.size() < 16 || token.size() > 256)
        return std::nullopt;
    const QVariantMap row = m_db.one(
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
    u.row = row;
    return u;
}

// ---------------------------------------------------------------------------------------------
// Passwords and tokens

QByteArray DevServer::hashPassword(const QString &password, const QByteArray &salt, int iterations) const
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt,
                                              iterations, 32);
}

bool DevServer::verifyPassword(const QVariantMap &userRow, const QString &password) const
{
    const QByteArray salt = userRow.value(QStringLiteral("password_salt")).toByteArray();
    const QByteArray stored = userRow.value(QStringLiteral("password_hash")).toByteArray();
    const int iterations = userRow.value(QStringLiteral("password_iterations")).toInt();
    if (salt.isEmpty() || stored.isEmpty() || iterations <= 0)
        return false;
    return constantTimeEquals(hashPassword(password, salt, iterations), stored);
}

QString DevServer::issueToken(qint64 userId, const QString &deviceName)
{
    const QByteArray token = randomBytes(32).toHex();
    m_db.exec(QStringLiteral("INSERT INTO tokens(user_id, token_hash, device_name, created_at) VALUES(?,?,?,?)"),
              {userId, sha256(token), deviceName.left(100), nowMs()});
    return QString::fromLatin1(token);
}

// ---------------------------------------------------------------------------------------------
// JSON forms

QJsonObject DevServer::userJson(const QVariantMap &row) const
{
    return QJsonObject{
        {QStringLiteral("id"), row.value(QStringLiteral("id")).toLongLong()},
        {QStringLiteral("uuid"), row.value(QStringLiteral("uuid")).toString()},
        {QStringLiteral("email"), textOrNull(row.value(QStringLiteral("email")))},
        {QStringLiteral("phone"), textOrNull(row.value(QStringLiteral("phone")))},
        {QStringLiteral("full_name"), row.value(QStringLiteral("full_name")).toString()},
        {QStringLiteral("role"), row.value(QStringLiteral("role")).toString()},
        {QStringLiteral("avatar_path"), textOrNull(row.value(QStringLiteral("avatar_path")))},
        {QStringLiteral("is_active"), row.value(QStringLiteral("is_active")).toInt() != 0},
        {QStringLiteral("last_login_at"), isoOrNull(row.value(QStringLiteral("last_login_at")))},
        {QStringLiteral("created_at"), isoOrNull(row.value(QStringLiteral("created_at")))},
        {QStringLiteral("updated_at"), isoOrNull(row.value(QStringLiteral("updated_at")))},
    };
}

QJsonObject DevServer::studentJson(const QVariantMap &row) const
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), row.value(QStringLiteral("id")).toLongLong());
    o.insert(QStringLiteral("uuid"), row.value(QStringLiteral("uuid")).toString());
    o.insert(QStringLiteral("user_id"), intOrNull(row.value(QStringLiteral("user_id"))));
    for (const QString &f : kStudentTextFields)
        o.insert(f, textOrNull(row.value(f)));
    for (const QString &f : kStudentDateFields)
        o.insert(f, textOrNull(row.value(f)));
    o.insert(QStringLiteral("gender"), textOrNull(row.value(QStringLiteral("gender"))));
    o.insert(QStringLiteral("photo_path"), textOrNull(row.value(QStringLiteral("photo_path"))));
    o.insert(QStringLiteral("status"), row.value(QStringLiteral("status")).toString());
    o.insert(QStringLiteral("discount_percent"), row.value(QStringLiteral("discount_percent")).toDouble());
    o.insert(QStringLiteral("has_callmebot_apikey"),
             !row.value(QStringLiteral("callmebot_apikey")).toString().isEmpty());
    o.insert(QStringLiteral("notify_parent"), row.value(QStringLiteral("notify_parent")).toInt() != 0);
    o.insert(QStringLiteral("created_at"), isoOrNull(row.value(QStringLiteral("created_at"))));
    o.insert(QStringLiteral("updated_at"), isoOrNull(row.value(QStringLiteral("updated_at"))));
    o.insert(QStringLiteral("deleted_at"), isoOrNull(row.value(QStringLiteral("deleted_at"))));
    return o;
}

QJsonObject DevServer::settingsJson(const QVariantMap &row) const
{
    return QJsonObject{
        {QStringLiteral("id"), row.value(QStringLiteral("id")).toLongLong()},
        {QStringLiteral("uuid"), row.value(QStringLiteral("uuid")).toString()},
        {QStringLiteral("center_name"), row.value(QStringLiteral("center_name")).toString()},
        {QStringLiteral("address"), textOrNull(row.value(QStringLiteral("address")))},
        {QStringLiteral("phones"), jsonArrayOf(row.value(QStringLiteral("phones")))},
        {QStringLiteral("email"), textOrNull(row.value(QStringLiteral("email")))},
        {QStringLiteral("logo_path"), textOrNull(row.value(QStringLiteral("logo_path")))},
        {QStringLiteral("social_links"), jsonObjectOf(row.value(QStringLiteral("social_links")))},
        {QStringLiteral("working_hours"), jsonObjectOf(row.value(QStringLiteral("working_hours")))},
        {QStringLiteral("holidays"), jsonArrayOf(row.value(QStringLiteral("holidays")))},
        {QStringLiteral("currency"), row.value(QStringLiteral("currency")).toString()},
        {QStringLiteral("tax_id"), textOrNull(row.value(QStringLiteral("tax_id")))},
        {QStringLiteral("callmebot_admin_phone"), textOrNull(row.value(QStringLiteral("callmebot_admin_phone")))},
        {QStringLiteral("has_callmebot_apikey"),
         !row.value(QStringLiteral("callmebot_admin_apikey")).toString().isEmpty()},
        {QStringLiteral("created_at"), isoOrNull(row.value(QStringLiteral("created_at")))},
        {QStringLiteral("updated_at"), isoOrNull(row.value(QStringLiteral("updated_at")))},
    };
}

QVariantMap DevServer::settingsRow()
{
    return m_db.one(QStringLiteral("SELECT * FROM settings ORDER BY id LIMIT 1"));
}

QVariantMap DevServer::studentByUuid(const QString &uuid, bool includeDeleted)
{
    return m_db.one(includeDeleted ? QStringLiteral("SELECT * FROM students WHERE uuid = ?")
                                   : QStringLiteral("SELECT * FROM students WHERE uuid = ? AND deleted_at IS NULL"),
                    {uuid});
}

bool DevServer::canReadStudent(const AuthUser &user, const QVariantMap &student)
{
    if (user.role == QLatin1String("admin") || user.role == QLatin1String("teacher"))
        return true;
    if (user.role == QLatin1String("student"))
        return student.value(QStringLiteral("user_id")).toLongLong() == user.id;
    if (user.role == QLatin1String("parent"))
        return !m_db.one(QStringLiteral("SELECT 1 AS x FROM parent_children WHERE parent_user_id = ? AND student_id = ?"),
                         {user.id, student.value(QStringLiteral("id"))}).isEmpty();
    return false;
}

QString DevServer::studentScopeSql(const AuthUser &user, QVariantList *params) const
{
    if (user.role == QLatin1String("admin") || user.role == QLatin1String("teacher"))
        return QStringLiteral("1");
    if (user.role == QLatin1String("student")) {
        params->append(user.id);
        return QStringLiteral("user_id = ?");
    }
    if (user.role == QLatin1String("parent")) {
        params->append(user.id);
        return QStringLiteral("id IN (SELECT student_id FROM parent_children WHERE parent_user_id = ?)");
    }
    return QStringLiteral("0");
}

// ---------------------------------------------------------------------------------------------
// Stored files

QString DevServer::storeUpload(const QString &folder, const QByteArray &bytes, const QString &ext)
{
    QDir(m_storageRoot).mkpath(folder);
    const QString name = folder + QLatin1Char('/') + QString::fromLatin1(randomBytes(12).toHex())
                         + QLatin1Char('.') + ext;
    QFile file(m_storageRoot + QLatin1Char('/') + name);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return name;
}

void DevServer::removeStored(const QString &relative)
{
    if (relative.isEmpty() || !isSafeStoragePath(relative))
        return;
    QFile::remove(m_storageRoot + QLatin1Char('/') + relative);
}

HttpResponse DevServer::serveStorage(const QString &relative)
{
    if (!isSafeStoragePath(relative))
        return notFound();
    const QString rootCanonical = QFileInfo(m_storageRoot).canonicalFilePath();
    const QFileInfo info(m_storageRoot + QLatin1Char('/') + relative);
    const QString canonical = info.canonicalFilePath();
    if (canonical.isEmpty() || !info.isFile() || !canonical.startsWith(rootCanonical + QLatin1Char('/')))
        return notFound();
    QFile file(canonical);
    if (!file.open(QIODevice::ReadOnly))
        return notFound();
    HttpResponse r;
    r.body = file.readAll();
    r.contentType = imageContentType(r.body);
    if (r.contentType.isEmpty())
        r.contentType = "application/octet-stream";
    r.extraHeaders.append(qMakePair(QByteArray("X-Content-Type-Options"), "nosniff"));
    return r;
}

// ---------------------------------------------------------------------------------------------
// Sign-in and profile

HttpResponse DevServer::login(Ctx &c)
{
    const QString loginText = c.body.value(QStringLiteral("login")).toString().trimmed();
    const QString password = c.body.value(QStringLiteral("password")).toString();
    FieldErrors errors;
    if (loginText.isEmpty())
        errors[QStringLiteral("login")] << QStringLiteral("Login daxil edin.");
    if (password.isEmpty())
        errors[QStringLiteral("password")] << QStringLiteral("Şifrə mütləqdir.");
    if (!errors.isEmpty())
        return invalid(errors);

    QVariantMap row;
    if (loginText.contains(QLatin1Char('@')))
        row = m_db.one(QStringLiteral("SELECT * FROM users WHERE email = ? COLLATE NOCASE"), {loginText});
    else
        row = m_db.one(QStringLiteral("SELECT * FROM users WHERE phone = ?"), {normalizePhone(loginText)});
    if (row.isEmpty()) {
        // Same work as for a known login, so the answer time does not tell which logins exist.
        hashPassword(password, QByteArray(16, '\0'), m_options.passwordIterations);
        return message(401, QStringLiteral("Giriş məlumatları yanlışdır."));
    }
    if (!verifyPassword(row, password))
        return message(401, QStringLiteral("Giriş məlumatları yanlışdır."));
    if (row.value(QStringLiteral("is_active")).toInt() == 0)
        return message(403, QStringLiteral("Hesabınız deaktiv edilib."));

    const qint64 id = row.value(QStringLiteral("id")).toLongLong();
    const QString device = c.body.value(QStringLiteral("device_name")).toString();
    const QString token = issueToken(id, device.isEmpty() ? QStringLiteral("naməlum") : device);
    m_db.exec(QStringLiteral("UPDATE users SET last_login_at = ? WHERE id = ?"), {nowMs(), id});
    row = m_db.one(QStringLiteral("SELECT * FROM users WHERE id = ?"), {id});
    return jsonResponse(200, QJsonObject{{QStringLiteral("token"), token}, {QStringLiteral("user"), userJson(row)}});
}

HttpResponse DevServer::me(Ctx &c)
{
    return jsonResponse(200, QJsonObject{{QStringLiteral("user"), userJson(c.user->row)}});
}

HttpResponse DevServer::updateMe(Ctx &c)
{
    FieldErrors errors;
    const QJsonValue nameValue = c.body.value(QStringLiteral("full_name"));
    const QString fullName = nameValue.toString().trimmed();
    if (!nameValue.isString() || fullName.isEmpty())
        errors[QStringLiteral("full_name")] << QStringLiteral("Ad mütləqdir.");
    else if (fullName.size() < 2)
        errors[QStringLiteral("full_name")] << QStringLiteral("Ad ən azı 2 simvol olmalıdır.");
    else if (fullName.size() > 150)
        errors[QStringLiteral("full_name")] << QStringLiteral("Ad çox uzundur.");

    // A member that is absent keeps the stored value: a profile save never leaves an account
    // without the e-mail or phone it signs in with.
    QVariant email = c.user->row.value(QStringLiteral("email"));
    QVariant phone = c.user->row.value(QStringLiteral("phone"));
    if (c.body.contains(QStringLiteral("email")) && !c.body.value(QStringLiteral("email")).isNull()) {
        const QString e = c.body.value(QStringLiteral("email")).toString().trimmed();
        if (!isValidEmail(e))
            errors[QStringLiteral("email")] << QStringLiteral("Email formatı yanlışdır.");
        else if (!m_db.one(QStringLiteral("SELECT 1 AS x FROM users WHERE email = ? COLLATE NOCASE AND id <> ?"),
                           {e, c.user->id}).isEmpty())
            errors[QStringLiteral("email")] << QStringLiteral("Bu email artıq istifadə olunur.");
        else
            email = e;
    }
    if (c.body.contains(QStringLiteral("phone")) && !c.body.value(QStringLiteral("phone")).isNull()) {
        const QString p = normalizePhone(c.body.value(QStringLiteral("phone")).toString());
        if (!isValidPhone(p))
            errors[QStringLiteral("phone")] << QStringLiteral("Telefon nömrəsi yanlışdır.");
        else if (!m_db.one(QStringLiteral("SELECT 1 AS x FROM users WHERE phone = ? AND id <> ?"), {p, c.user->id}).isEmpty())
            errors[QStringLiteral("phone")] << QStringLiteral("Bu telefon artıq istifadə olunur.");
        else
            phone = p;
    }
    if (!errors.isEmpty())
        return invalid(errors);
    m_db.exec(QStringLiteral("UPDATE users SET full_name = ?, email = ?, phone = ?, updated_at = ? WHERE id = ?"),
              {fullName, email, phone, nowMs(), c.user->id});
    const QVariantMap row = m_db.one(QStringLiteral("SELECT * FROM users WHERE id = ?"), {c.user->id});
    return jsonResponse(200, QJsonObject{{QStringLiteral("user"), userJson(row)}});
}

HttpResponse DevServer::logout(Ctx &c)
{
    m_db.exec(QStringLiteral("UPDATE tokens SET revoked_at = ? WHERE id = ?"), {nowMs(), c.user->tokenId});
    return message(200, QStringLiteral("Çıxış edildi."));
}

HttpResponse DevServer::changePassword(Ctx &c)
{
    const QString current = c.body.value(QStringLiteral("current_password")).toString();
    const QString next = c.body.value(QStringLiteral("new_password")).toString();
    const QString confirmation = c.body.value(QStringLiteral("new_password_confirmation")).toString();
    FieldErrors errors;
    if (current.isEmpty())
        errors[QStringLiteral("current_password")] << QStringLiteral("Cari şifrə mütləqdir.");
    else if (!verifyPassword(c.user->row, current))
        errors[QStringLiteral("current_password")] << QStringLiteral("Cari şifrə yanlışdır.");
    if (next.size() < 8)
        errors[QStringLiteral("new_password")] << QStringLiteral("Şifrə minimum 8 simvol olmalıdır.");
    else if (next != confirmation)
        errors[QStringLiteral("new_password")] << QStringLiteral("Şifrələr uyğun gəlmir.");
    if (!errors.isEmpty())
        return invalid(errors);
    const QByteArray salt = randomBytes(16);
    const qint64 now = nowMs();
    m_db.exec(QStringLiteral("UPDATE users SET password_salt = ?, password_hash = ?, password_iterations = ?, "
                             "updated_at = ? WHERE id = ?"),
              {salt, hashPassword(next, salt, m_options.passwordIterations), m_options.passwordIterations, now,
               c.user->id});
    // Other sessions of this user end; the one that changed the password stays signed in.
    m_db.exec(QStringLiteral("UPDATE tokens SET revoked_at = ? WHERE user_id = ? AND id <> ? AND revoked_at IS NULL"),
              {now, c.user->id, c.user->tokenId});
    return message(200, QStringLiteral("Şifrə uğurla dəyişdirildi."));
}

namespace {

// Reads one uploaded image part; on failure `failure` holds the answer.
std::optional<QPair<QByteArray, QString>> readImagePart(const HttpRequest &req, const QString &field,
                                                        qsizetype maxBytes, const QString &tooLarge,
                                                        HttpResponse *failure)
{
    const auto parts = parseMultipart(req.header("content-type"), req.body);
    if (!parts) {
        *failure = message(400, QStringLiteral("Fayl yüklənməsi oxuna bilmədi."));
        return std::nullopt;
    }
    for (const MultipartPart &p : *parts) {
        if (p.name != field)
            continue;
        if (p.data.isEmpty()) {
            *failure = invalid({{field, {QStringLiteral("Fayl boşdur.")}}});
            return std::nullopt;
        }
        if (p.data.size() > maxBytes) {
            *failure = invalid({{field, {tooLarge}}});
            return std::nullopt;
        }
        const QString ext = imageExtension(p.data);
        if (ext.isEmpty()) {
            *failure = invalid({{field, {QStringLiteral("Yalnız PNG, JPG və ya WebP şəkli yükləyin.")}}});
            return std::nullopt;
        }
        return qMakePair(p.data, ext);
    }
    *failure = invalid({{field, {QStringLiteral("Fayl seçilməyib.")}}});
    return std::nullopt;
}

}  // namespace

HttpResponse DevServer::uploadAvatar(Ctx &c)
{
    HttpResponse failure;
    const auto image = readImagePart(c.req, QStringLiteral("avatar"), 5 * 1024 * 1024,
                                     QStringLiteral("Şəkil 5 MB-dan böyük ola bilməz."), &failure);
    if (!image)
        return failure;
    const QString path = storeUpload(QStringLiteral("avatars"), image->first, image->second);
    if (path.isEmpty())
        return serverError();
    removeStored(c.user->row.value(QStringLiteral("avatar_path")).toString());
    m_db.exec(QStringLiteral("UPDATE users SET avatar_path = ?, updated_at = ? WHERE id = ?"), {path, nowMs(), c.user->id});
    const QVariantMap row = m_db.one(QStringLiteral("SELECT * FROM users WHERE id = ?"), {c.user->id});
    return jsonResponse(200, QJsonObject{{QStringLiteral("user"), userJson(row)}});
}

HttpResponse DevServer::deleteAvatar(Ctx &c)
{
    removeStored(c.user->row.value(QStringLiteral("avatar_path")).toString());
    m_db.exec(QStringLiteral("UPDATE users SET avatar_path = NULL, updated_at = ? WHERE id = ?"), {nowMs(), c.user->id});
    const QVariantMap row = m_db.one(QStringLiteral("SELECT * FROM users WHERE id = ?"), {c.user->id});
    return jsonResponse(200, QJsonObject{{QStringLiteral("user"), userJson(row)}});
}

// ---------------------------------------------------------------------------------------------
// Branding and settings

HttpResponse DevServer::branding(Ctx &)
{
    const QVariantMap s = settingsRow();
    return data(200, QJsonObject{
                         {QStringLiteral("center_name"), s.value(QStringLiteral("center_name"), QStringLiteral("Dersova")).toString()},
                         {QStringLiteral("address"), textOrNull(s.value(QStringLiteral("address")))},
                         {QStringLiteral("phones"), jsonArrayOf(s.value(QStringLiteral("phones")))},
                         {QStringLiteral("email"), textOrNull(s.value(QStringLiteral("email")))},
                         {QStringLiteral("has_logo"), !s.value(QStringLiteral("logo_path")).toString().isEmpty()},
                     });
}

HttpResponse DevServer::brandingLogo(Ctx &)
{
    const QString logo = settingsRow().value(QStringLiteral("logo_path")).toString();
    if (logo.isEmpty())
        return message(404, QStringLiteral("Logo yoxdur."));
    HttpResponse r = serveStorage(logo);
    r.extraHeaders.append(qMakePair(QByteArray("Cache-Control"), "no-cache"));
    return r;
}

HttpResponse DevServer::getSettings(Ctx &)
{
    const QVariantMap s = settingsRow();
    return data(200, s.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(settingsJson(s)));
}

HttpResponse DevServer::putSettings(Ctx &c, const QString &uuid)
{
    if (c.user->role != QLatin1String("admin"))
        return message(403, QStringLiteral("Yalnız müdriyyət edə bilər."));
    const QVariantMap current = settingsRow();
    if (current.isEmpty())
        return notFound();
    if (!uuid.isEmpty() && uuid != current.value(QStringLiteral("uuid")).toString())
        return message(404, QStringLiteral("Parametrlər tapılmadı."));
    if (!c.bodyIsObject)
        return invalid({{QStringLiteral("center_name"), {QStringLiteral("Mərkəz adı mütləqdir.")}}});

    SettingsInput in;
    FieldErrors errors;
    readSettingsBody(c.body, &in, &errors);
    if (!errors.isEmpty())
        return invalid(errors);
    QVariant apikey = current.value(QStringLiteral("callmebot_admin_apikey"));
    if (!in.apikey.isEmpty())
        apikey = in.apikey;
    // The logo path is managed by the logo endpoints only; a path in the body is ignored.
    m_db.exec(QStringLiteral("UPDATE settings SET center_name = ?, address = ?, phones = ?, email = ?, "
                             "social_links = ?, working_hours = ?, holidays = ?, currency = ?, tax_id = ?, "
                             "callmebot_admin_phone = ?, callmebot_admin_apikey = ?, updated_at = ? WHERE id = ?"),
              {in.centerName, in.address, in.phones, in.email, in.socialLinks, in.workingHours, in.holidays,
               in.currency, in.taxId, in.adminPhone, apikey, nowMs(), current.value(QStringLiteral("id"))});
    return data(200, settingsJson(settingsRow()));
}

HttpResponse DevServer::uploadLogo(Ctx &c)
{
    if (c.user->role != QLatin1String("admin"))
        return message(403, QStringLiteral("Yalnız müdriyyət edə bilər."));
    HttpResponse failure;
    const auto image = readImagePart(c.req, QStringLiteral("logo"), 2 * 1024 * 1024,
                                     QStringLiteral("Logo 2 MB-dan böyük ola bilməz."), &failure);
    if (!image)
        return failure;
    const QVariantMap s = settingsRow();
    const QString path = storeUpload(QStringLiteral("logos"), image->first, image->second);
    if (path.isEmpty() || s.isEmpty())
        return serverError();
    removeStored(s.value(QStringLiteral("logo_path")).toString());
    m_db.exec(QStringLiteral("UPDATE settings SET logo_path = ?, updated_at = ? WHERE id = ?"),
              {path, nowMs(), s.value(QStringLiteral("id"))});
    return data(200, settingsJson(settingsRow()));
}

HttpResponse DevServer::deleteLogo(Ctx &c)
{
    if (c.user->role != QLatin1String("admin"))
        return message(403, QStringLiteral("Yalnız müdriyyət edə bilər."));
    const QVariantMap s = settingsRow();
    if (s.isEmpty())
        return notFound();
    removeStored(s.value(QStringLiteral("logo_path")).toString());
    m_db.exec(QStringLiteral("UPDATE settings SET logo_path = NULL, updated_at = ? WHERE id = ?"),
              {nowMs(), s.value(QStringLiteral("id"))});
    return data(200, settingsJson(settingsRow()));
}

// ---------------------------------------------------------------------------------------------
// Students

HttpResponse DevServer::listStudents(Ctx &c)
{
    const HttpRequest &q = c.req;
    bool ok = false;
    int page = q.queryValue(QStringLiteral("page")).toInt(&ok);
    if (!ok || page < 1)
        page = 1;
    int perPage = q.queryValue(QStringLiteral("per_page")).toInt(&ok);
    if (!ok || perPage < 1)
        perPage = 15;
    perPage = qMin(perPage, 500);

    QVariantList params;
    QString where = QStringLiteral("deleted_at IS NULL AND ") + studentScopeSql(*c.user, &params);
    const QString status = q.queryValue(QStringLiteral("status"));
    if (!status.isEmpty()) {
        if (!kStudentStatuses.contains(status))
            return invalid({{QStringLiteral("status"), {QStringLiteral("Status yanlışdır.")}}});
        where += QStringLiteral(" AND status = ?");
        params.append(status);
    }
    const QString search = q.queryValue(QStringLiteral("search")).trimmed();
    if (!search.isEmpty()) {
        const QString pattern = QLatin1Char('%') + escapeLike(search.toLower()) + QLatin1Char('%');
        where += QStringLiteral(
            " AND (ulower(first_name) LIKE ?1x ESCAPE '\\' OR ulower(last_name) LIKE ?1x ESCAPE '\\'"
            " OR ulower(first_name || ' ' || last_name) LIKE ?1x ESCAPE '\\'"
            " OR ulower(COALESCE(phone, '')) LIKE ?1x ESCAPE '\\' OR ulower(COALESCE(email, '')) LIKE ?1x ESCAPE '\\')");
        where.replace(QStringLiteral("?1x"), QStringLiteral("?"));
        for (int i = 0; i < 5; ++i)
            params.append(pattern);
    }
    static const QStringList sortable = {QStringLiteral("created_at"), QStringLiteral("updated_at"),
                                         QStringLiteral("first_name"), QStringLiteral("last_name"),
                                         QStringLiteral("status"), QStringLiteral("registration_date"),
                                         QStringLiteral("birth_date")};
    QString sortBy = q.queryValue(QStringLiteral("sort_by"));
    if (!sortable.contains(sortBy))
        sortBy = QStringLiteral("created_at");
    const QString sortDir = q.queryValue(QStringLiteral("sort_dir")).toLower() == QLatin1String("asc")
                                ? QStringLiteral("ASC") : QStringLiteral("DESC");

    const qint64 total = m_db.one(QStringLiteral("SELECT COUNT(*) AS n FROM students WHERE ") + where, params)
                             .value(QStringLiteral("n")).toLongLong();
    QVariantList pageParams = params;
    pageParams << perPage << qint64(page - 1) * perPage;
    const auto rows = m_db.query(QStringLiteral("SELECT * FROM students WHERE ") + where + QStringLiteral(" ORDER BY ")
                                     + sortBy + QLatin1Char(' ') + sortDir + QStringLiteral(", id ") + sortDir
                                     + QStringLiteral(" LIMIT ? OFFSET ?"),
                                 pageParams);
    QJsonArray items;
    for (const QVariantMap &r : rows)
        items.append(studentJson(r));
    const qint64 lastPage = qMax<qint64>(1, (total + perPage - 1) / perPage);
    return jsonResponse(200, QJsonObject{
                                 {QStringLiteral("data"), items},
                                 {QStringLiteral("meta"), QJsonObject{{QStringLiteral("total"), total},
                                                                      {QStringLiteral("current_page"), page},
                                                                      {QStringLiteral("last_page"), lastPage},
                                                                      {QStringLiteral("per_page"), perPage}}},
                             });
}

namespace {

QVariantList studentValues(const StudentInput &in)
{
    QVariantList v;
    for (const QString &f : kStudentTextFields)
        v << in.texts.value(f);
    for (const QString &f : kStudentDateFields)
        v << in.dates.value(f);
    v << in.gender << in.status << in.discountPercent << (in.notifyParent ? 1 : 0);
    return v;
}

QString studentColumnsAssign()
{
    QStringList cols = kStudentTextFields + kStudentDateFields;
    cols << QStringLiteral("gender") << QStringLiteral("status") << QStringLiteral("discount_percent")
         << QStringLiteral("notify_parent");
    QStringList parts;
    for (const QString &c : cols)
        parts << c + QStringLiteral(" = ?");
    return parts.join(QStringLiteral(", "));
}

}  // namespace

HttpResponse DevServer::createStudent(Ctx &c)
{
    if (c.user->role != QLatin1String("admin"))
        return forbidden();
    StudentInput in;
    FieldErrors errors;
    readStudentBody(c.body, &in, &errors);
    QString uuid = c.body.value(QStringLiteral("uuid")).toString();
    if (c.body.contains(QStringLiteral("uuid")) && !isValidUuid(uuid))
        errors[QStringLiteral("uuid")] << QStringLiteral("UUID formatı yanlışdır.");
    if (!errors.isEmpty())
        return invalid(errors);
    if (uuid.isEmpty())
        uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    uuid = uuid.toLower();

    const QVariantMap existing = studentByUuid(uuid, true);
    const qint64 now = nowMs();
    if (!existing.isEmpty()) {
        // A repeated create of the same record (its first answer was lost) updates it instead
        // of making a second one; a deleted record's uuid cannot be reused.
        if (!existing.value(QStringLiteral("deleted_at")).isNull())
            return invalid({{QStringLiteral("uuid"), {QStringLiteral("Bu UUID artıq istifadə olunub.")}}});
        return updateStudent(c, uuid);
    }
    QVariantList values = studentValues(in);
    values << (in.apikey.isEmpty() ? QVariant() : QVariant(in.apikey)) << uuid << now << now;
    QStringList cols = kStudentTextFields + kStudentDateFields;
    cols << QStringLiteral("gender") << QStringLiteral("status") << QStringLiteral("discount_percent")
         << QStringLiteral("notify_parent") << QStringLiteral("callmebot_apikey") << QStringLiteral("uuid")
         << QStringLiteral("created_at") << QStringLiteral("updated_at");
    QStringList marks;
    for (int i = 0; i < cols.size(); ++i)
        marks << QStringLiteral("?");
    if (m_db.exec(QStringLiteral("INSERT INTO students(%1) VALUES(%2)").arg(cols.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                  values) < 0)
        return serverError();
    return data(201, studentJson(studentByUuid(uuid)));
}

HttpResponse DevServer::getStudent(Ctx &c, const QString &uuid)
{
    const QVariantMap s = studentByUuid(uuid);
    if (s.isEmpty())
        return studentNotFound();
    if (!canReadStudent(*c.user, s))
        return forbiddenRecord();
    return data(200, studentJson(s));
}

HttpResponse DevServer::updateStudent(Ctx &c, const QString &uuid)
{
    if (c.user->role != QLatin1String("admin"))
        return forbidden();
    const QVariantMap s = studentByUuid(uuid);
    if (s.isEmpty())
        return studentNotFound();
    StudentInput in;
    FieldErrors errors;
    readStudentBody(c.body, &in, &errors);
    if (c.body.contains(QStringLiteral("uuid")) && c.body.value(QStringLiteral("uuid")).toString().toLower() != uuid.toLower())
        errors[QStringLiteral("uuid")] << QStringLiteral("UUID dəyişdirilə bilməz.");
    if (!errors.isEmpty())
        return invalid(errors);
    QVariantList values = studentValues(in);
    // The messaging key is write-only: an update without it keeps the stored one.
    values << (in.apikey.isEmpty() ? s.value(QStringLiteral("callmebot_apikey")) : QVariant(in.apikey)) << nowMs()
           << s.value(QStringLiteral("id"));
    if (m_db.exec(QStringLiteral("UPDATE students SET ") + studentColumnsAssign()
                      + QStringLiteral(", callmebot_apikey = ?, updated_at = ? WHERE id = ?"),
                  values) < 0)
        return serverError();
    return data(200, studentJson(studentByUuid(s.value(QStringLiteral("uuid")).toString())));
}

HttpResponse DevServer::deleteStudent(Ctx &c, const QString &uuid)
{
    if (c.user->role != QLatin1String("admin"))
        return forbidden();
    const QVariantMap s = studentByUuid(uuid);
    if (s.isEmpty())
        return studentNotFound();
    const qint64 now = nowMs();
    m_db.exec(QStringLiteral("UPDATE students SET deleted_at = ?, updated_at = ? WHERE id = ?"),
              {now, now, s.value(QStringLiteral("id"))});
    // A removed student's sign-in stops working.
    if (!s.value(QStringLiteral("user_id")).isNull()) {
        m_db.exec(QStringLiteral("UPDATE users SET is_active = 0, updated_at = ? WHERE id = ?"),
                  {now, s.value(QStringLiteral("user_id"))});
        m_db.exec(QStringLiteral("UPDATE tokens SET revoked_at = ? WHERE user_id = ? AND revoked_at IS NULL"),
                  {now, s.value(QStringLiteral("user_id"))});
    }
    return message(200, QStringLiteral("Tələbə silindi."));
}

HttpResponse DevServer::uploadStudentPhoto(Ctx &c, const QString &uuid)
{
    if (c.user->role != QLatin1String("admin"))
        return forbidden();
    const QVariantMap s = studentByUuid(uuid);
    if (s.isEmpty())
        return studentNotFound();
    HttpResponse failure;
    const auto image = readImagePart(c.req, QStringLiteral("photo"), 5 * 1024 * 1024,
                                     QStringLiteral("Şəkil 5 MB-dan böyük ola bilməz."), &failure);
    if (!image)
        return failure;
    const QString path = storeUpload(QStringLiteral("students"), image->first, image->second);
    if (path.isEmpty())
        return serverError();
    removeStored(s.value(QStringLiteral("photo_path")).toString());
    m_db.exec(QStringLiteral("UPDATE students SET photo_path = ?, updated_at = ? WHERE id = ?"),
              {path, nowMs(), s.value(QStringLiteral("id"))});
    return data(200, studentJson(studentByUuid(uuid)));
}

HttpResponse DevServer::deleteStudentPhoto(Ctx &c, const QString &uuid)
{
    if (c.user->role != QLatin1String("admin"))
        return forbidden();
    const QVariantMap s = studentByUuid(uuid);
    if (s.isEmpty())
        return studentNotFound();
    removeStored(s.value(QStringLiteral("photo_path")).toString());
    m_db.exec(QStringLiteral("UPDATE students SET photo_path = NULL, updated_at = ? WHERE id = ?"),
              {nowMs(), s.value(QStringLiteral("id"))});
    return data(200, studentJson(studentByUuid(uuid)));
}

HttpResponse DevServer::createStudentAccount(Ctx &c, const QString &uuid)
{
    if (c.user->role != QLatin1String("admin"))
        return forbidden();
    const QVariantMap s = studentByUuid(uuid);
    if (s.isEmpty())
        return studentNotFound();
    if (!s.value(QStringLiteral("user_id")).isNull())
        return message(422, QStringLiteral("Bu tələbənin artıq hesabı var."));

    const QString email = c.body.value(QStringLiteral("email")).toString().trimmed();
    const QString phone = normalizePhone(c.body.value(QStringLiteral("phone")).toString());
    const QJsonValue passwordValue = c.body.value(QStringLiteral("password"));
    FieldErrors errors;
    if (email.isEmpty() && phone.isEmpty())
        errors[QStringLiteral("email")] << QStringLiteral("Email və ya telefon mütləqdir.");
    if (!email.isEmpty() && !isValidEmail(email))
        errors[QStringLiteral("email")] << QStringLiteral("Email formatı yanlışdır.");
    if (!phone.isEmpty() && !isValidPhone(phone))
        errors[QStringLiteral("phone")] << QStringLiteral("Telefon nömrəsi yanlışdır.");
    if (!passwordValue.isString() || passwordValue.toString().size() < 6)
        errors[QStringLiteral("password")] << QStringLiteral("Şifrə minimum 6 simvol olmalıdır.");
    if (!errors.isEmpty())
        return invalid(errors);
    if (!email.isEmpty() && !m_db.one(QStringLiteral("SELECT 1 AS x FROM users WHERE email = ? COLLATE NOCASE"), {email}).isEmpty())
        return invalid({{QStringLiteral("email"), {QStringLiteral("Bu email artıq istifadə olunur (taken).")}}},
                       QStringLiteral("Bu email artıq istifadə olunur (taken)."));
    if (!phone.isEmpty() && !m_db.one(QStringLiteral("SELECT 1 AS x FROM users WHERE phone = ?"), {phone}).isEmpty())
        return invalid({{QStringLiteral("phone"), {QStringLiteral("Bu telefon artıq istifadə olunur (taken).")}}},
                       QStringLiteral("Bu telefon artıq istifadə olunur (taken)."));

    const QByteArray salt = randomBytes(16);
    const qint64 now = nowMs();
    const QString userUuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString fullName = (s.value(QStringLiteral("first_name")).toString() + QLatin1Char(' ')
                              + s.value(QStringLiteral("last_name")).toString()).trimmed();
    if (m_db.exec(QStringLiteral("INSERT INTO users(uuid, email, phone, full_name, role, password_salt, password_hash, "
                                 "password_iterations, created_at, updated_at) VALUES(?,?,?,?,'student',?,?,?,?,?)"),
                  {userUuid, email.isEmpty() ? QVariant() : email, phone.isEmpty() ? QVariant() : phone, fullName, salt,
                   hashPassword(passwordValue.toString(), salt, m_options.passwordIterations),
                   m_options.passwordIterations, now, now}) < 0)
        return serverError();
    const qint64 userId = m_db.lastInsertId();
    m_db.exec(QStringLiteral("UPDATE students SET user_id = ?, updated_at = ? WHERE id = ?"),
              {userId, now, s.value(QStringLiteral("id"))});
    return data(201, QJsonObject{
                         {QStringLiteral("user_id"), userId},
                         {QStringLiteral("uuid"), userUuid},
                         {QStringLiteral("email"), email.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(email)},
                         {QStringLiteral("phone"), phone.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(phone)},
                         {QStringLiteral("full_name"), fullName},
                         {QStringLiteral("role"), QStringLiteral("student")},
                         {QStringLiteral("student_uuid"), s.value(QStringLiteral("uuid")).toString()},
                     });
}

// ---------------------------------------------------------------------------------------------
// Synchronisation, updates, documents

HttpResponse DevServer::syncPull(Ctx &c)
{
    const qint64 serverTime = nowMs();
    qint64 since = 0;
    const QString sinceText = c.req.queryValue(QStringLiteral("since"));
    if (!sinceText.isEmpty()) {
        QDateTime t = QDateTime::fromString(sinceText, Qt::ISODateWithMs);
        if (!t.isValid())
            t = QDateTime::fromString(sinceText, Qt::ISODate);
        if (!t.isValid())
            return invalid({{QStringLiteral("since"), {QStringLiteral("Tarix formatı yanlışdır.")}}});
        since = t.toMSecsSinceEpoch();
    }
    QVariantList params;
    const QString scope = studentScopeSql(*c.user, &params);
    QVariantList changedParams = params;
    changedParams << since;
    QJsonArray changed;
    for (const QVariantMap &r : m_db.query(QStringLiteral("SELECT * FROM students WHERE deleted_at IS NULL AND ") + scope
                                               + QStringLiteral(" AND updated_at >= ? ORDER BY updated_at, id"),
                                           changedParams))
        changed.append(studentJson(r));
    QJsonArray deleted;
    // Students and parents learn only of their own records' removal (links stay after a removal).
    QVariantList deletedParams = params;
    deletedParams << since;
    for (const QVariantMap &r : m_db.query(QStringLiteral("SELECT uuid FROM students WHERE deleted_at IS NOT NULL AND ")
                                               + scope + QStringLiteral(" AND deleted_at >= ? ORDER BY deleted_at"),
                                           deletedParams))
        deleted.append(r.value(QStringLiteral("uuid")).toString());

    QJsonArray settingsChanged;
    const QVariantMap s = settingsRow();
    if (!s.isEmpty() && s.value(QStringLiteral("updated_at")).toLongLong() >= since)
        settingsChanged.append(settingsJson(s));

    return jsonResponse(200, QJsonObject{
        {QStringLiteral("server_time"), isoOrNull(serverTime)},
        {QStringLiteral("tables"), QJsonObject{
            {QStringLiteral("students"), QJsonObject{{QStringLiteral("changed"), changed}, {QStringLiteral("deleted"), deleted}}},
            {QStringLiteral("settings"), QJsonObject{{QStringLiteral("changed"), settingsChanged}, {QStringLiteral("deleted"), QJsonArray()}}},
        }},
    });
}

HttpResponse DevServer::appLatest(Ctx &c)
{
    QString platform = c.req.queryValue(QStringLiteral("platform"));
    if (platform.isEmpty())
        platform = QStringLiteral("windows");
    const QString current = c.req.queryValue(QStringLiteral("current")).trimmed();
    const QVariantMap rel = m_db.one(QStringLiteral("SELECT * FROM app_releases WHERE platform = ?"), {platform});
    if (rel.isEmpty()) {
        return data(200, QJsonObject{{QStringLiteral("has_update"), false},
                                     {QStringLiteral("latest"), current.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(current)},
                                     {QStringLiteral("download_url"), QJsonValue::Null},
                                     {QStringLiteral("release_notes"), QJsonValue::Null},
                                     {QStringLiteral("is_critical"), false}});
    }
    const QString latest = rel.value(QStringLiteral("version")).toString();
    const bool hasUpdate = current.isEmpty() || compareVersions(latest, current) > 0;
    return data(200, QJsonObject{{QStringLiteral("has_update"), hasUpdate},
                                 {QStringLiteral("latest"), latest},
                                 {QStringLiteral("download_url"), textOrNull(rel.value(QStringLiteral("download_url")))},
                                 {QStringLiteral("release_notes"), textOrNull(rel.value(QStringLiteral("release_notes")))},
                                 {QStringLiteral("is_critical"), hasUpdate && rel.value(QStringLiteral("is_critical")).toInt() != 0}});
}

HttpResponse DevServer::studentPdf(Ctx &c, const QString &uuid)
{
    const QVariantMap s = studentByUuid(uuid);
    if (s.isEmpty())
        return studentNotFound();
    if (!canReadStudent(*c.user, s))
        return forbiddenRecord();
    const QByteArray pdf = renderStudentReport(s, settingsRow());
    if (pdf.isEmpty())
        return serverError();
    HttpResponse r;
    r.contentType = "application/pdf";
    r.body = pdf;
    r.extraHeaders.append(qMakePair(QByteArray("Content-Disposition"), "attachment; filename=\"telebe-hesabat-" + uuid.toLatin1() + ".pdf\""));
    return r;
}

}  // namespace dersova::devserver
