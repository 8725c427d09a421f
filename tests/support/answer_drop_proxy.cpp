#include "support/answer_drop_proxy.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

namespace dersova::test {

AnswerDropProxy::AnswerDropProxy(const QUrl &upstream, QObject *parent)
    : QObject(parent), m_upstream(upstream), m_listener(new QTcpServer(this))
{
    m_listener->listen(QHostAddress::LocalHost, 0);
    connect(m_listener, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *client = m_listener->nextPendingConnection())
            relay(client);
    });
}

AnswerDropProxy::~AnswerDropProxy()
{
    // A socket going with the proxy says it disconnected: nothing of the relay may hear it then.
    for (QTcpSocket *socket : findChildren<QTcpSocket *>())
        socket->disconnect();
}

QUrl AnswerDropProxy::baseUrl() const
{
    QUrl url = m_upstream;
    url.setPort(m_listener->serverPort());
    return url;
}

void AnswerDropProxy::dropAnswers(const QByteArray &method, const QByteArray &path, int count)
{
    m_requestLine = method + ' ' + path;
    m_toDrop = count;
}

void AnswerDropProxy::relay(QTcpSocket *client)
{
    auto *server = new QTcpSocket(client);
    client->setParent(this);
    // Set when a request whose answer is to be lost went through this connection.
    auto armed = std::make_shared<bool>(false);
    QPointer<QTcpSocket> c(client);
    QPointer<QTcpSocket> s(server);
    server->connectToHost(QHostAddress::LocalHost, quint16(m_upstream.port()));
    auto pending = std::make_shared<QByteArray>();
    connect(server, &QTcpSocket::connected, client, [s, pending] {
        s->write(*pending);
        pending->clear();
    });
    connect(client, &QTcpSocket::readyRead, client, [this, c, s, armed, pending] {
        const QByteArray chunk = c->readAll();
        // A request line at the start of a request: "POST /api/v1/payments HTTP/1.1" or with a query.
        if (m_toDrop > 0 && !m_requestLine.isEmpty()) {
            for (const char end : {' ', '?'}) {
                const QByteArray line = m_requestLine + end;
                if (chunk.startsWith(line) || chunk.contains("\r\n" + line)) {
                    *armed = true;
                    --m_toDrop;
                    break;
                }
            }
        }
        if (s->state() == QAbstractSocket::ConnectedState)
            s->write(chunk);
        else
            pending->append(chunk);
    });
    connect(server, &QTcpSocket::readyRead, client, [this, c, s, armed] {
        const QByteArray answer = s->readAll();
        if (*armed) {
            // The server has done the work and is answering: the client never hears it.
            ++m_dropped;
            c->abort();
            s->abort();
            c->deleteLater();
            Q_EMIT answerDropped();
            return;
        }
        c->write(answer);
    });
    connect(client, &QTcpSocket::disconnected, client, [c, s] {
        if (s)
            s->disconnectFromHost();
        if (c)
            c->deleteLater();
    });
    connect(server, &QTcpSocket::disconnected, client, [c] {
        if (c)
            c->disconnectFromHost();
    });
}

} // namespace dersova::test
