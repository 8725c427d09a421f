// The connectivity service: network state plus the server's health check, published on change.
#include "support/quick_retries.h"
#include "sync_fixture.h"

#include <QSignalSpy>
#include <QTest>

using namespace dersova;
using namespace dersova::test;

// Every test builds its own server, store and service, so no status carries over from one to the
// next. Emissions are collected in a list that is compared whole, so a surplus signal fails a test
// just as a missing one does.
class TestConnectivity : public QObject {
    Q_OBJECT

private slots:
    void statusOrder()
    {
        // The indicators compare statuses by this order.
        QVERIFY(ConnectivityStatus::offline < ConnectivityStatus::serverUnreachable);
        QVERIFY(ConnectivityStatus::serverUnreachable < ConnectivityStatus::online);
    }

    void healthDecides_data()
    {
        QTest::addColumn<int>("health");  // 0: no server listening
        QTest::addColumn<ConnectivityStatus>("expected");
        QTest::newRow("200") << 200 << ConnectivityStatus::online;
        // Success alone is not enough: an empty 204 must still count as unreachable.
        QTest::newRow("204") << 204 << ConnectivityStatus::serverUnreachable;
        QTest::newRow("503") << 503 << ConnectivityStatus::serverUnreachable;
        QTest::newRow("closed port") << 0 << ConnectivityStatus::serverUnreachable;
    }

    void healthDecides()
    {
        QFETCH(int, health);
        QFETCH(ConnectivityStatus, expected);
        FakeServer server;
        server.on("GET", "/health", FakeResponse::empty(health));
        QUrl base = server.baseUrl();
        // The fake server keeps listening on its own port; only the client's URL is moved, which
        // has to happen before the client is built from it.
        if (health == 0)
            base.setPort(FakeServer::closedPort());
        MemorySecureStore store;
        TokenStorage tokens(&store);
        dersova::test::QuickRetryApiClient api(base, &tokens);
        ConnectivityService service(&api);
        // With the network fixed as present, the outcome depends on the health request alone.
        service.setNetworkProbe([] { return true; });
        QList<ConnectivityStatus> emitted;
        connect(&service, &ConnectivityService::statusChanged, [&](ConnectivityStatus s) { emitted.append(s); });
        auto r = await(service.checkNow(), 20000);
        QVERIFY(r.ok());
        QCOMPARE(*r.value, expected);
        QCOMPARE(service.status(), expected);
        // The service starts offline and no row expects offline, so each row must yield exactly
        // one emission.
        QCOMPARE(emitted, QList<ConnectivityStatus>{expected});
    }

    void emitsOnlyChanges()
    {
        SyncBench bench;
        QList<ConnectivityStatus> emitted;
        connect(&bench.connectivity, &ConnectivityService::statusChanged, [&](ConnectivityStatus s) { emitted.append(s); });
        QCOMPARE(bench.connectivity.status(), ConnectivityStatus::offline);
        QVERIFY(bench.goOffline());  // already offline: nothing emitted, no request
        // Without a network the check settles on offline before any HTTP request is made.
        QCOMPARE(bench.server.requests("GET", "/health").size(), 0);
        QVERIFY(bench.goOnline());
        QVERIFY(bench.goOnline());
        QVERIFY(bench.goOffline());
        // Four checks give two entries: the first offline and the second online repeat the current
        // status.
        QCOMPARE(emitted, (QList<ConnectivityStatus>{ConnectivityStatus::online, ConnectivityStatus::offline}));
    }

    void periodicAndNetworkEventChecks()
    {
        SyncBench bench;
        bench.connectivity.setCheckInterval(std::chrono::milliseconds(100));
        QList<ConnectivityStatus> emitted;
        connect(&bench.connectivity, &ConnectivityService::statusChanged, [&](ConnectivityStatus s) { emitted.append(s); });
        QVERIFY(await(bench.connectivity.start()).ok());
        QCOMPARE(bench.connectivity.status(), ConnectivityStatus::online);
        // One request can come from start(); with no network event raised so far, the further ones
        // need the timer.
        QVERIFY(waitUntil([&] { return bench.server.requests("GET", "/health").size() >= 3; }));
        // The network goes away: the change event makes the status offline at once.
        bench.network = false;
        // The probe reads bench.network at call time, so the flag must be changed before this
        // call.
        bench.connectivity.onNetworkChanged();
        QVERIFY(waitUntil([&] { return bench.connectivity.status() == ConnectivityStatus::offline; }, 1000));
        bench.connectivity.stop();
        bench.server.clearLog();
        // The network is restored so that a leftover check would reach the server; with it absent,
        // an empty log would prove nothing.
        bench.network = true;
        // Stopped, the 100 ms timer sends nothing: no request within twenty of its intervals.
        QSignalSpy arrived(&bench.server, &FakeServer::requestArrived);
        QVERIFY(!arrived.wait(2000));
        QCOMPARE(bench.server.requests("GET", "/health").size(), 0);
        // The list still ends with offline, since nothing notices the restored network after
        // stop().
        QCOMPARE(emitted, (QList<ConnectivityStatus>{ConnectivityStatus::online, ConnectivityStatus::offline}));
    }
};

QTEST_GUILESS_MAIN(TestConnectivity)
#include "tst_connectivity.moc"
