/*
 * Runs the server executable as a child process and talks to it over blocking HTTP calls. start()
 * launches it, reads its output until the printed address reveals the port, and then polls /health
 * through request(), which also carries the sign-in and the read helpers. stop() drops the process
 * but keeps the port and the database path, so a later start on that port finds the same data.
 * Waiting for an answer runs a nested event loop, so other events of the test are handled
 * meanwhile.
 */
#include "support/dev_server_process.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>

namespace dersova::test {

QJsonObject DevServerProcess::Response::json() const
{
    // A body that is not JSON, or is not an object, gives an empty object, so lookups on it yield
    // empty values.
    return QJsonDocument::fromJson(body).object();
}

QString DevServerProcess::executable()
{
    return qEnvironmentVariable("DERSOVA_DEVSERVER");
}

DevServerProcess::DevServerProcess(QString dbPath)
    : m_dbPath(std::move(dbPath))
    , m_nam(std::make_unique<QNetworkAccessManager>())
{
    if (m_dbPath.isEmpty()) {
        // The folder lives as long as this object, so the database survives a stop and start and
        // is removed at the end.
        m_dir = std::make_unique<QTemporaryDir>();
        m_dbPath = m_dir->filePath(QStringLiteral("devserver.sqlite"));
    }
}

DevServerProcess::~DevServerProcess()
{
    stop();
}

QUrl DevServerProcess::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/api/v1").arg(m_port));
}

bool DevServerProcess::isRunning() const
{
    // A process that is still starting counts as running too.
    return m_process && m_process->state() != QProcess::NotRunning;
}

bool DevServerProcess::start(quint16 port, int timeoutMs)
{
    m_error.clear();
    if (isRunning()) {
        m_error = QStringLiteral("already running");
        return false;
    }
    const QString exe = executable();
    if (exe.isEmpty()) {
        m_error = QStringLiteral("DERSOVA_DEVSERVER is not set");
        return false;
    }
    // One deadline covers both the wait for the address and the health check.
    QDeadlineTimer deadline(timeoutMs);
    // The address line of an earlier run would match at once and yield the old port, so the output
    // starts empty.
    m_stdout.clear();
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    // The request log is not needed; stderr still carries start-up errors.
    m_process->start(exe, {QStringLiteral("--port"), QString::number(port), QStringLiteral("--db"), m_dbPath,
                           QStringLiteral("--password-iterations"), QStringLiteral("1000"), QStringLiteral("--quiet")});
    if (!m_process->waitForStarted(5000)) {
        m_error = QStringLiteral("cannot start %1: %2").arg(exe, m_process->errorString());
        return false;
    }
    static const QRegularExpression addressRe(QStringLiteral(R"(listening on http://127\.0\.0\.1:(\d+)/api/v1)"));
    QRegularExpressionMatch match;
    // Output can arrive in pieces, so the whole text so far is matched each time. With port 0 this
    // line is the only source of the real port: a line ending in ":49152/api/v1" captures 49152.
    while (!(match = addressRe.match(QString::fromUtf8(m_stdout))).hasMatch()) {
        if (deadline.hasExpired() || m_process->state() == QProcess::NotRunning) {
            // The message is put together before stop(), which destroys the process object that
            // holds stderr.
            m_error = QStringLiteral("no address printed; stdout: %1 stderr: %2")
                          .arg(QString::fromUtf8(m_stdout), QString::fromUtf8(m_process->readAllStandardError()));
            stop();
            return false;
        }
        // Short waits let the loop notice an expired deadline or an ended process within about 100
        // ms.
        m_process->waitForReadyRead(100);
        m_stdout += m_process->readAllStandardOutput();
    }
    m_port = quint16(match.captured(1).toUInt());
    // Health gets at least a second: if the address came with 300 ms left, 1000 ms are allowed.
    if (!waitForHealth(int(qMax<qint64>(1000, deadline.remainingTime())))) {
        m_error = QStringLiteral("/health did not answer on port %1; stderr: %2")
                      .arg(m_port)
                      .arg(QString::fromUtf8(m_process->readAllStandardError()));
        stop();
        return false;
    }
    m_stdout += m_process->readAllStandardOutput();
    return true;
}

bool DevServerProcess::waitForHealth(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (!isRunning())
            return false;
        // A refused connection comes back as status 0 and is tried again; the check above ends the
        // wait early once the process has died.
        if (request("GET", QStringLiteral("/health"), {}, QJsonValue(QJsonValue::Undefined), {}, 2000).status == 200)
            return true;
        QThread::msleep(50);
    }
    return false;
}

void DevServerProcess::stop()
{
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        // Asks politely first, giving the server up to 5 seconds to finish, and kills it only
        // after that.
        m_process->terminate();
        if (!m_process->waitForFinished(5000)) {
            m_process->kill();
            m_process->waitForFinished(3000);
        }
    }
    // Collects the last output before the process object goes, so standardOutput() still works
    // after a stop.
    m_stdout += m_process->readAllStandardOutput();
    m_process.reset();
    // Connections kept alive to the ended process are of no use to the next one.
    m_nam->clearConnectionCache();
}

DevServerProcess::Response DevServerProcess::request(const QByteArray &method, const QString &path, const QString &token,
                                                     const QJsonValue &body, const QUrlQuery &query, int timeoutMs)
{
    // The path is simply appended to the base URL, so it must begin with a slash: "/students"
    // becomes "/api/v1/students".
    QUrl url(baseUrl().toString() + path);
    if (!query.isEmpty())
        url.setQuery(query);
    QNetworkRequest req(url);
    req.setRawHeader("Accept", "application/json");
    req.setTransferTimeout(timeoutMs);
    if (!token.isEmpty())
        req.setRawHeader("Authorization", "Bearer " + token.toLatin1());
    QByteArray payload;
    if (!body.isUndefined()) {
        req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        // Whatever is not an array goes through toObject(), so a null or plain value is sent as
        // "{}". Only an undefined body sends nothing.
        payload = body.isArray() ? QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact)
                                 : QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
    }
    QNetworkReply *reply = payload.isEmpty() && method == "GET" ? m_nam->get(req)
                                                                : m_nam->sendCustomRequest(req, method, payload);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A fallback one second after the transfer timeout, so the loop ends even if the reply does
    // not finish. The loop is the receiver, so a late timer finds nothing to call.
    QTimer::singleShot(timeoutMs + 1000, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    Response r;
    if (reply->isFinished()) {
        // Without an HTTP answer the attribute is invalid and toInt() gives 0, the value that
        // Response uses for no answer.
        r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        r.body = reply->readAll();
    } else {
        reply->abort();
    }
    reply->deleteLater();
    return r;
}

QString DevServerProcess::signIn(const QString &login, const QString &password)
{
    const Response r = request("POST", QStringLiteral("/auth/login"), {},
                               QJsonObject{{QStringLiteral("login"), login},
                                           {QStringLiteral("password"), password},
                                           {QStringLiteral("device_name"), QStringLiteral("e2e-test")}});
    if (r.status != 200)
        return {};
    return r.json().value(QStringLiteral("token")).toString();
}

QJsonObject DevServerProcess::getStudent(const QString &token, const QString &uuid)
{
    const Response r = request("GET", QStringLiteral("/students/") + uuid, token);
    return r.status == 200 ? r.dataObject() : QJsonObject();
}

QJsonArray DevServerProcess::searchStudents(const QString &token, const QString &search)
{
    const Response r = request("GET", QStringLiteral("/students"), token, QJsonValue(QJsonValue::Undefined),
                               QUrlQuery{{QStringLiteral("search"), search}, {QStringLiteral("per_page"), QStringLiteral("100")}});
    // Only one page of at most 100 records is requested; further matches are not fetched.
    return r.status == 200 ? r.dataArray() : QJsonArray();
}

QJsonObject DevServerProcess::getSettings(const QString &token)
{
    const Response r = request("GET", QStringLiteral("/settings/center"), token);
    return r.status == 200 ? r.dataObject() : QJsonObject();
}

} // namespace dersova::test
