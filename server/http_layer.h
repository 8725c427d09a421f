#pragma once
// A small HTTP/1.1 server over QTcpServer: request parsing with Content-Length bodies,
// keep-alive, sequential answers per connection, optional delayed answers and dropped
// connections for the fault mode. Chunked request bodies are refused with 411.

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QUrlQuery>

#include <functional>

class QTcpSocket;

namespace dersova::devserver {

struct HttpRequest {
    QByteArray method;
    QString path;           // percent-decoded path, without the query
    QUrlQuery query;
    QHash<QByteArray, QByteArray> headers;  // names in lower case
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
};

QByteArray reasonPhrase(int status);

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

    static constexpr qsizetype kMaxHeaderBytes = 64 * 1024;
    static constexpr qsizetype kMaxBodyBytes = 16 * 1024 * 1024;

private:
    struct Connection {
        QPointer<QTcpSocket> socket;
        QByteArray buffer;
        bool waiting = false;  // an answer is pending (delayed); later requests wait
        bool continued = false;  // "100 Continue" was sent for the request being read
    };

    void onNewConnection();
    void process(QTcpSocket *socket);
    void send(QTcpSocket *socket, const HttpResponse &response, bool keepAlive);
    void sendPlainError(QTcpSocket *socket, int status);

    QTcpServer m_server;
    Handler m_handler;
    QHash<QTcpSocket *, Connection> m_connections;
    bool m_logging = true;
};

}  // namespace dersova::devserver
