#pragma once
// A small HTTP/1.1 server over QTcpServer: request parsing with Content-Length bodies,
// keep-alive, sequential answers per connection, optional delayed answers and dropped
// connections for the fault mode. Chunked request bodies are refused with 411.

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
// The decoded path as it goes into the request log: control characters (a decoded "%0a" among
// them) are written as "%XX", so a path cannot begin a forged log line.
QByteArray loggablePath(const QString &path);

class HttpLayer : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<HttpResponse(const HttpRequest &)>;

    explicit HttpLayer(Handler handler, QObject *parent = nullptr);
    ~HttpLayer() override;

    bool listen(const QHostAddress &address, quint16 port);
    quint16 port() const { return m_server.serverPort(); }
    QString errorString() const { return m_server.errorString(); }
    void close() { m_server.close(); }
    void setLogging(bool on) { m_logging = on; }
    // A connection is closed when it has not brought a whole request this long after it opened
    // or after its last answer (not while its answer is pending).
    void setIdleTimeout(int ms) { m_idleTimeoutMs = ms; }
    // Connections beyond this many are answered 503 and closed.
    void setMaxConnections(int n) { m_maxConnections = n; }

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
        HttpRequest request;           // Ready (without the peer)
    };
    static RequestHead readRequest(const QByteArray &buffer, qsizetype *headerScan);

    static constexpr qsizetype kMaxHeaderBytes = 64 * 1024;
    static constexpr qsizetype kMaxBodyBytes = 16 * 1024 * 1024;
    static constexpr int kDefaultIdleTimeoutMs = 30000;
    static constexpr int kDefaultMaxConnections = 256;

private:
    struct Connection {
        QPointer<QTcpSocket> socket;
        QPointer<QTimer> idle;   // the idle timeout, a child of the socket
        QByteArray buffer;
        qsizetype headerScan = 0;  // where the search for the header's end goes on
        bool waiting = false;  // an answer is pending (delayed or deferred); later requests wait
        bool continued = false;  // "100 Continue" was sent for the request being read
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
    // Logs and sends the answer, or arranges for it to go later. True when it was sent now.
    bool respond(QTcpSocket *socket, HttpResponse response, const Exchange &x);
    void send(QTcpSocket *socket, const HttpResponse &response, bool keepAlive);
    static HttpResponse plainError(int status);
    void sendPlainError(QTcpSocket *socket, int status);

    QTcpServer m_server;
    Handler m_handler;
    QHash<QTcpSocket *, Connection> m_connections;
    bool m_logging = true;
    int m_idleTimeoutMs = kDefaultIdleTimeoutMs;
    int m_maxConnections = kDefaultMaxConnections;
};

}  // namespace dersova::devserver
