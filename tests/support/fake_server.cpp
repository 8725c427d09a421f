/*
 * Plays an HTTP server on the loopback address, inside the test's own event loop, which must run
 * for anything to be answered. Arriving bytes collect in a buffer per socket; once a request is
 * complete it is parsed, logged and announced, then matched to a route, and the chosen response is
 * sent at once, after a delay, or when its gate opens. The buffer map doubles as the list of live
 * connections, so its entries must come and go with the sockets. Responses can also stay silent,
 * cut the connection or stop partway through the body.
 */
#include "support/fake_server.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QJsonArray>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <utility>

namespace dersova::test {

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 408: return "Request Timeout";
    case 422: return "Unprocessable Entity";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    // An unlisted status still gets a well-formed status line; clients decide by the number.
    default: return "Status";
    }
}

QString relativeToApi(const QString &path)
{
    static const QString prefix = QStringLiteral("/api/v1");
    if (path == prefix)
        return QStringLiteral("/");
    // The slash must follow the prefix: "/api/v1/students" becomes "/students", while "/api/v10/x"
    // stays as it is.
    if (path.startsWith(prefix + u'/'))
        return path.mid(prefix.size());
    return path;
}

bool pathMatches(const QString &pattern, const FakeRequest &request)
{
    const auto test = [&](const QString &path) {
        if (pattern.endsWith(u'*'))
            return path.startsWith(pattern.left(pattern.size() - 1));
        return path == pattern;
    };
    // Tries the path with and without the API prefix, so a test may write a route either way.
    return test(request.routePath) || test(request.path);
}

// Finds one parameter of a header such as: form-data; name="photo". The name must be given in
// lower case, since only the header's side is lowered; the value keeps its case.
QByteArray headerParam(const QByteArray &header, const QByteArray &name)
{
    for (QByteArray piece : header.split(';')) {
        piece = piece.trimmed();
        const qsizetype eq = piece.indexOf('=');
        if (eq < 0)
            continue;
        if (piece.left(eq).trimmed().toLower() != name)
            continue;
        QByteArray value = piece.mid(eq + 1).trimmed();
        // The length check keeps a single quote character from counting as both the opening and
        // the closing one.
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return {};
}

} // namespace

QJsonValue FakeRequest::json() const
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    // Invalid JSON, an empty body included, gives Undefined, which a test can tell apart from a
    // valid empty object.
    if (error.error != QJsonParseError::NoError)
        return QJsonValue(QJsonValue::Undefined);
    if (doc.isObject())
        return doc.object();
    return doc.array();
}

const FakePart *FakeRequest::part(const QString &name) const
{
    // With duplicate names the first part wins. The pointer leads into this request's own list, so
    // it must not outlive the request.
    for (const FakePart &p : parts)
        if (p.name == name)
            return &p;
    return nullptr;
}

QString FakeRequest::field(const QString &name) const
{
    const FakePart *p = part(name);
    return p ? QString::fromUtf8(p->data) : QString();
}

FakeResponse FakeResponse::json(int status, const QJsonValue &body)
{
    FakeResponse r;
    r.status = status;
    if (body.isObject())
        r.body = QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
    else if (body.isArray())
        r.body = QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact);
    else {
        // QJsonDocument holds only objects and arrays, so a plain value is wrapped and the
        // brackets are cut off again: true becomes "[true]", then "true".
        const QByteArray wrapped = QJsonDocument(QJsonArray{body}).toJson(QJsonDocument::Compact);
        r.body = wrapped.mid(1, wrapped.size() - 2);
    }
    r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    return r;
}

FakeResponse FakeResponse::empty(int status)
{
    FakeResponse r;
    r.status = status;
    return r;
}

FakeResponse FakeResponse::raw(int status, QByteArray body, QByteArray contentType)
{
    FakeResponse r;
    r.status = status;
    r.body = std::move(body);
    if (!contentType.isEmpty())
        r.headers.append(qMakePair(QByteArray("Content-Type"), contentType));
    return r;
}

FakeResponse FakeResponse::error(int status, const QString &message, const QJsonObject &errors)
{
    QJsonObject body{{QStringLiteral("message"), message}};
    if (!errors.isEmpty())
        body.insert(QStringLiteral("errors"), errors);
    return json(status, body);
}

FakeResponse FakeResponse::hang()
{
    FakeResponse r;
    r.action = Action::Hang;
    return r;
}

FakeResponse FakeResponse::drop()
{
    FakeResponse r;
    r.action = Action::Drop;
    return r;
}

FakeResponse FakeResponse::truncated(int status, QByteArray body, int sentBytes, QByteArray contentType)
{
    FakeResponse r = raw(status, std::move(body), std::move(contentType));
    r.action = Action::Truncate;
    // send() still announces the full body size, so with a body of 1000 bytes and 100 sent the
    // client can tell that 900 are missing.
    r.truncateAt = sentBytes;
    return r;
}

QList<FakePart> parseMultipart(const QByteArray &contentType, const QByteArray &body)
{
    QList<FakePart> parts;
    const QByteArray boundary = headerParam(contentType, "boundary");
    if (boundary.isEmpty())
        return parts;
    const QByteArray delimiter = "--" + boundary;
    qsizetype pos = body.indexOf(delimiter);
    // Each turn begins with pos on a delimiter. With boundary "b", the text "--b" is skipped; a
    // following "--" marks the end, a line break starts a part.
    while (pos >= 0) {
        pos += delimiter.size();
        if (body.mid(pos, 2) == "--")
            break;
        if (body.mid(pos, 2) == "\r\n")
            pos += 2;
        // The line break before a delimiter belongs to the delimiter, so it is searched for along
        // with it and kept out of the data. Line breaks within the data stay untouched, as binary
        // files need.
        const qsizetype next = body.indexOf("\r\n" + delimiter, pos);
        // A part with no delimiter after it is incomplete and is not added.
        if (next < 0)
            break;
        const QByteArray chunk = body.mid(pos, next - pos);
        const qsizetype split = chunk.indexOf("\r\n\r\n");
        FakePart part;
        const QByteArray head = split >= 0 ? chunk.left(split) : QByteArray();
        // The blank line ends the part's headers; the 4 skips its two line breaks. A chunk without
        // one is taken as data alone.
        part.data = split >= 0 ? chunk.mid(split + 4) : chunk;
        for (const QByteArray &line : head.split('\n')) {
            const QByteArray trimmed = line.trimmed();
            const qsizetype colon = trimmed.indexOf(':');
            if (colon < 0)
                continue;
            const QByteArray name = trimmed.left(colon).trimmed().toLower();
            const QByteArray value = trimmed.mid(colon + 1).trimmed();
            if (name == "content-disposition") {
                part.name = QString::fromUtf8(headerParam(value, "name"));
                part.fileName = QString::fromUtf8(headerParam(value, "filename"));
            } else if (name == "content-type") {
                part.contentType = QString::fromUtf8(value);
            }
        }
        parts.append(part);
        // Steps over the line break only, so that the next turn finds pos on the delimiter again.
        pos = next + 2;
    }
    return parts;
}

FakeServer::FakeServer(QObject *parent) : QObject(parent), m_server(new QTcpServer(this))
{
    // Requests that no route answers get this 404 until setDefault() replaces it.
    m_default = FakeResponse::error(404, QStringLiteral("Not found"));
    m_clock.start();
    connect(m_server, &QTcpServer::newConnection, this, &FakeServer::onNewConnection);
    if (!m_server->listen(QHostAddress::LocalHost, 0))
        qFatal("FakeServer: cannot listen on 127.0.0.1");
}

FakeServer::~FakeServer()
{
    // Done here, while m_buffers still exists, because aborting a socket runs the handler that
    // removes its entry.
    closeAllConnections();
}

quint16 FakeServer::port() const
{
    return m_server->serverPort();
}

QUrl FakeServer::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/api/v1").arg(port()));
}

QUrl FakeServer::rootUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port()));
}

quint16 FakeServer::closedPort()
{
    QTcpServer probe;
    // Lets the system pick a free port and gives it up again, so that nothing listens there on
    // return. Another program could take it later.
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

FakeServer::Route &FakeServer::route(const QByteArray &method, const QString &path)
{
    const QByteArray m = method.toUpper();
    // One route exists per method and path text, so on(), enqueue() and handle() for the same pair
    // fill the same entry. The comparison is literal: a path with the API prefix and one without
    // make two routes.
    for (auto &r : m_routes)
        if (r->method == m && r->path == path)
            return *r;
    // Held by pointer, so the returned reference stays valid when the list grows.
    auto r = std::make_shared<Route>();
    r->method = m;
    r->path = path;
    m_routes.append(r);
    return *r;
}

void FakeServer::on(const QByteArray &method, const QString &path, FakeResponse response)
{
    route(method, path).standing = std::move(response);
}

void FakeServer::enqueue(const QByteArray &method, const QString &path, FakeResponse response)
{
    route(method, path).queued.enqueue(std::move(response));
}

void FakeServer::enqueue(const QByteArray &method, const QString &path, const QList<FakeResponse> &responses)
{
    for (const FakeResponse &r : responses)
        enqueue(method, path, r);
}

void FakeServer::handle(const QByteArray &method, const QString &path, Handler handler)
{
    // The handler is asked only when the route has neither a queued nor a standing response.
    route(method, path).handler = std::move(handler);
}

void FakeServer::setDefault(FakeResponse response)
{
    m_default = std::move(response);
}

void FakeServer::clearRoutes()
{
    // The default response and the request log stay. Answers already waiting for a timer or a gate
    // hold their own copies and are still sent.
    m_routes.clear();
}

QList<FakeRequest> FakeServer::requests(const QByteArray &method, const QString &path) const
{
    QList<FakeRequest> out;
    for (const FakeRequest &r : m_log)
        if ((method == "*" || r.method == method.toUpper()) && pathMatches(path, r))
            out.append(r);
    return out;
}

bool FakeServer::waitForRequests(int n, int timeoutMs) const
{
    QDeadlineTimer deadline(timeoutMs);
    // Counts the whole log, whatever the method or path. Requests left without an answer count
    // too, since they are logged on arrival.
    while (m_log.size() < n) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

int FakeServer::openConnections() const
{
    return int(m_buffers.size());
}

void FakeServer::closeAllConnections()
{
    // Works on a copy of the keys: abort() emits disconnected, whose handler removes the entry
    // from m_buffers during the loop.
    const auto sockets = m_buffers.keys();
    for (QTcpSocket *socket : sockets) {
        socket->abort();
        socket->deleteLater();
    }
    m_buffers.clear();
}

FakeServer::Route *FakeServer::match(const FakeRequest &request)
{
    for (qsizetype i = m_routes.size() - 1; i >= 0; --i) {
        Route &r = *m_routes[i];
        if ((r.method == "*" || r.method == request.method) && pathMatches(r.path, request))
            return &r;
    }
    return nullptr;
}

void FakeServer::onNewConnection()
{
    // Takes all waiting connections, and gives each its buffer before its data is read.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        m_buffers.insert(socket, QByteArray());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket]() { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket]() {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void FakeServer::onReadyRead(QTcpSocket *socket)
{
    auto it = m_buffers.find(socket);
    if (it == m_buffers.end())
        return;
    it->append(socket->readAll());
    // One read may bring several requests, or only part of one, so the loop goes on until no
    // complete request is left.
    for (;;) {
        // Looked up afresh on each turn, because answering can change the map and leave an older
        // reference dangling.
        QByteArray &buffer = m_buffers[socket];
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
        if (lines.isEmpty())
            return;
        const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
        if (requestLine.size() < 2) {
            socket->abort();
            return;
        }
        FakeRequest request;
        request.method = requestLine[0].toUpper();
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon > 0)
                request.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
        }
        const qsizetype length = request.headers.value("content-length", "0").toLongLong();
        // The head, the 4 bytes of the blank line, and the body by Content-Length (0 when absent).
        // A head of 80 bytes and a body of 20 make 104; with fewer in the buffer, the next read
        // continues.
        const qsizetype total = headEnd + 4 + length;
        if (buffer.size() < total)
            return;
        request.body = buffer.mid(headEnd + 4, length);
        // Removed before answering, so whatever remains is the start of the next request.
        buffer.remove(0, total);

        const QUrl target(QString::fromLatin1(requestLine[1]));
        request.path = target.path(QUrl::FullyDecoded);
        request.routePath = relativeToApi(request.path);
        // The query stays encoded, so that an encoded "&" inside a value does not split it in two.
        request.query = QUrlQuery(target.query(QUrl::FullyEncoded));
        const QByteArray contentType = request.header("content-type");
        if (contentType.toLower().startsWith("multipart/form-data"))
            request.parts = parseMultipart(contentType, request.body);
        request.arrivedMs = m_clock.elapsed();
        request.arrivedAt = QDateTime::currentDateTimeUtc();
        m_log.append(request);
        // Emitted before the route is chosen, so a directly connected slot can still set up the
        // answer to this very request.
        emit requestArrived(request);
        answer(socket, request);
        // The answer may have dropped the connection. Going on would make the [] operator insert a
        // new entry for a dead socket.
        if (!m_buffers.contains(socket))
            return;
    }
}

void FakeGate::open()
{
    m_open = true;
    // The list is taken out before sending, so each held answer goes out once and m_held may
    // change meanwhile. The gate is already marked open, so new requests no longer wait.
    const QList<std::function<void()>> held = std::exchange(m_held, {});
    for (const std::function<void()> &send : held)
        send();
}

void FakeServer::answer(QTcpSocket *socket, const FakeRequest &request)
{
    FakeResponse response = m_default;
    if (Route *r = match(request)) {
        // Queued responses come first, then the standing one, then the handler. Two queued 503 and
        // a standing 200 give 503, 503, 200, 200. With the queue used up and nothing else set, the
        // default applies.
        if (!r->queued.isEmpty())
            response = r->queued.dequeue();
        else if (r->standing)
            response = *r->standing;
        else if (r->handler)
            response = r->handler(request);
    }
    // HTTP/1.1 connections stay open unless the client asks for close.
    const bool keepAlive = request.header("connection").toLower() != "close";
    QPointer<QTcpSocket> guarded(socket);
    if (response.gate && !response.gate->isOpen()) {
        // The gate can outlive both the server and the connection, so the held call keeps guarded
        // pointers to them.
        QPointer<FakeServer> self(this);
        FakeResponse released = response;
        // The copy lets go of the gate; otherwise the gate would hold a call that holds the gate.
        // A gated answer goes straight to send(), so its delayMs has no effect.
        released.gate.reset();
        response.gate->m_held.append([self, guarded, released, keepAlive] {
            if (self)
                self->send(guarded, released, keepAlive);
        });
        return;
    }
    // With the server as context object, the timer does nothing once the server is destroyed.
    if (response.delayMs > 0)
        QTimer::singleShot(response.delayMs, this, [this, guarded, response, keepAlive]() { send(guarded, response, keepAlive); });
    else
        send(guarded, response, keepAlive);
}

void FakeServer::send(QPointer<QTcpSocket> socket, const FakeResponse &response, bool keepAlive)
{
    // The client may have left during a delay or behind a gate.
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        return;
    switch (response.action) {
    case FakeResponse::Action::Hang:
        // Nothing is written and the socket stays open, so the client waits until its own timeout.
        return;
    case FakeResponse::Action::Drop:
        socket->abort();
        return;
    case FakeResponse::Action::Respond:
    case FakeResponse::Action::Truncate:
        break;
    }
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    bool hasLength = false;
    for (const auto &h : response.headers) {
        out += h.first + ": " + h.second + "\r\n";
        if (h.first.toLower() == "content-length")
            hasLength = true;
    }
    // A Content-Length set in the response's own headers takes precedence, which lets a test
    // announce a wrong one.
    if (!hasLength && !response.lengthless)
        out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    // Without a length, only the closing of the connection tells the client where the body ends.
    if (response.lengthless)
        keepAlive = false;
    const bool truncate = response.action == FakeResponse::Action::Truncate;
    out += (keepAlive && !truncate) ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    out += "\r\n";
    out += truncate ? response.body.left(response.truncateAt) : response.body;
    socket->write(out);
    if (truncate || !keepAlive) {
        socket->flush();
        if (truncate) {
            // Let the partial body reach the client before the connection goes.
            QTimer::singleShot(50, this, [socket]() {
                if (socket)
                    socket->abort();
            });
        } else {
            // Unlike abort(), this sends any data still waiting before it closes, so the full
            // answer arrives.
            socket->disconnectFromHost();
        }
    }
}

} // namespace dersova::test
