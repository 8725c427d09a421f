// The push engine against the fake server: batches, retry budget, error texts, the busy guard,
// the pending messaging key and the published state.
#include "sync/sync_engine.h"
#include "sync_fixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace dersova;
using namespace dersova::test;

namespace {

// The record that most tests change. Where two queued rows share it, the test also shows that a
// row is not held back by an earlier one for the same record.
const QString kUuid = QStringLiteral("123e4567-e89b-42d3-a456-426614174000");

// Records each state and count from its construction on, so it has to be built before the run it
// watches. The lambdas hold `this`, so a Recorder has to stay where it was built while the engine
// can still emit.
struct Recorder {
    QList<SyncState> states;
    QList<int> counts;
    explicit Recorder(SyncEngine &engine)
    {
        QObject::connect(&engine, &SyncEngine::stateChanged, [this](SyncState s) { states.append(s); });
        QObject::connect(&engine, &SyncEngine::pendingCountChanged, [this](int c) { counts.append(c); });
    }
};

// The payload in the form the queue stores it: compact JSON text. Tests of broken rows pass raw
// text instead.
QString body(const QJsonObject &o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

} // namespace

// Each slot has its own bench. A test writes rows with queueOperation, lets syncNow() send them
// and compares the SyncResult, whose numbers are the rows handled, those done and the failures. A
// row that is done leaves the queue; one that fails stays with its error text. Create goes out as
// POST, update as PUT and delete as DELETE.
class TestSyncEngine : public QObject {
    Q_OBJECT

private slots:
    // An empty queue is still a full run: the state passes through syncing and back to idle, and
    // the count is published.
    void emptyQueueOnline()
    {
        SyncBench bench;
        QVERIFY(bench.goOnline());
        SyncEngine engine(&bench.api, &bench.connectivity, bench.db.get(), &bench.store);
        Recorder rec(engine);
        auto r = await(engine.syncNow());
        QVERIFY(r.ok());
        QCOMPARE(*r.value, SyncResult{});
        QCOMPARE(rec.states, (QList<SyncState>{SyncState::syncing, SyncState::idle}));
        QCOMPARE(rec.counts.last(), 0);
        QVERIFY(!engine.isBusy());
    }

    // A run takes at most 50 rows, oldest first. Of the 60 queued, those numbered 0 to 49 go out
    // and ten wait for the next run; syncNow() does not loop until the queue is empty.
    void sendsFiftyOldestPerRun()
    {
        SyncBench bench;
        QVERIFY(bench.goOnline());
        for (int i = 0; i < 60; ++i)
            QVERIFY(await(bench.db->queueOperation("notes", QString::number(i), "create", body({{"n", i}}))).ok());
        bench.server.on("POST", "/notes", FakeResponse::json(201, QJsonObject{{"data", QJsonObject{}}}));
        SyncEngine engine(&bench.api, &bench.connectivity, bench.db.get(), &bench.store);
        auto r = await(engine.syncNow());
        QVERIFY(r.ok());
        QCOMPARE(*r.value, (SyncResult{50, 50, 0}));
        const auto sent = bench.server.requests("POST", "/notes");
        QCOMPARE(sent.size(), 50);
        QCOMPARE(sent.first().json().toObject().value("n").toInt(), 0);
        QCOMPARE(sent.last().json().toObject().value("n").toInt(), 49);
        QCOMPARE(*await(bench.db->pendingCount()).value, 10);
        // Rows left over while online do not make the state pendingOffline, so the count is what
        // tells that more is waiting.
        QCOMPARE(engine.state(), SyncState::idle);
        QCOMPARE(engine.pendingCount(), 10);
    }

    // The error text depends on the kind of failure: 422, 404 and 403 quote the server's message,
    // 409 is reported as a network error without it, and an operation the engine does not know is
    // refused before anything is sent.
    void failedAttemptTexts_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonValue>("answer");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("spent");  // the retry count after the attempt
        QTest::newRow("422 message") << "update" << 422 << QJsonValue(QJsonObject{{"message", "Ad boşdur"}}) << "Server xətası (422): Ad boşdur" << 1;
        // Without a "message" member the text ends after the colon and the space; the "error"
        // member is not used in its place.
        QTest::newRow("404 no message") << "update" << 404 << QJsonValue(QJsonObject{{"error", "x"}}) << "Server xətası (404): " << 1;
        // Another role's change: refused without judging it, so the budget is kept.
        QTest::newRow("403 numeric message") << "update" << 403 << QJsonValue(QJsonObject{{"message", 7}}) << "Server xətası (403): 7" << 0;
        QTest::newRow("409 other status") << "update" << 409 << QJsonValue(QJsonObject{{"message", "x"}}) << "Şəbəkə xətası: HTTP 409" << 1;
        // This row sends nothing, so the answer prepared for it goes to the second row, whose
        // update counts as done with the empty object.
        QTest::newRow("unknown operation") << "merge" << 200 << QJsonValue(QJsonObject{}) << "Naməlum əməliyyat: merge" << 1;
    }

    void failedAttemptTexts()
    {
        QFETCH(QString, operation);
        QFETCH(int, status);
        QFETCH(QJsonValue, answer);
        QFETCH(QString, expected);
        QFETCH(int, spent);
        SyncBench bench;
        QVERIFY(bench.goOnline());
        QVERIFY(await(bench.db->queueOperation("settings", kUuid, operation, body({{"center_name", "A"}}))).ok());
        // A second change to the same record, which has to go out although the first one failed.
        QVERIFY(await(bench.db->queueOperation("settings", kUuid, "update", body({{"center_name", "B"}}))).ok());
        bench.server.enqueue("PUT", "/settings/center/" + kUuid, FakeResponse::json(status, answer));
        bench.server.enqueue("PUT", "/settings/center/" + kUuid, FakeResponse::json(200, QJsonObject{{"data", QJsonObject{}}}));
        SyncEngine engine(&bench.api, &bench.connectivity, bench.db.get(), &bench.store);
        auto r = await(engine.syncNow());
        QVERIFY(r.ok());
        // A failed row does not stop the run.
        QCOMPARE(*r.value, (SyncResult{2, 1, 1}));
        const auto rows = *await(bench.db->allQueueRows()).value;
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().lastError, std::optional<QString>(expected));
        QCOMPARE(rows.first().retryCount, spent);
        QCOMPARE(rows.first().status, QString("pending"));
        QVERIFY(rows.first().lastAttemptAtMs.has_value());
        QCOMPARE(engine.state(), SyncState::idle);
    }

    // The sixth refusal uses up the budget: the row is pending with counts 1 to 5 and failed at 6.
    // The seventh run does not pick it up, so the server sees six requests in all.
    void retryBudgetThenFailedForever()
    {
        SyncBench bench;
        QVERIFY(bench.goOnline());
        QVERIFY(await(bench.db->queueOperation("settings", kUuid, "update", "{}")).ok());
        bench.server.on("PUT", "/settings/center/" + kUuid, FakeResponse::error(422, "Yanlış"));
        SyncEngine engine(&bench.api, &bench.connectivity, bench.db.get(), &bench.store);
        for (int run = 1; run <= 6; ++run) {
            auto r = await(engine.syncNow());
            QCOMPARE(*r.value, (SyncResult{1, 0, 1}));
            const SyncQueueRow row = await(bench.db->allQueueRows()).value->first();
            QCOMPARE(row.retryCount, run);
            QCOMPARE(row.status, run < 6 ? QString("pending") : QString("failed"));
        }
        auto after = await(engine.syncNow());
        QCOMPARE(*after.value, SyncResult{});
        QCOMPARE(bench.server.requests("PUT", "/settings/center/" + kUuid).size(), 6);
        QCOMPARE(*await(bench.db->pendingCount()).value, 1);  // never deleted, still counted
        // A row that has failed for good does not put the engine in the error state.
        QCOMPARE(engine.state(), SyncState::idle);
    }

    // Status 0 marks the case in which no request is expected, so there is no answer to name.
    void signedOutOrUnauthorisedKeepsTheChange_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("status");
        QTest::newRow("no session stored") << false << 0;
        QTest::newRow("401 session refused") << true << 401;
        QTest::newRow("403 role refused") << true << 403;
    }

    // Having no session or the wrong role says nothing about the change itself, so no attempt is
    // charged. Otherwise a user who stayed signed out for a few runs would find the changes marked
    // as failed.
    void signedOutOrUnauthorisedKeepsTheChange()
    {
        QFETCH(bool, signedIn);
        QFETCH(int, status);
        SyncBench bench;
        QVERIFY(bench.goOnline());
        if (!signedIn)
            QVERIFY(await(bench.store.remove(TokenStorage::kTokenKey)).ok());
        const QString first = QStringLiteral("123e4567-e89b-42d3-a456-426614174001");
        QVERIFY(await(bench.db->queueOperation("students", first, "update", body({{"first_name", "A"}}))).ok());
        QVERIFY(await(bench.db->queueOperation("students", kUuid, "update", body({{"first_name", "B"}}))).ok());
        // For the signed-out case the server would answer 401, so a request sent by mistake would
        // still be refused and would show up in the count.
        bench.server.on("PUT", "/students/*", FakeResponse::error(status == 0 ? 401 : status, "Yox"));
        SyncEngine engine(&bench.api, &bench.connectivity, bench.db.get(), &bench.store);
        // Far more runs than the retry budget allows.
        for (int run = 0; run < 8; ++run)
            QVERIFY(await(engine.syncNow()).ok());
        // A 401 concerns the session and would meet each further row as well, so the run ends
        // there: 8 runs, 8 requests. A 403 concerns one change, so the run goes on: 8 runs of 2
        // rows, 16 requests.
        const auto sent = bench.server.requests("PUT", "/students/*");
        // No session: nothing goes out. 401: each run stops at the first refusal. 403: both rows each run.
        QCOMPARE(int(sent.size()), status == 0 ? 0 : status == 401 ? 8 : 16);
        const QList<SyncQueueRow> rows = *await(bench.db->allQueueRows()).value;
        QCOMPARE(rows.size(), 2);
        for (const SyncQueueRow &row : rows) {
            QCOMPARE(row.retryCount, 0);
            QCOMPARE(row.status, QString("pending"));
        }
        QCOMPARE(engine.state(), SyncState::idle);

        // Signed in again (or as the right role): both changes go out.
        bench.store.setValue(TokenStorage::kTokenKey, QStringLiteral("tok2"));
        // Takes the place of the refusal given above for the same route.
        bench.server.on("PUT", "/students/*", FakeResponse::json(200, QJsonObject{{"data", QJsonObject{}}}));
        QCOMPARE(*await(engine.syncNow()).value, (SyncResult{2, 2, 0}));
        QCOMPARE(*await(bench.db->pendingCount()).value, 0);
    }

    void replayedRowsAreHarmless()
    {
        // The server already has the record (its first answer never reached the removal of the
        // row): the create names the record so the server can answer it as done, and a delete
        // of a record already gone is done.
        SyncBench bench;
        QVERIFY(bench.goOnline());
        // The payload has no uuid of its own; the check on the sent body shows that the engine
        // adds the row's uuid and keeps the other members.
        QVERIFY(await(bench.db->queueOperation("notes", kUuid, "create", body({{"n", 1}}))).ok());
        QVERIFY(await(bench.db->queueOperation("notes", kUuid, "delete", "{}")).ok());
        bench.server.on("POST", "/notes", FakeResponse::json(200, QJsonObject{{"data", QJsonObject{{"uuid", kUuid}}}}));
        // For a delete, 404 means the goal is already reached and the row is removed. For an
        // update the same status is a failed attempt, as failedAttemptTexts shows.
        bench.server.on("DELETE", "/notes/" + kUuid, FakeResponse::error(404, "Tapılmadı"));
        SyncEngine engine(&bench.api, &bench.connectivity, bench.db.get(), &bench.store);
        QCOMPARE(*await(engine.syncNow()).value, (SyncResult{2, 2, 0}));
        QCOMPARE(bench.server.lastRequest().method, QByteArray("DELETE"));
        const QJsonObject created = bench.server.requests("POST", "/notes").first().json().toObject();
        QCOMPARE(created.value("uuid").toString(), kUuid);
        QCOMPARE(created.value("n").toInt(), 1);
        QCOMPARE(*await(bench.db->pendingCount()).value, 0);
    }

    void secondCallDuringRunReturnsAtOnce()
    {
        SyncBench bench;
        QVERIFY(bench.goOnline());
        QVERIFY(await(bench.db->queueOperation("settings", kUuid, "update", "{}")).ok());
        // The first run's request is answered late; the second call ends while it still runs
        // (judged by the engine being busy, not by a clock, so a loaded machine does not matter).
        bench.server.on("PUT", "/settings/center/" + kUuid, FakeResponse::empty(204).withDelay(3000));
        SyncEngine engine(&bench.api, &bench.connectivity, bench.db.get(), &bench.store);
        QCoro::Task<SyncResult> first = engine.syncNow();
        // Tasks start when called, so the first run has already marked the engine busy at this
        // point. The second returns the same empty result as a run with nothing to do, and the row
        // is sent once.
        QCoro::Task<SyncResult> second = engine.syncNow();
        auto secondResult = await(std::move(second), 2500);
        QVERIFY(secondResult.ok());
        QCOMPARE(*secondResult.value, SyncResult{});
        QVERIFY(engine.isBusy());
        auto firstResult = await(std::move(first));
        QCOMPARE(*firstResult.value, (SyncResult{1, 1, 0}));
        QCOMPARE(bench.server.requests("PUT", "/settings/center/" + kUuid).size(), 1);
    }

    // Offline, the run ends before the syncing state is shown: one change to pendingOffline, one
    // published count, and the row left as it was.
    void offlineSendsNothing()
    {
        SyncBench bench;
        QVERIFY(await(bench.db->queueOperation("settings", kUuid, "update", "{}")).ok());
        QVERIFY(bench.goOffline());
        SyncEngine engine(&bench.api, &bench.connectivity, bench.db.get(), &bench.store);
        Recorder rec(engine);
        auto r = await(engine.syncNow());
        QCOMPARE(*r.value, SyncResult{});
        QCOMPARE(rec.states, QList<SyncState>{SyncState::pendingOffline});
        QCOMPARE(rec.counts, QList<int>{1});
        QVERIFY(!engine.isBusy());
        QCOMPARE(bench.server.requests("PUT", "/settings/center/" + kUuid).size(), 0);
    }

    void queueWritesShowInTheCountAtOnce()
    {
        // An offline save: the count and the "waiting" state follow the queue without waiting
        // for the next connectivity change; the run that sends it brings the count back to 0.
        SyncBench bench;
        QVERIFY(bench.goOffline());
        // Built before the row is queued and not started, so the count can reach 1 only by the
        // engine following changes to the queue.
        SyncEngine engine(&bench.api, &bench.connectivity, bench.db.get(), &bench.store);
        QVERIFY(await(bench.db->queueOperation("settings", kUuid, "update", "{}")).ok());
        QVERIFY(test::waitUntil([&] { return engine.pendingCount() == 1; }));
        QVERIFY(test::waitUntil([&] { return engine.state() == SyncState::pendingOffline; }));

        bench.server.on("PUT", "/settings/center/" + kUuid, FakeResponse::json(QJsonObject{{"data", QJsonObject{}}}));
        QVERIFY(bench.goOnline());
        QVERIFY(await(engine.syncNow()).ok());
        QVERIFY(test::waitUntil([&] { return engine.pendingCount() == 0; }));
        QCOMPARE(engine.state(), SyncState::idle);
    }

    // The messaging key is kept in the store and joined to the settings request as it goes out. It
    // has to survive a refusal, or the retry would go out without it, and it is removed once the
    // server has accepted it.
    void pendingKeyTravelsAndIsClearedOnlyAfterSuccess()
    {
        SyncBench bench;
        QVERIFY(bench.goOnline());
        const QString key = SyncEngine::pendingApiKeyKey();
        // The name is spelled out because it is the stored name: if it changed, a key saved under
        // the old one would no longer be found.
        QCOMPARE(key, QString("dv_pending_callmebot_apikey"));
        bench.store.setValue(key, "1234567");
        QVERIFY(await(bench.db->queueOperation("settings", kUuid, "update", body({{"center_name", "Mərkəz"}}))).ok());
        const QString path = "/settings/center/" + kUuid;
        bench.server.enqueue("PUT", path, FakeResponse::error(422, "Yox"));
        bench.server.enqueue("PUT", path, FakeResponse::json(200, QJsonObject{{"data", QJsonObject{}}}));
        SyncEngine engine(&bench.api, &bench.connectivity, bench.db.get(), &bench.store);

        QCOMPARE(*await(engine.syncNow()).value, (SyncResult{1, 0, 1}));
        QCOMPARE(bench.server.lastRequest().json().toObject().value("callmebot_admin_apikey").toString(), QString("1234567"));
        QVERIFY(bench.store.contains(key));  // rejected: the key stays for the next attempt
        // Neither the queued payload nor the stored error text may contain the key, since both lie
        // in the database and not in the store.
        const SyncQueueRow row = await(bench.db->allQueueRows()).value->first();
        QVERIFY(!row.payload.contains("1234567"));
        QVERIFY(!row.lastError->contains("1234567"));

        QCOMPARE(*await(engine.syncNow()).value, (SyncResult{1, 1, 0}));
        const QJsonObject sent = bench.server.lastRequest().json().toObject();
        QCOMPARE(sent.value("callmebot_admin_apikey").toString(), QString("1234567"));
        QCOMPARE(sent.value("center_name").toString(), QString("Mərkəz"));
        QVERIFY(!bench.store.contains(key));
    }

    // The mark in the payload says that the change includes a key. Sending the row without it
    // would succeed and remove the row, and the user's key would be lost without a word, so the
    // attempt fails locally with its own text.
    void rowWhoseKeyWasLostIsNeverSentWithoutIt()
    {
        SyncBench bench;
        QVERIFY(bench.goOnline());
        // Queued with a key that the store no longer has (a store that forgot it at exit).
        QVERIFY(await(bench.db->queueOperation("settings", kUuid, "update",
                                               body({{"center_name", "A"}, {"callmebot_admin_apikey_pending", true}}))).ok());
        bench.server.on("PUT", "/settings/center/" + kUuid, FakeResponse::json(200, QJsonObject{{"data", QJsonObject{}}}));
        SyncEngine engine(&bench.api, &bench.connectivity, bench.db.get(), &bench.store);
        QCOMPARE(*await(engine.syncNow()).value, (SyncResult{1, 0, 1}));
        QCOMPARE(bench.server.requests("PUT", "/settings/center/" + kUuid).size(), 0);
        QVERIFY(await(bench.db->allQueueRows()).value->first().lastError->contains("API açarı itib"));

        // With its key back the row goes out with it, and the mark stays at home.
        bench.store.setValue(SyncEngine::pendingApiKeyKey(), "1234567");
        QCOMPARE(*await(engine.syncNow()).value, (SyncResult{1, 1, 0}));
        const QJsonObject sent = bench.server.lastRequest().json().toObject();
        QCOMPARE(sent.value("callmebot_admin_apikey").toString(), QString("1234567"));
        // The mark is a note from the app to itself and is taken out of the body before sending.
        QVERIFY(!sent.contains("callmebot_admin_apikey_pending"));
    }

    // The key belongs to settings changes. A row of another kind must neither carry it nor, by
    // succeeding, cause it to be removed from the store.
    void keyIsNotAddedToOtherRows()
    {
        SyncBench bench;
        QVERIFY(bench.goOnline());
        bench.store.setValue(SyncEngine::pendingApiKeyKey(), "1234567");
        QVERIFY(await(bench.db->queueOperation("notes", kUuid, "delete", "{}")).ok());
        bench.server.on("DELETE", "/notes/" + kUuid, FakeResponse::empty(204));
        SyncEngine engine(&bench.api, &bench.connectivity, bench.db.get(), &bench.store);
        QCOMPARE(*await(engine.syncNow()).value, (SyncResult{1, 1, 0}));
        QVERIFY(bench.server.lastRequest().body.isEmpty() || !bench.server.lastRequest().body.contains("1234567"));
        QVERIFY(bench.store.contains(SyncEngine::pendingApiKeyKey()));
    }

    // One payload is no JSON at all, one is valid JSON but not an object, and one breaks off
    // inside a string. All three end with the same error text.
    void brokenRowIsAFailedAttemptAndTheRunGoesOn_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::newRow("not json") << "not json";
        QTest::newRow("json array") << "[1,2]";
        QTest::newRow("cut off") << "{\"center_name\": \"A";
    }

    void brokenRowIsAFailedAttemptAndTheRunGoesOn()
    {
        QFETCH(QString, payload);
        SyncBench bench;
        QVERIFY(bench.goOnline());
        QVERIFY(await(bench.db->queueOperation("settings", kUuid, "update", payload)).ok());
        QVERIFY(await(bench.db->queueOperation("settings", kUuid, "update", body({{"center_name", "B"}}))).ok());
        bench.server.on("PUT", "/settings/center/" + kUuid, FakeResponse::empty(204));
        SyncEngine engine(&bench.api, &bench.connectivity, bench.db.get(), &bench.store);
        for (int run = 1; run <= 2; ++run) {
            auto r = await(engine.syncNow());
            // Run 1 handles both rows and sends the good one. Run 2 finds only the broken row,
            // which is charged a second attempt.
            QCOMPARE(*r.value, run == 1 ? (SyncResult{2, 1, 1}) : (SyncResult{1, 0, 1}));
            const auto rows = *await(bench.db->allQueueRows()).value;
            QCOMPARE(rows.size(), 1);
            // The payload stays exactly as queued; a failed attempt changes the count and the
            // error text, not the content.
            QCOMPARE(rows.first().payload, payload);
            QCOMPARE(rows.first().retryCount, run);
            QCOMPARE(rows.first().lastError, std::optional<QString>("Növbədəki yazının məzmunu JSON obyekt deyil"));
            QCOMPARE(engine.state(), SyncState::idle);
            QVERIFY(!engine.isBusy());
        }
        const auto sent = bench.server.requests("PUT", "/settings/center/" + kUuid);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().json().toObject().value("center_name").toString(), QString("B"));
    }

    void databaseFaultMidRunRecovers()
    {
        SyncBench bench;
        QVERIFY(bench.goOnline());
        QVERIFY(await(bench.db->queueOperation("settings", kUuid, "update", "{}")).ok());
        bench.server.on("PUT", "/settings/center/" + kUuid, FakeResponse::empty(204));
        SyncEngine engine(&bench.api, &bench.connectivity, bench.db.get(), &bench.store);
        // Statements of a run: count (syncing), pending read, remove, count. Fail the removal.
        QVERIFY(await(bench.db->injectFaultAtStatement(3)).ok());
        // The server has already accepted the change, but the row could not be removed, so it does
        // not count as done. A database fault puts the engine in the error state, while a row
        // refused by the server leaves it idle.
        QCOMPARE(*await(engine.syncNow()).value, (SyncResult{0, 0, 1}));
        QCOMPARE(engine.state(), SyncState::error);
        // The fault strikes one statement and is then spent, so nothing needs disarming. The same
        // PUT goes out again, since the row was still queued.
        auto again = await(engine.syncNow());
        QCOMPARE(*again.value, (SyncResult{1, 1, 0}));
        QCOMPARE(engine.state(), SyncState::idle);
        QCOMPARE(*await(bench.db->pendingCount()).value, 0);
    }

    // After start() the engine needs no syncNow(): it publishes the state and count it finds, and
    // the online event begins a run by itself.
    void followsConnectivity()
    {
        SyncBench bench;
        QVERIFY(await(bench.db->queueOperation("settings", kUuid, "update", "{}")).ok());
        bench.server.on("PUT", "/settings/center/" + kUuid, FakeResponse::empty(204));
        SyncEngine engine(&bench.api, &bench.connectivity, bench.db.get(), &bench.store);
        QVERIFY(await(engine.start()).ok());
        QCOMPARE(engine.state(), SyncState::pendingOffline);  // offline at first, one row queued
        QCOMPARE(engine.pendingCount(), 1);
        QVERIFY(bench.goOnline());
        // The run ends by reading the count again, so the state settles just after busy clears.
        QVERIFY(waitUntil([&] { return engine.pendingCount() == 0 && !engine.isBusy() && engine.state() != SyncState::syncing; }));
        QCOMPARE(engine.state(), SyncState::idle);
        engine.stop();
    }
};

// A main without a GUI, which still gives the engine and the fake server their event loop.
QTEST_GUILESS_MAIN(TestSyncEngine)
#include "tst_sync_engine.moc"
