#pragma once
// A small HTTP/1.1 server over QTcpServer: request parsing with Content-Length bodies,
// keep-alive, sequential answers per connection, optional delayed answers and dropped
// connections for the fault mode. Chunked request bodies are refused with 411.
//
// A request's head is screened (HttpLayer::setScreen) before its body is taken: a refusal
// there is answered at once and the body that follows is skipped unread. Every client address
// has a bounded share of the connections and of the body bytes being received.

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTimer>
#include <QUrlQuery>

#include <functional>
#include <optional>

class QTcpSocket;

namespace dersova::devserver {

struct HttpRequest {
    QByteArray method;
    QString path;           // percent-decoded path, without the query
    QUrlQuery query;
    QHash<QByteArray, QByteArray> headers;  // names in lower case
    QHostAddress peer;      // the client's address
    QByteArray body;

    QByteArray header(const QByteArray &lowerName) const { return headers.value(lowerName); }
    QString queryValue(const QString &key) const
    {
        return query.queryItemValue(key, QUrl::FullyDecoded);
    }
};

struct HttpResponse {
    int status = 200;
    QByteArray contentType = "application/json; charset=utf-8";
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> extraHeaders;
    // Fault-mode decisions, made by the request handler.
    int delayMs = 0;
    bool dropConnection = false;
    // Set when the answer is not ready yet (work done off the network thread): the layer calls
    // it once with a function that sends the final answer; call that on the layer's thread. It
    // does nothing when the client has gone meanwhile. Later requests on the connection wait.
    std::function<void(std::function<void(HttpResponse)> answer)> deferred;
};

QByteArray reasonPhrase(int status);
// The user's text of a status the layer answers on its own (400, 408, 411, 413, 431, 503 ...),
// for the {"message"} body; a generic one for any other status.
QString statusMessage(int status);
// {"message": statusMessage(status)} as an answer.
HttpResponse errorResponse(int status);
// The decoded path as it goes into the request log: control characters (a decoded "%0a" among
// them) are written as "%XX", so a path cannot begin a forged log line.
QByteArray loggablePath(const QString &path);

class HttpLayer : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<HttpResponse(const HttpRequest &)>;
    // What the screen of a request's head (method, path, query, headers, peer; no body yet)
    // decides: a refusal answered before the body is read, and the largest body it takes.
    struct Screening {
        std::optional<HttpResponse> refusal;
        qint64 maxBodyBytes = 0;  // 0: kMaxBodyBytes
    };
    using Screen = std::function<Screening(const HttpRequest &head)>;

    explicit HttpLayer(Handler handler, QObject *parent = nullptr);
    ~HttpLayer() override;

    bool listen(const QHostAddress &address, quint16 port);
    quint16 port() const { return m_server.serverPort(); }
    QString errorString() const { return m_server.errorString(); }
    void close() { m_server.close(); }
    void setLogging(bool on) { m_logging = on; }
    void setScreen(Screen screen) { m_screen = std::move(screen); }
    // A connection is closed when it has not brought a whole request this long after it opened
    // or after its last answer (not while its answer is pending).
    void setIdleTimeout(int ms) { m_idleTimeoutMs = ms; }
    // Connections beyond this many, in all or from one client address, are answered 503 and
    // closed.
    void setMaxConnections(int n) { m_maxConnections = n; }
    void setMaxConnectionsPerAddress(int n) { m_maxConnectionsPerAddress = n; }
    // The body bytes one client address may have on the way at once (the announced lengths of
    // its unfinished bodies); a request that would pass it is answered 503 when its length is
    // known. The same for all clients together.
    void setMaxPendingBodyBytesPerAddress(qint64 n) { m_maxPendingPerAddress = n; }
    void setMaxPendingBodyBytes(qint64 n) { m_maxPending = n; }
    // The connections open now.
    int connectionCount() const { return int(m_connections.size()); }

    // What the start of a connection's buffer holds (blank lines before a request line already
    // removed). `headerScan` keeps where the search for the header's end goes on between calls
    // on a growing buffer; start it at 0 for each request.
    struct RequestHead {
        enum class State { Incomplete, Ready, Refused };
        State state = State::Incomplete;
        int refusal = 0;               // Refused: the status to answer before closing
        bool expectsContinue = false;  // Incomplete: the client waits for "100 Continue"
        bool keepAlive = true;         // Ready
        qsizetype size = 0;            // Ready: the bytes the request takes from the buffer
        // Ready, or Incomplete with the whole header read: the request without the peer (and
        // without the body until Ready), the body's length and where it starts in the buffer.
        bool headerComplete = false;
        qint64 bodyLength = 0;
        qsizetype bodyStart = 0;
        HttpRequest request;
    };
    static RequestHead readRequest(const QByteArray &buffer, qsizetype *headerScan);

    static constexpr qsizetype kMaxHeaderBytes = 64 * 1024;
    static constexpr qsizetype kMaxBodyBytes = 16 * 1024 * 1024;
    static constexpr int kDefaultIdleTimeoutMs = 10000;
    static constexpr int kDefaultMaxConnections = 256;
    static constexpr int kDefaultMaxConnectionsPerAddress = 64;
    static constexpr qint64 kDefaultMaxPendingPerAddress = 40LL * 1024 * 1024;
    static constexpr qint64 kDefaultMaxPending = 128LL * 1024 * 1024;

private:
    struct Connection {
        QPointer<QTcpSocket> socket;
        QPointer<QTimer> idle;   // the idle timeout, a child of the socket
        QByteArray buffer;
        qsizetype headerScan = 0;  // where the search for the header's end goes on
        QString address;   // the client's address, for its shares
        bool waiting = false;  // an answer is pending (delayed or deferred); later requests wait
        bool continued = false;  // "100 Continue" was sent for the request being read
        bool screened = false;   // the head of the request being read passed the screen
        qint64 pending = 0;      // the announced body length counted against the shares
        qint64 skip = 0;         // body bytes of a refused request still to be thrown away
    };
    // What the answer to one request needs of it.
    struct Exchange {
        QByteArray method;
        QString path;
        bool keepAlive = true;
        QElapsedTimer timer;
    };

    void onNewConnection();
    void process(QTcpSocket *socket);
    // Screens a request whose head is whole; false when it was answered (refused) here.
    bool screen(QTcpSocket *socket, Connection &c, RequestHead &head);
    void releasePending(Connection &c);
    // Takes the connection out of the books (its shares freed); the socket is left as it is.
    void forget(QTcpSocket *socket);
    // Logs and sends the answer, or arranges for it to go later. True when it was sent now.
    bool respond(QTcpSocket *socket, HttpResponse response, const Exchange &x);
    void send(QTcpSocket *socket, const HttpResponse &response, bool keepAlive);
    // Answers `status` and closes the connection.
    void sendPlainError(QTcpSocket *socket, int status);

    QTcpServer m_server;
    Handler m_handler;
    Screen m_screen;
    QHash<QTcpSocket *, Connection> m_connections;
    QHash<QString, int> m_connectionsPerAddress;
    QHash<QString, qint64> m_pendingPerAddress;
    qint64 m_pendingTotal = 0;
    bool m_logging = true;
    int m_idleTimeoutMs = kDefaultIdleTimeoutMs;
    int m_maxConnections = kDefaultMaxConnections;
    int m_maxConnectionsPerAddress = kDefaultMaxConnectionsPerAddress;
    qint64 m_maxPendingPerAddress = kDefaultMaxPendingPerAddress;
    qint64 m_maxPending = kDefaultMaxPending;
};

}  // namespace dersova::devserver
