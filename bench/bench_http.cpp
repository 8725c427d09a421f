// HTTP throughput of ApiClient against the in-process fake server on 127.0.0.1: 1,000 GET
// requests one after another, then 1,000 started at once (the client's connection pool queues
// what it cannot send yet). Each answer is a small JSON page, decoded by the client as usual.
// Prints the median of several runs in requests per second.
#include "data/local/memory_secure_store.h"
#include "data/local/token_storage.h"
#include "data/remote/api_client.h"
#include "support/await.h"
#include "support/fake_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace dersova;
using dersova::test::FakeResponse;
using dersova::test::FakeServer;

namespace {

constexpr int kRequests = 1000;
constexpr int kRuns = 5;

struct Counter {
    int ok = 0;
    int failed = 0;
};

QCoro::Task<void> getOne(ApiClient *client, int i, Counter *counter)
{
    QUrlQuery query;
    query.addQueryItem(QString::fromLatin1("page"), QString::number(i));
    try {
        const HttpResponse r = co_await client->get(QString::fromLatin1("/students"), query);
        if (r.status == 200 && r.body.isObject())
            ++counter->ok;
        else
            ++counter->failed;
    } catch (...) {
        ++counter->failed;
    }
}

QCoro::Task<void> sequential(ApiClient *client, Counter *counter)
{
    for (int i = 0; i < kRequests; ++i)
        co_await getOne(client, i, counter);
}

// Seconds for one round, or a negative value when a request failed or the round took too long.
double runRound(ApiClient &client, bool concurrent)
{
    Counter counter;
    QElapsedTimer timer;
    timer.start();
    std::vector<QCoro::Task<void>> tasks;
    if (concurrent) {
        tasks.reserve(kRequests);
        for (int i = 0; i < kRequests; ++i)
            tasks.push_back(getOne(&client, i, &counter));
    } else {
        tasks.push_back(sequential(&client, &counter));
    }
    const bool done = test::waitUntil([&] { return counter.ok + counter.failed == kRequests; }, 120000);
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (!done || counter.failed) {
        std::printf("round failed: %d ok, %d failed\n", counter.ok, counter.failed);
        return -1;
    }
    return seconds;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    FakeServer server;
    QJsonArray rows;
    for (int i = 0; i < 20; ++i)
        rows.append(QJsonObject{{"uuid", QStringLiteral("s-%1").arg(i)}, {"first_name", "Ad"}, {"last_name", "Soyad"}});
    server.on("GET", "/students", FakeResponse::json(200, QJsonObject{{"data", rows}, {"total", 20}}));

    MemorySecureStore store;
    store.setValue(QString::fromLatin1(TokenStorage::kTokenKey), QStringLiteral("1|bench-token"));
    TokenStorage tokens(&store);
    ApiClient client(server.baseUrl(), &tokens);

    std::printf("%d GET requests per round to 127.0.0.1 (fake server in the same process), median of %d rounds\n",
                kRequests, kRuns);
    for (bool concurrent : {false, true}) {
        runRound(client, concurrent);  // warm-up: connections opened, code paths paged in
        server.clearLog();
        std::vector<double> seconds;
        for (int r = 0; r < kRuns; ++r) {
            const double s = runRound(client, concurrent);
            if (s < 0)
                return 1;
            seconds.push_back(s);
            server.clearLog();
        }
        const double s = median(seconds);
        std::printf("%-34s %8.1f ms  %8.0f requests/s\n", concurrent ? "1,000 concurrent (all in flight)" : "1,000 sequential",
                    s * 1000, kRequests / s);
    }
    return 0;
}
