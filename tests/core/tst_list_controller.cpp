// The list state holder against a scripted fetch whose answers come back after delays, so that
// requests overlap the way a user's quick typing and filtering makes them overlap.
#include "core/lists/list_controller.h"
#include "support/await.h"

#include <QCoro/QCoroTimer>
#include <QHash>
#include <QTest>
#include <chrono>
#include <memory>

using namespace dersova;
using dersova::test::waitUntil;

namespace {

struct Query {
    QString search;
    QString status;
    bool operator==(const Query &) const = default;
};

QString textOf(const Query &q)
{
    return q.search + QLatin1Char('|') + q.status;
}

// A server stand-in: each query answers one item naming the query, after the delay set for its
// search text (10 ms by default); a search text listed in failOnce fails its first request.
struct Backend {
    QHash<QString, int> delays;
    QHash<QString, int> failOnce;
    QStringList log;
    int pending = 0;

    QCoro::Task<ListPage<QString>> fetch(Query q)
    {
        log.append(textOf(q));
        ++pending;
        co_await QCoro::sleepFor(std::chrono::milliseconds(delays.value(q.search, 10)));
        --pending;
        if (failOnce.value(q.search) > 0) {
            failOnce[q.search] -= 1;
            throw NetworkFailure(QStringLiteral("Şəbəkə xətası"));
        }
        co_return ListPage<QString>{{textOf(q)}, 1, 1, 1};
    }
};

using Controller = ListController<QString, Query>;

QString describe(const Controller &c)
{
    switch (c.kind()) {
    case ListControllerBase::Kind::Loading:
        return QStringLiteral("loading");
    case ListControllerBase::Kind::Error:
        return QStringLiteral("error %1 [%2]").arg(textOf(std::get<Controller::Error>(c.state()).query), c.errorText());
    case ListControllerBase::Kind::Loaded:
        break;
    }
    return QStringLiteral("loaded %1 [%2]").arg(textOf(c.loaded()->query), c.loaded()->items.join(QLatin1Char(',')));
}

QCoro::Task<ListPage<QString>> delayed(int ms, bool fail)
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(ms));
    if (fail)
        throw ValidationFailure(QStringLiteral("Yanlış məlumat"));
    co_return ListPage<QString>{};
}

} // namespace

class TestListController : public QObject {
    Q_OBJECT
private slots:
    // Each row is a script of steps, the delays and failures of the backend, and what must be
    // seen: the requests in the order they were sent, a log of the checks made along the way, and
    // the final state.
    //
    // Steps: "refresh", "retry", "search:<text>", "status:<text>" (none awaited); "settle" (wait
    // until no request is pending); "check" (log the state and busy flag); "mutate:ok" and
    // "mutate:fail" (await a 20 ms change and log its outcome, the state, the busy flag and
    // whether recordsChanged came).
    void scripts_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("slow");      // "<search>=<ms>"
        QTest::addColumn<QStringList>("failOnce");  // search texts whose first request fails
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<QStringList>("checks");
        QTest::addColumn<QString>("final");

        QTest::newRow("two searches answered out of order: the later one stays")
            << QStringList{"refresh", "settle", "search:Al", "search:Ali", "settle"} << QStringList{"Al=300"}
            << QStringList{} << QStringList{"|", "Al|", "Ali|"} << QStringList{} << "loaded Ali| [Ali|]";
        QTest::newRow("a search, then a status filter before the first answer: both reach the server")
            << QStringList{"refresh", "settle", "search:Ali", "status:frozen", "check", "settle", "check"}
            << QStringList{"Ali=200"} << QStringList{} << QStringList{"|", "Ali|", "Ali|frozen"}
            << QStringList{"loaded | [|] busy=1", "loaded Ali|frozen [Ali|frozen] busy=0"} << "loaded Ali|frozen [Ali|frozen]";
        QTest::newRow("a late failure never replaces a later success")
            << QStringList{"refresh", "settle", "search:X", "search:Y", "settle"} << QStringList{"X=300"}
            << QStringList{"X"} << QStringList{"|", "X|", "Y|"} << QStringList{} << "loaded Y| [Y|]";
        QTest::newRow("an earlier success never replaces a later failure")
            << QStringList{"refresh", "settle", "search:X", "search:Y", "settle"} << QStringList{"X=300"}
            << QStringList{"Y"} << QStringList{"|", "X|", "Y|"} << QStringList{} << "error Y| [Şəbəkə xətası]";
        QTest::newRow("a refresh after an error keeps the query")
            << QStringList{"refresh", "settle", "status:left", "search:Zaur", "settle", "check", "retry", "check", "settle"}
            << QStringList{} << QStringList{"Zaur"} << QStringList{"|", "|left", "Zaur|left", "Zaur|left"}
            << QStringList{"error Zaur|left [Şəbəkə xətası] busy=0", "loading busy=0"} << "loaded Zaur|left [Zaur|left]";
        QTest::newRow("a first load that fails goes to the error state, not busy")
            << QStringList{"refresh", "check", "settle"} << QStringList{} << QStringList{""}
            << QStringList{"|"} << QStringList{"loading busy=0"} << "error | [Şəbəkə xətası]";
        QTest::newRow("a change answers at once and refreshes behind")
            << QStringList{"refresh", "settle", "search:Ali", "settle", "mutate:ok", "settle"} << QStringList{"Ali=100"}
            << QStringList{} << QStringList{"|", "Ali|", "Ali|"}
            << QStringList{"mutate ok, loaded Ali| [Ali|] busy=1 changed=1 requests=3"} << "loaded Ali| [Ali|]";
        QTest::newRow("a refused change leaves the list and asks nothing")
            << QStringList{"refresh", "settle", "mutate:fail", "settle"} << QStringList{} << QStringList{}
            << QStringList{"|"} << QStringList{"mutate Yanlış məlumat, loaded | [|] busy=0 changed=0 requests=1"}
            << "loaded | [|]";
    }

    void scripts()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, slow);
        QFETCH(QStringList, failOnce);
        QFETCH(QStringList, requests);
        QFETCH(QStringList, checks);
        QFETCH(QString, final);

        auto backend = std::make_shared<Backend>();
        for (const QString &s : slow)
            backend->delays.insert(s.section('=', 0, 0), s.section('=', 1).toInt());
        for (const QString &s : failOnce)
            backend->failOnce.insert(s, 1);
        Controller list([backend](Query q) { return backend->fetch(std::move(q)); }, Query{});
        int changes = 0;
        connect(&list, &ListControllerBase::recordsChanged, this, [&] { ++changes; });

        QStringList log;
        for (const QString &step : steps) {
            const QString arg = step.section(':', 1);
            if (step == "refresh") {
                list.refresh();
            } else if (step == "retry") {
                list.retry();
            } else if (step.startsWith("search:")) {
                list.setQuery([arg](Query &q) { q.search = arg; });
            } else if (step.startsWith("status:")) {
                list.setQuery([arg](Query &q) { q.status = arg; });
            } else if (step == "settle") {
                QVERIFY(waitUntil([&] { return backend->pending == 0; }));
            } else if (step == "check") {
                log.append(describe(list) + QStringLiteral(" busy=%1").arg(list.isBusy()));
            } else if (step.startsWith("mutate:")) {
                auto outcome = dersova::test::await(list.mutate(delayed(20, arg == "fail")));
                QVERIFY(outcome.ok());
                const QString result = outcome.value->ok() ? QStringLiteral("ok") : outcome.value->errorText();
                log.append(QStringLiteral("mutate %1, %2 busy=%3 changed=%4 requests=%5")
                               .arg(result, describe(list))
                               .arg(list.isBusy())
                               .arg(changes)
                               .arg(backend->log.size()));
            } else {
                QFAIL(qPrintable("unknown step " + step));
            }
        }
        QCOMPARE(backend->log, requests);
        QCOMPARE(log, checks);
        QCOMPARE(describe(list), final);
        QVERIFY(!list.isBusy());
    }

    // Signals: a reload behind a loaded list says busy, then not busy, and the list state changes
    // once per answer shown (a dropped stale answer changes nothing).
    void busyAndStateSignals()
    {
        auto backend = std::make_shared<Backend>();
        backend->delays.insert("slow", 200);
        Controller list([backend](Query q) { return backend->fetch(std::move(q)); }, Query{});
        QList<bool> busy;
        int states = 0;
        connect(&list, &ListControllerBase::busyChanged, this, [&](bool b) { busy.append(b); });
        connect(&list, &ListControllerBase::stateChanged, this, [&] { ++states; });
        list.refresh();
        QVERIFY(waitUntil([&] { return backend->pending == 0; }));
        QCOMPARE(states, 2);  // loading, loaded
        QVERIFY(busy.isEmpty());
        list.setQuery([](Query &q) { q.search = "slow"; });
        list.setQuery([](Query &q) { q.search = "fast"; });
        QVERIFY(waitUntil([&] { return backend->pending == 0; }));
        QCOMPARE(busy, (QList<bool>{true, false}));
        QCOMPARE(states, 3);  // only the answer to "fast" was shown
        QCOMPARE(list.total(), 1);
        QVERIFY(!list.isEmpty());
        QCOMPARE(list.requestedQuery().search, QString("fast"));
    }

    // A controller destroyed while its request and a change are still running: nothing of it is
    // touched when they end.
    void destroyedWhileRunning()
    {
        auto backend = std::make_shared<Backend>();
        backend->delays.insert("", 100);
        auto list = std::make_unique<Controller>([backend](Query q) { return backend->fetch(std::move(q)); }, Query{});
        list->refresh();
        QCoro::Task<Outcome<ListPage<QString>>> change = list->mutate(delayed(50, false));
        list.reset();
        auto outcome = dersova::test::await(std::move(change));
        QVERIFY(outcome.ok() && outcome.value->ok());
        QVERIFY(waitUntil([&] { return backend->pending == 0; }));
        QCOMPARE(backend->log.size(), 1);  // no refresh after the change: the controller is gone
    }
};

QTEST_GUILESS_MAIN(TestListController)
#include "tst_list_controller.moc"
