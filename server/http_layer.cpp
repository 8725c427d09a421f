#include "http_layer.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <cstdio>

namespace dersova::devserver {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 411: return "Length Required";
    case 413: return "Payload Too Large";
    case 415: return "Unsupported Media Type";
    case 422: return "Unprocessable Entity";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    case 505: return "HTTP Version Not Supported";
    default: break;
    }
    // The phrase is optional in a status line; a status without a standard one goes without.
    return {};
}

QString statusMessage(int status)
{
    switch (status) {
    case 400: return QStringLiteral("Sorğu oxunmadı.");
    case 401: return QStringLiteral("Giriş tələb olunur.");
    case 403: return QStringLiteral("Bu əməliyyat üçün icazə yoxdur.");
    case 404: return QStringLiteral("Tapılmadı");
    case 405: return QStringLiteral("Bu metod dəstəklənmir.");
    case 408: return QStringLiteral("Sorğu vaxtında tamamlanmadı.");
    case 411: return QStringLiteral("Sorğunun uzunluğu (Content-Length) göstərilməlidir.");
    case 413: return QStringLiteral("Sorğu çox böyükdür.");
    case 415: return QStringLiteral("Bu məzmun növü qəbul edilmir.");
    case 429: return QStringLiteral("Çox sayda sorğu. Bir az sonra yenidən cəhd edin.");
    case 431: return QStringLiteral("Sorğunun başlıqları çox böyükdür.");
    case 503: return QStringLiteral("Server hazırda məşğuldur. Bir az sonra yenidən cəhd edin.");
    case 505: return QStringLiteral("Bu HTTP versiyası dəstəklənmir.");
    default: break;
    }
    return status >= 500 ? QStringLiteral("Server xətası.") : QStringLiteral("Sorğu yerinə yetirilmədi.");
}

HttpResponse errorResponse(int status)
{
    HttpResponse r;
    r.status = status;
    r.body = QJsonDocument(QJsonObject{{QStringLiteral("message"), statusMessage(status)}}).toJson(QJsonDocument::Compact);
    return r;
}

QByteArray loggablePath(const QString &path)
{
    QByteArray out;
    for (const char ch : path.toUtf8()) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte < 0x20 || byte == 0x7f)
            out += '%' + QByteArray::number(byte, 16).rightJustified(2, '0').toUpper();
        else
            out += ch;
    }
    return out;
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
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            forget(socket);
            socket->deleteLater();
        });
        const QString address = socket->peerAddress().toString();
        if (m_connections.size() >= m_maxConnections
            || m_connectionsPerAddress.value(address) >= m_maxConnectionsPerAddress) {
            // Full: this client is told so and let go, the open connections keep their place.
            HttpResponse r = errorResponse(503);
            r.extraHeaders.append(qMakePair(QByteArray("Retry-After"), QByteArray("1")));
            send(socket, r, false);
            QTimer::singleShot(1000, socket, [socket] { socket->abort(); });
            continue;
        }
        // A connection must bring a whole request within the idle time of being opened or of
        // its last answer, else it is closed (a half-sent request cannot hold a place for ever).
        auto *idle = new QTimer(socket);
        idle->setSingleShot(true);
        idle->setInterval(m_idleTimeoutMs);
        connect(idle, &QTimer::timeout, socket, [this, socket] {
            const auto c = m_connections.constFind(socket);
            if (c != m_connections.cend() && !c->buffer.isEmpty() && c->skip == 0)
                sendPlainError(socket, 408);  // a request was begun and never finished
            else
                socket->abort();
        });
        idle->start();
        Connection c;
        c.socket = socket;
        c.idle = idle;
        c.address = address;
        m_connections.insert(socket, c);
        ++m_connectionsPerAddress[address];
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { process(socket); });
    }
}

void HttpLayer::forget(QTcpSocket *socket)
{
    auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    releasePending(*it);
    auto count = m_connectionsPerAddress.find(it->address);
    if (count != m_connectionsPerAddress.end() && --*count <= 0)
        m_connectionsPerAddress.erase(count);
    m_connections.erase(it);
}

void HttpLayer::releasePending(Connection &c)
{
    if (c.pending == 0)
        return;
    m_pendingTotal -= c.pending;
    auto share = m_pendingPerAddress.find(c.address);
    if (share != m_pendingPerAddress.end() && (*share -= c.pending) <= 0)
        m_pendingPerAddress.erase(share);
    c.pending = 0;
}

void HttpLayer::sendPlainError(QTcpSocket *socket, int status)
{
    send(socket, errorResponse(status), false);
}

namespace {

// The end of the header block: the first empty line, where lines end in CRLF or in a bare LF.
// Scans from `*lineStart` (the start of the first line not yet seen whole) and leaves it at the
// next such line, so a header that arrives a byte at a time is scanned once. Answers the index
// where the block ends and sets `*bodyStart`, or -1 while the block is incomplete.
qsizetype findHeaderEnd(const QByteArray &buf, qsizetype *lineStart, qsizetype *bodyStart)
{
    qsizetype pos = *lineStart;
    while (true) {
        const qsizetype nl = buf.indexOf('\n', pos);
        if (nl < 0) {
            *lineStart = pos;
            return -1;
        }
        const qsizetype length = (nl > pos && buf[nl - 1] == '\r') ? nl - 1 - pos : nl - pos;
        if (length == 0 && pos > 0) {
            *bodyStart = nl + 1;
            return pos;
        }
        pos = nl + 1;
    }
}

}  // namespace

HttpLayer::RequestHead HttpLayer::readRequest(const QByteArray &buf, qsizetype *headerScan)
{
    RequestHead head;
    const auto refuse = [&head](int status) {
        head.state = RequestHead::State::Refused;
        head.refusal = status;
        return head;
    };
    qsizetype bodyStart = 0;
    const qsizetype headerEnd = findHeaderEnd(buf, headerScan, &bodyStart);
    if (headerEnd < 0)
        return buf.size() > kMaxHeaderBytes ? refuse(431) : head;
    if (headerEnd > kMaxHeaderBytes)
        return refuse(431);
    const QList<QByteArray> lines = buf.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    if (requestLine.size() != 3 || !requestLine[2].startsWith("HTTP/1."))
        return refuse(400);
    HttpRequest &req = head.request;
    req.method = requestLine[0].toUpper();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        if (line.isEmpty())
            continue;
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            return refuse(400);
        const QByteArray name = line.left(colon).trimmed().toLower();
        // Two lengths leave the body's end in doubt (a way to smuggle a second request).
        if (name == "content-length" && req.headers.contains(name))
            return refuse(400);
        req.headers.insert(name, line.mid(colon + 1).trimmed());
    }
    if (req.headers.contains("transfer-encoding"))
        return refuse(411);
    qint64 length = 0;
    if (req.headers.contains("content-length")) {
        bool ok = false;
        length = req.headers.value("content-length").toLongLong(&ok);
        if (!ok || length < 0)
            return refuse(400);
        if (length > kMaxBodyBytes)
            return refuse(413);
    }
    const QUrl url(QString::fromUtf8(requestLine[1]));
    req.path = url.path(QUrl::FullyDecoded);
    req.query = QUrlQuery(url.query(QUrl::FullyEncoded));
    const bool http10 = requestLine[2] == "HTTP/1.0";
    const QByteArray connection = req.header("connection").toLower();
    head.keepAlive = http10 ? connection == "keep-alive" : connection != "close";
    head.headerComplete = true;
    head.bodyLength = length;
    head.bodyStart = bodyStart;
    if (buf.size() < bodyStart + length) {
        head.expectsContinue = req.headers.value("expect").toLower() == "100-continue";
        return head;  // wait for the rest of the body
    }
    head.state = RequestHead::State::Ready;
    head.size = bodyStart + length;
    req.body = buf.mid(bodyStart, length);
    return head;
}

void HttpLayer::process(QTcpSocket *socket)
{
    auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    QByteArray incoming = socket->readAll();
    if (it->skip > 0) {
        // The rest of a refused request's body goes unread into nothing.
        const qint64 dropped = qMin<qint64>(it->skip, incoming.size());
        it->skip -= dropped;
        incoming.remove(0, dropped);
    }
    it->buffer += incoming;

    while (true) {
        it = m_connections.find(socket);
        if (it == m_connections.end() || it->waiting || it->skip > 0)
            return;
        QByteArray &buf = it->buffer;
        // Empty lines before a request line are skipped.
        qsizetype blank = 0;
        while (blank < buf.size() && (buf[blank] == '\r' || buf[blank] == '\n'))
            ++blank;
        if (blank > 0) {
            buf.remove(0, blank);
            it->headerScan = 0;
        }
        RequestHead head = readRequest(buf, &it->headerScan);
        if (head.state == RequestHead::State::Refused) {
            sendPlainError(socket, head.refusal);
            return;
        }
        if (head.headerComplete && !it->screened && !screen(socket, *it, head))
            continue;  // refused; a request after the skipped body may follow
        if (head.state == RequestHead::State::Incomplete) {
            // A client that waits for permission before sending a large body gets it once.
            if (head.expectsContinue && !it->continued) {
                it->continued = true;
                socket->write("HTTP/1.1 100 Continue\r\n\r\n");
            }
            return;
        }
        it = m_connections.find(socket);
        if (it == m_connections.end())
            return;
        it->continued = false;
        it->screened = false;
        it->headerScan = 0;
        releasePending(*it);
        it->idle->stop();  // the request is whole; the time runs again from its answer
        it->buffer.remove(0, head.size);
        HttpRequest &req = head.request;
        req.peer = socket->peerAddress();
        Exchange x;
        x.keepAlive = head.keepAlive;
        x.method = req.method;
        x.path = req.path;
        x.timer.start();
        if (!respond(socket, m_handler(req), x) || !x.keepAlive)
            return;
    }
}

bool HttpLayer::screen(QTcpSocket *socket, Connection &c, RequestHead &head)
{
    Screening verdict;
    if (m_screen) {
        head.request.peer = socket->peerAddress();
        verdict = m_screen(head.request);
    }
    if (verdict.refusal) {
        // Answered now; the body (of a length this route takes) is thrown away as it comes and
        // the connection goes on with the next request.
        Exchange x;
        x.method = head.request.method;
        x.path = head.request.path;
        x.keepAlive = head.keepAlive;
        x.timer.start();
        const qint64 inBuffer = qMin<qint64>(c.buffer.size() - head.bodyStart, head.bodyLength);
        c.skip = head.bodyLength - inBuffer;
        c.buffer.remove(0, head.bodyStart + inBuffer);
        c.headerScan = 0;
        c.continued = false;
        HttpResponse refusal = *verdict.refusal;
        refusal.deferred = nullptr;
        refusal.delayMs = 0;
        respond(socket, refusal, x);
        return false;
    }
    const qint64 maxBody = verdict.maxBodyBytes > 0 ? qMin(verdict.maxBodyBytes, kMaxBodyBytes) : kMaxBodyBytes;
    if (head.bodyLength > maxBody) {
        sendPlainError(socket, 413);
        return false;
    }
    const qint64 unread = head.bodyLength - qMin<qint64>(c.buffer.size() - head.bodyStart, head.bodyLength);
    if (unread > 0) {
        // The announced body is counted against the client's and everyone's share until it is
        // whole, so unfinished bodies cannot take the server's memory.
        if (m_pendingPerAddress.value(c.address) + head.bodyLength > m_maxPendingPerAddress
            || m_pendingTotal + head.bodyLength > m_maxPending) {
            HttpResponse r = errorResponse(503);
            r.extraHeaders.append(qMakePair(QByteArray("Retry-After"), QByteArray("1")));
            send(socket, r, false);
            return false;
        }
        c.pending = head.bodyLength;
        m_pendingPerAddress[c.address] += c.pending;
        m_pendingTotal += c.pending;
    }
    c.screened = true;
    return true;
}

bool HttpLayer::respond(QTcpSocket *socket, HttpResponse response, const Exchange &x)
{
    if (response.deferred || response.delayMs > 0) {
        // Later requests on this connection wait until this answer has gone out.
        auto c = m_connections.find(socket);
        if (c == m_connections.end())
            return false;
        c->waiting = true;
        QPointer<HttpLayer> self(this);
        QPointer<QTcpSocket> guard(socket);
        auto resume = [self, guard, x](HttpResponse later) {
            if (!self || !guard)
                return;  // the server or the client went away meanwhile
            auto c = self->m_connections.find(guard.data());
            if (c == self->m_connections.end())
                return;
            c->waiting = false;
            if (self->respond(guard.data(), std::move(later), x) && x.keepAlive)
                QTimer::singleShot(0, self.data(), [self, guard] {
                    if (self && guard)
                        self->process(guard.data());
                });
        };
        if (response.deferred) {
            const auto deferred = std::move(response.deferred);
            response.deferred = nullptr;
            deferred(resume);
        } else {
            QTimer::singleShot(response.delayMs, this, [resume, response]() mutable {
                response.delayMs = 0;
                resume(response);
            });
        }
        return false;
    }
    if (m_logging) {
        std::fprintf(stderr, "%s %s %d %lld ms%s\n", loggablePath(QString::fromLatin1(x.method)).constData(),
                     loggablePath(x.path).constData(), response.status, static_cast<long long>(x.timer.elapsed()),
                     response.dropConnection ? " (dropped)" : "");
        std::fflush(stderr);
    }
    if (response.dropConnection) {
        socket->abort();
        return false;
    }
    send(socket, response, x.keepAlive);
    return true;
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
    if (keepAlive) {
        const auto c = m_connections.constFind(socket);
        if (c != m_connections.cend() && c->idle)
            c->idle->start();
    } else {
        // Nothing more is read from a connection that is being closed.
        forget(socket);
        socket->disconnectFromHost();
    }
}

}  // namespace dersova::devserver
