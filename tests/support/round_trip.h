#pragma once
// Knowing when the program's HTTP client is done, without waiting a fixed time: a request sent
// through the client and answered (whatever the code under test sent through the same client
// before has reached the server by then, so a test can assert that something was NOT sent), and a
// count of the answers the client has taken.
#include "data/remote/api_client.h"
#include "support/await.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace dersova::test {

// True once the answer (any status) has come back.
inline bool roundTrip(ApiClient *client, const QString &path)
{
    return await(client->request("GET", path)).finished;
}

// Counts the replies that the network access managers under `client` (an HTTP client object)
// have finished from now on. The code waiting on a reply runs within the same signal, so once the
// count moves the client has taken the answer: a test waits on it for an answer that must leave
// no trace (a late answer to be ignored).
class ReplyCounter {
public:
    explicit ReplyCounter(QObject *client)
    {
        for (QNetworkAccessManager *nam : client->findChildren<QNetworkAccessManager *>())
            QObject::connect(nam, &QNetworkAccessManager::finished, &m_context, [this] { ++m_count; });
    }
    int count() const { return m_count; }

private:
    QObject m_context;
    int m_count = 0;
};

} // namespace dersova::test
