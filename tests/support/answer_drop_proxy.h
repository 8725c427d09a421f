#pragma once
// A relay on 127.0.0.1 in front of a real server that loses answers: the request reaches the
// server and is carried out, but the client's connection is cut as soon as the answer starts
// to come back, so the client never learns that it was done.
//
//   AnswerDropProxy proxy(server.baseUrl());           // listens at once on a free port
//   proxy.dropAnswers("POST", "/api/v1/payments", 3);  // the next three such answers are lost
//   AppHarness app(proxy.baseUrl());
//   ...
//   QCOMPARE(proxy.droppedCount(), 3);
//
// Every other exchange is relayed byte for byte in both directions.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

class QTcpServer;
class QTcpSocket;

namespace dersova::test {

class AnswerDropProxy : public QObject {
    Q_OBJECT
public:
    // upstream: the server's base URL ("http://127.0.0.1:<port>/api/v1"); the proxy's base URL
    // keeps its path.
    explicit AnswerDropProxy(const QUrl &upstream, QObject *parent = nullptr);
    ~AnswerDropProxy() override;

    QUrl baseUrl() const;
    // The answers of the next `count` requests with this method and exact path (query ignored)
    // are lost.
    void dropAnswers(const QByteArray &method, const QByteArray &path, int count);
    // Answers lost so far.
    int droppedCount() const { return m_dropped; }

Q_SIGNALS:
    void answerDropped();

private:
    void relay(QTcpSocket *client);

    QUrl m_upstream;
    QTcpServer *m_listener;
    QByteArray m_requestLine;  // "POST /api/v1/payments"
    int m_toDrop = 0;
    int m_dropped = 0;
};

} // namespace dersova::test
