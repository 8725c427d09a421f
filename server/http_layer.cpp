#include "http_layer.h"

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <cstdio>

namespace dersova::devserver {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 411: return "Length Required";
    case 413: return "Payload Too Large";
    case 422: return "Unprocessable Entity";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

HttpLayer::HttpLayer(Handler handler, QObject *parent)
    : QObject(parent), m_handler(std::move(handler))
{
    connect(&m_server, &QTcpServer::newConnection, this, &HttpLayer::onNewConnection);
}

HttpLayer::~HttpLayer()
{
    // Every socket (also one already being closed) goes before the members its handlers use.
    const QList<QTcpSocket *> sockets = m_server.findChildren<QTcpSocket *>();
    m_connections.clear();
    for (QTcpSocket *socket : sockets) {
        socket->disconnect(this);
        socket->abort();
        delete socket;
    }
}

bool HttpLayer::listen(const QHostAddress &address, quint16 port)
{
    return m_server.listen(address, port);
}

void HttpLayer::onNewConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        m_connections.insert(socket, Connection{socket, {}, false, false});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { process(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_connections.remove(socket);
            socket->deleteLater();
        });
    }
}

void HttpLayer::sendPlainError(QTcpSocket *socket, int status)
{
    HttpResponse r;
    r.status = status;
    r.body = QByteArray("{\"message\":\"") + reasonPhrase(status) + "\"}";
    send(socket, r, false);
}

void HttpLayer::process(QTcpSocket *socket)
{
    auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    it->buffer += socket->readAll();

    while (true) {
        it = m_connections.find(socket);
        if (it == m_connections.end() || it->waiting)
            return;
        QByteArray &buf = it->buffer;
        const qsizetype headerEnd = buf.indexOf("\r\n\r\n");
        if (headerEnd < 0) {
            if (buf.size() > kMaxHeaderBytes)
                sendPlainError(socket, 431);
            return;
        }
        if (headerEnd > kMaxHeaderBytes) {
            sendPlainError(socket, 431);
            return;
        }
        const QList<QByteArray> lines = buf.left(headerEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        if (requestLine.size() != 3 || !requestLine[2].startsWith("HTTP/1.")) {
            sendPlainError(socket, 400);
            return;
        }
        HttpRequest req;
        req.method = requestLine[0].toUpper();
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            if (line.isEmpty())
                continue;
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0) {
                sendPlainError(socket, 400);
                return;
            }
            req.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
        }
        if (req.headers.contains("transfer-encoding")) {
            sendPlainError(socket, 411);
            return;
        }
        qint64 length = 0;
        if (req.headers.contains("content-length")) {
            bool ok = false;
            length = req.headers.value("content-length").toLongLong(&ok);
            if (!ok || length < 0) {
                sendPlainError(socket, 400);
                return;
            }
            if (length > kMaxBodyBytes) {
                sendPlainError(socket, 413);
                return;
            }
        }
        if (buf.size() < headerEnd + 4 + length) {
            // A client that waits for permission before sending a large body gets it once.
            if (req.headers.value("expect").toLower() == "100-continue" && !it->continued) {
                it->continued = true;
                socket->write("HTTP/1.1 100 Continue\r\n\r\n");
            }
            return;  // wait for the rest of the body
        }
        it->continued = false;
        req.body = buf.mid(headerEnd + 4, length);
        buf.remove(0, headerEnd + 4 + length);

        const QUrl url(QString::fromUtf8(requestLine[1]));
        req.path = url.path(QUrl::FullyDecoded);
        req.query = QUrlQuery(url.query(QUrl::FullyEncoded));

        const bool http10 = requestLine[2] == "HTTP/1.0";
        const QByteArray connection = req.header("connection").toLower();
        const bool keepAlive = http10 ? connection == "keep-alive" : connection != "close";

        QElapsedTimer timer;
        timer.start();
        HttpResponse response = m_handler(req);
        const QByteArray method = req.method;
        const QString path = req.path;
        auto finish = [this, socket, response, keepAlive, method, path, timer]() {
            if (m_logging) {
                std::fprintf(stderr, "%s %s %d %lld ms%s\n", method.constData(),
                             path.toUtf8().constData(), response.status,
                             static_cast<long long>(timer.elapsed()),
                             response.dropConnection ? " (dropped)" : "");
                std::fflush(stderr);
            }
            if (response.dropConnection) {
                socket->abort();
                return;
            }
            send(socket, response, keepAlive);
        };
        if (response.delayMs > 0) {
            it->waiting = true;
            QPointer<QTcpSocket> guard(socket);
            QTimer::singleShot(response.delayMs, this, [this, guard, finish]() {
                if (!guard)
                    return;  // the client went away meanwhile
                auto c = m_connections.find(guard.data());
                if (c == m_connections.end())
                    return;
                c->waiting = false;
                finish();
                if (guard && guard->state() == QAbstractSocket::ConnectedState)
                    QTimer::singleShot(0, this, [this, guard] {
                        if (guard)
                            process(guard.data());
                    });
            });
            return;
        }
        finish();
        if (response.dropConnection || !keepAlive)
            return;
    }
}

void HttpLayer::send(QTcpSocket *socket, const HttpResponse &response, bool keepAlive)
{
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        return;
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' '
                     + reasonPhrase(response.status) + "\r\n";
    if (!response.contentType.isEmpty() && response.status != 204)
        out += "Content-Type: " + response.contentType + "\r\n";
    out += "Content-Length: " + QByteArray::number(response.status == 204 ? 0 : response.body.size())
           + "\r\n";
    for (const auto &h : response.extraHeaders)
        out += h.first + ": " + h.second + "\r\n";
    out += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    out += "\r\n";
    if (response.status != 204)
        out += response.body;
    socket->write(out);
    if (!keepAlive) {
        // Nothing more is read from a connection that is being closed.
        m_connections.remove(socket);
        socket->disconnectFromHost();
    }
}

}  // namespace dersova::devserver
