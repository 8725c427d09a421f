#pragma once
// The development server: REST endpoints under /api/v1 over an SQLite store, files under
// /storage/, bearer tokens, role checks, seeded demo data and an optional fault mode.

#include "faults.h"
#include "http_layer.h"
#include "sqlite_db.h"

#include <QHostAddress>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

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
};

struct AuthUser {
    qint64 id = 0;
    QString uuid;
    QString role;
    QVariantMap row;
    qint64 tokenId = 0;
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

    // Handles one request (public for tests that do not need sockets).
    HttpResponse handle(const HttpRequest &request);

private:
    struct Ctx;
    using Json = QJsonObject;

    bool openStore(QString *error);
    bool createSchema(QString *error);
    bool seed(QString *error);

    HttpResponse route(const HttpRequest &req);
    HttpResponse serveStorage(const QString &relative);

    std::optional<AuthUser> authenticate(const HttpRequest &req);

    // Endpoints.
    HttpResponse login(Ctx &c);
    HttpResponse me(Ctx &c);
    HttpResponse updateMe(Ctx &c);
    HttpResponse logout(Ctx &c);
    HttpResponse changePassword(Ctx &c);
    HttpResponse uploadAvatar(Ctx &c);
    HttpResponse deleteAvatar(Ctx &c);
    HttpResponse branding(Ctx &c);
    HttpResponse brandingLogo(Ctx &c);
    HttpResponse getSettings(Ctx &c);
    HttpResponse putSettings(Ctx &c, const QString &uuid);
    HttpResponse uploadLogo(Ctx &c);
    HttpResponse deleteLogo(Ctx &c);
    HttpResponse listStudents(Ctx &c);
    HttpResponse createStudent(Ctx &c);
    HttpResponse getStudent(Ctx &c, const QString &uuid);
    HttpResponse updateStudent(Ctx &c, const QString &uuid);
    HttpResponse deleteStudent(Ctx &c, const QString &uuid);
    HttpResponse uploadStudentPhoto(Ctx &c, const QString &uuid);
    HttpResponse deleteStudentPhoto(Ctx &c, const QString &uuid);
    HttpResponse createStudentAccount(Ctx &c, const QString &uuid);
    HttpResponse syncPull(Ctx &c);
    HttpResponse appLatest(Ctx &c);
    HttpResponse studentPdf(Ctx &c, const QString &uuid);

    // Helpers.
    QJsonObject userJson(const QVariantMap &row) const;
    QJsonObject studentJson(const QVariantMap &row) const;
    QJsonObject settingsJson(const QVariantMap &row) const;
    QVariantMap settingsRow();
    QVariantMap studentByUuid(const QString &uuid, bool includeDeleted = false);
    bool canReadStudent(const AuthUser &user, const QVariantMap &student);
    QString studentScopeSql(const AuthUser &user, QVariantList *params) const;
    QByteArray hashPassword(const QString &password, const QByteArray &salt, int iterations) const;
    bool verifyPassword(const QVariantMap &userRow, const QString &password) const;
    QString issueToken(qint64 userId, const QString &deviceName);
    QString storeUpload(const QString &folder, const QByteArray &data, const QString &ext);
    void removeStored(const QString &relative);

    DevServerOptions m_options;
    SqliteDb m_db;
    std::unique_ptr<HttpLayer> m_http;
    QString m_storageRoot;
    bool m_seededNow = false;
};

}  // namespace dersova::devserver
