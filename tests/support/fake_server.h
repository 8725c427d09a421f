#pragma once
// An in-process HTTP/1.1 server on 127.0.0.1 with scripted answers, for every HTTP test.
//
//   FakeServer server;                                   // listens at once on a free port
//   ApiClient client(server.baseUrl(), &tokens);         // "http://127.0.0.1:<port>/api/v1"
//   server.on("GET", "/students", FakeResponse::json(200, QJsonObject{{"data", QJsonArray{}}}));
//   server.enqueue("POST", "/students", {FakeResponse::empty(503), FakeResponse::empty(503),
//                                        FakeResponse::json(201, obj)});
//   ... run the client ...
//   QCOMPARE(server.requests("POST", "/students").size(), 3);
//
// Routes are matched by method (case-insensitive, "*" for any) and by path relative to "/api/v1"
// (a request to "/api/v1/students" matches the route "/students"; a path outside /api/v1 is
// matched as it stands, e.g. "/storage/x.png"). A route path ending in "*" matches by prefix.
// Answers for a route: first the queued one-shot answers in order, then the standing answer set
// with on(), else a handler set with handle(), else 404 {"message": "Not found"}.
// The most recently added route wins when several match.
// Request bodies are read by Content-Length (chunked request bodies are not supported).
#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QString>
#include <QUrl>
#include <QUrlQuery>
#include <functional>
#include <memory>
#include <optional>

class QTcpServer;
class QTcpSocket;

namespace dersova::test {

// One part of a multipart/form-data body as it arrived.
struct FakePart {
    QString name;
    QString fileName;     // empty for a plain field
    QString contentType;  // empty when the part had none
    QByteArray data;
};

// A request as the server received it.
struct FakeRequest {
    QByteArray method;            // upper case
    QString path;                 // full decoded path, e.g. "/api/v1/students/abc"
    QString routePath;            // path relative to "/api/v1" ("/students/abc"), else == path
    QUrlQuery query;
    QMap<QByteArray, QByteArray> headers;  // names in lower case
    QByteArray body;
    QList<FakePart> parts;        // decoded when the body is multipart/form-data
    qint64 arrivedMs = 0;         // milliseconds since the server started
    QDateTime arrivedAt;          // wall-clock arrival time

    bool hasHeader(const QByteArray &name) const { return headers.contains(name.toLower()); }
    QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
    // The body decoded as JSON (Undefined when it is not JSON).
    QJsonValue json() const;
    // A multipart field's data as text; empty when absent.
    QString field(const QString &name) const;
    const FakePart *part(const QString &name) const;
};

// Holds answers back until the test opens it, so that a test decides the order in which answers
// arrive instead of hoping a delay gives it:
//   auto gate = std::make_shared<FakeGate>();
//   server.on("GET", "/x", FakeResponse::json(obj).heldBy(gate));   ... gate->open();
class FakeGate {
public:
    // Sends the answers held so far; later answers go at once.
    void open();
    bool isOpen() const { return m_open; }
    int heldCount() const { return int(m_held.size()); }

private:
    friend class FakeServer;
    bool m_open = false;
    QList<std::function<void()>> m_held;
};

// A scripted answer.
struct FakeResponse {
    enum class Action {
        Respond,    // send the answer (after delayMs)
        Hang,       // read the request, never answer; the connection stays open until the client closes it
        Drop,       // close the connection without answering
        Truncate,   // send the headers with the full Content-Length, then only the first truncateAt body bytes, then close
    };

    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int delayMs = 0;
    Action action = Action::Respond;
    int truncateAt = 0;
    bool lengthless = false;  // no Content-Length: the body ends when the server closes the connection
    std::shared_ptr<FakeGate> gate;  // when set, the answer waits until the gate opens (delayMs is not used)

    // { ... } with "Content-Type: application/json".
    static FakeResponse json(int status, const QJsonValue &body);
    static FakeResponse json(const QJsonValue &body) { return json(200, body); }
    // A status with an empty body.
    static FakeResponse empty(int status);
    static FakeResponse raw(int status, QByteArray body, QByteArray contentType = "application/octet-stream");
    // { "message": message } (and "errors" when given), for error answers.
    static FakeResponse error(int status, const QString &message, const QJsonObject &errors = {});
    static FakeResponse hang();
    static FakeResponse drop();
    // Sends `body` as the declared length but closes after `sentBytes` of it.
    static FakeResponse truncated(int status, QByteArray body, int sentBytes, QByteArray contentType = "application/pdf");

    FakeResponse &withDelay(int ms) { delayMs = ms; return *this; }
    FakeResponse &withHeader(QByteArray name, QByteArray value) { headers.append(qMakePair(name, value)); return *this; }
    FakeResponse &withoutLength() { lengthless = true; return *this; }
    FakeResponse &heldBy(std::shared_ptr<FakeGate> g) { gate = std::move(g); return *this; }
};

class FakeServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<FakeResponse(const FakeRequest &)>;

    explicit FakeServer(QObject *parent = nullptr);
    ~FakeServer() override;

    quint16 port() const;
    // "http://127.0.0.1:<port>/api/v1"
    QUrl baseUrl() const;
    // "http://127.0.0.1:<port>"
    QUrl rootUrl() const;
    // A port on 127.0.0.1 where nothing listens (connection refused).
    static quint16 closedPort();

    // The standing answer of a route (replaces an earlier standing answer of the same route).
    void on(const QByteArray &method, const QString &path, FakeResponse response);
    // One-shot answers, used in order before the standing answer.
    void enqueue(const QByteArray &method, const QString &path, FakeResponse response);
    void enqueue(const QByteArray &method, const QString &path, const QList<FakeResponse> &responses);
    // A computed answer (used when no queued or standing answer applies to the route).
    void handle(const QByteArray &method, const QString &path, Handler handler);
    // The answer for requests that match no route (404 {"message":"Not found"} by default).
    void setDefault(FakeResponse response);
    void clearRoutes();

    // The request log, in arrival order.
    const QList<FakeRequest> &requests() const { return m_log; }
    QList<FakeRequest> requests(const QByteArray &method, const QString &path) const;
    int requestCount() const { return int(m_log.size()); }
    const FakeRequest &lastRequest() const { return m_log.constLast(); }
    void clearLog() { m_log.clear(); }
    // Spins the event loop until at least n requests arrived (in all) or timeoutMs passed.
    bool waitForRequests(int n, int timeoutMs = 10000) const;
    // Connections currently open (hung ones included).
    int openConnections() const;
    // Closes every open connection (hung ones too).
    void closeAllConnections();

signals:
    void requestArrived(const dersova::test::FakeRequest &request);

private:
    struct Route {
        QByteArray method;
        QString path;
        QQueue<FakeResponse> queued;
        std::optional<FakeResponse> standing;
        Handler handler;
    };
    struct Connection;

    Route &route(const QByteArray &method, const QString &path);
    Route *match(const FakeRequest &request);
    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const FakeRequest &request);
    void send(QPointer<QTcpSocket> socket, const FakeResponse &response, bool keepAlive);

    QTcpServer *m_server = nullptr;
    QList<std::shared_ptr<Route>> m_routes;
    FakeResponse m_default;
    QList<FakeRequest> m_log;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QElapsedTimer m_clock;
};

// Decodes a multipart/form-data body (contentType carries the boundary).
QList<FakePart> parseMultipart(const QByteArray &contentType, const QByteArray &body);

} // namespace dersova::test
