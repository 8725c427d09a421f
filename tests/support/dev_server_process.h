#pragma once
// The development server executable run as a child process, for end-to-end tests.
//
//   DevServerProcess server;                      // a fresh database in a temporary folder
//   QVERIFY2(server.start(), qPrintable(server.lastError()));   // a free port; waits for /health
//   const QString token = server.signIn(QStringLiteral("admin@demo.dersova"));
//   auto r = server.request("GET", "/students", token, {}, QUrlQuery{{"search", "Nigar"}});
//   QCOMPARE(r.status, 200);
//   server.stop();                                // the port and the database stay known
//   QVERIFY(server.start(server.port()));          // the same port and database again
//
// The executable comes from the environment variable DERSOVA_DEVSERVER (set by CTest for the
// end-to-end tests). Paths given to request() are relative to /api/v1.
#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>
#include <memory>

class QNetworkAccessManager;

namespace dersova::test {

class DevServerProcess {
public:
    struct Response {
        int status = 0;  // 0 when no answer came (refused, timed out)
        QByteArray body;
        QJsonObject json() const;
        // The "data" member: an object for a record, an array for a list.
        QJsonObject dataObject() const { return json().value(QStringLiteral("data")).toObject(); }
        QJsonArray dataArray() const { return json().value(QStringLiteral("data")).toArray(); }
    };

    static QString demoPassword() { return QStringLiteral("demo12345"); }
    // The executable named by DERSOVA_DEVSERVER, or "" when unset.
    static QString executable();

    // dbPath empty: a database file in a temporary folder owned by this object.
    explicit DevServerProcess(QString dbPath = {});
    ~DevServerProcess();
    DevServerProcess(const DevServerProcess &) = delete;
    DevServerProcess &operator=(const DevServerProcess &) = delete;

    // Starts the executable on `port` (0: a free one) and waits until /health answers 200.
    // False (with lastError()) when it does not start or answer within timeoutMs.
    bool start(quint16 port = 0, int timeoutMs = 20000);
    // Ends the process (terminate, then kill) and waits until the port refuses connections.
    void stop();
    bool isRunning() const;
    QString lastError() const { return m_error; }
    // What the process wrote to stdout so far (the address, the demo sign-ins).
    QByteArray standardOutput() const { return m_stdout; }

    quint16 port() const { return m_port; }
    QString databasePath() const { return m_dbPath; }
    // "http://127.0.0.1:<port>/api/v1"
    QUrl baseUrl() const;

    // One request, waited for (at most timeoutMs). body is sent as JSON unless it is undefined.
    Response request(const QByteArray &method, const QString &path, const QString &token = {},
                     const QJsonValue &body = QJsonValue(QJsonValue::Undefined), const QUrlQuery &query = {},
                     int timeoutMs = 10000);
    // Signs in through POST /auth/login; the token, or "" on any failure.
    QString signIn(const QString &login, const QString &password = demoPassword());

    // Helpers over request() for the usual reads.
    QJsonObject getStudent(const QString &token, const QString &uuid);          // {} when not 200
    QJsonArray searchStudents(const QString &token, const QString &search);    // the first page
    QJsonObject getSettings(const QString &token);                              // {} when not 200

private:
    bool waitForHealth(int timeoutMs);

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_dbPath;
    std::unique_ptr<QProcess> m_process;
    std::unique_ptr<QNetworkAccessManager> m_nam;
    QByteArray m_stdout;
    quint16 m_port = 0;
    QString m_error;
};

} // namespace dersova::test
