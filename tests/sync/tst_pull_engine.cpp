// The pull engine and the coordinator against the fake server: the `since` rule, per-table
// transactions, protection of pending rows, strict member types, and the settings row.
#include "data/local/record_table.h"
#include "sync/pull_engine.h"
#include "sync/sync_coordinator.h"
#include "sync/sync_engine.h"
#include "sync_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace dersova;
using namespace dersova::test;

namespace {

// The `since` text expected when the smallest stored pull time is 0. It is compared as text, so
// the three millisecond digits and the Z are part of what the engine has to send.
const QString kEpoch = QStringLiteral("1970-01-01T00:00:00.000Z");
const QString kServerTime = QStringLiteral("2025-03-07T10:00:00.000Z");
// The same instant in the form the database keeps. The trailing Z makes Qt read the text as UTC,
// so the result does not shift with the machine's time zone: 1741341600000 ms. Globals of one
// source file are initialised from top to bottom, so this line has to stay below kServerTime.
const qint64 kServerTimeMs = QDateTime::fromString(kServerTime, Qt::ISODateWithMs).toMSecsSinceEpoch();

// Gives a well-formed uuid for a small number by padding it with zeros to the twelve decimal
// digits of the last group. uuidN(50) ends in 000000000050, so a test can name the same record in
// the cache, in an answer and in a list of deletions.
QString uuidN(int n)
{
    return QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

// One table of a pull answer. Both members are written even when a list is empty, so a test that
// passes no deletions still sends "deleted":[].
QJsonObject table(const QJsonArray &changed, const QJsonArray &deleted = {})
{
    return QJsonObject{{"changed", changed}, {"deleted", deleted}};
}

// The answer as raw text, so that the order of the tables is the one written here.
FakeResponse pullAnswer(const QList<QPair<QString, QJsonObject>> &tables, const QString &serverTime = kServerTime)
{
    // QJsonObject keeps its keys sorted, so building the outer object with it would put settings
    // before students whatever the test asked for. The server time and the table names go into the
    // text unescaped and so have to be plain.
    QByteArray text = "{\"server_time\":\"" + serverTime.toUtf8() + "\",\"tables\":{";
    // With no tables the loop adds nothing, and the text closes as "tables":{}, which the engine
    // accepts as a successful pull with nothing to apply.
    for (int i = 0; i < tables.size(); ++i) {
        if (i)
            text += ',';
        text += '"' + tables[i].first.toUtf8() + "\":" + QJsonDocument(tables[i].second).toJson(QJsonDocument::Compact);
    }
    text += "}}";
    return FakeResponse::raw(200, text, "application/json");
}

// The server's view of student n. The numeric id and the uuid come from the same n, so a test can
// tell which value landed in server_id: studentJson(4, ...) has to give 4 there, whatever local id
// the row has.
QJsonObject studentJson(int n, const QString &first)
{
    return QJsonObject{{"id", n}, {"uuid", uuidN(n)}, {"first_name", first}, {"last_name", "Soy"}};
}

// A row as the app itself would have cached it, without a server_id or a status. The sync_status
// passed in is what decides whether a pull may change the row: "pending" protects it, "synced"
// leaves it open to overwriting and deletion.
Columns localStudent(int n, const QString &first, const QString &syncStatus)
{
    return Columns{{"uuid", uuidN(n)}, {"first_name", first}, {"last_name", "Yerli"},
                   {"created_at_ms", 1}, {"updated_at_ms", 1}, {"sync_status", syncStatus}};
}

// Rows as the database holds them (column -> value).
std::optional<QVariantMap> student(SyncBench &bench, int n)
{
    // The uuid is captured by value, so the lambda owns what it reads wherever and whenever the
    // database runs it.
    const QString uuid = uuidN(n);
    // The outer dereference takes the result of the database call. The optional that remains is
    // empty when no row has this uuid, which is how the tests see a deletion.
    return *await(bench.db->run([uuid](DatabaseSession &s) { return RecordTable::of("students").findByUuid(s, uuid); })).value;
}

// The row has to exist, because the optional is dereferenced without a check. Tests that expect a
// missing row ask student(...).has_value() instead.
QString firstName(SyncBench &bench, int n)
{
    return student(bench, n)->value("first_name").toString();
}

int studentCount(SyncBench &bench)
{
    return *await(bench.db->run([](DatabaseSession &s) { return int(RecordTable::of("students").select(s, CacheQuery{}).size()); })).value;
}

// Writes all rows in one transaction and returns whether it succeeded, so callers wrap it in
// QVERIFY and a broken setup stops the test before it can be mistaken for a fault of the pull.
bool cacheStudents(SyncBench &bench, QList<Columns> rows)
{
    return await(bench.db->transaction([rows](DatabaseSession &s) {
        for (const Columns &row : rows)
            RecordTable::of("students").upsertByUuid(s, row);
    })).ok();
}

// Empty as long as no settings row has been written, which the rollback tests use as proof that
// the settings table was left alone.
std::optional<QVariantMap> settingsRow(SyncBench &bench)
{
    return *await(bench.db->run([](DatabaseSession &s) { return RecordTable::of("settings").latest(s); })).value;
}

} // namespace

// Each slot builds its own SyncBench, so rows, pull times, queued answers and connectivity do not
// carry over from one test to the next. A slot usually readies an answer, runs pullNow() through
// await, then looks at the request the server got, the cached rows and the stored pull times.
// Answers given with enqueue are used up one per request, in order; one given with on keeps being
// served. A slot whose name ends in _data supplies the rows for the slot named without that
// ending.
class TestPullEngine : public QObject {
    Q_OBJECT

private slots:
    // `since` is the smallest stored pull time over all tracked tables, and a table without a
    // stored time counts as 0. One table that was never pulled therefore sends the whole request
    // back to the epoch, so that none of its changes are missed.
    void sinceIsTheSmallestPullTime()
    {
        SyncBench bench;
        QVERIFY(bench.goOnline());
        PullEngine engine(&bench.api, &bench.connectivity, bench.db.get());
        bench.server.enqueue("GET", "/sync/pull", pullAnswer({{"students", table({studentJson(1, "Anar")})}, {"teachers", table({QJsonObject{{"uuid", uuidN(9)}}})}}));
        auto first = await(engine.pullNow());
        QVERIFY(first.ok());
        QVERIFY(first.value->success);
        // One student and one teacher. The count comes from the answer and not from the rows
        // written, since the teacher leaves no row behind.
        QCOMPARE(first.value->changed, 2);
        QCOMPARE(bench.server.lastRequest().query.queryItemValue("since"), kEpoch);
        // The stored time is the answer's server_time, not the local clock, so a wrong clock on
        // this machine cannot make the next pull skip changes.
        QCOMPARE(*await(bench.db->getLastPullAt("students")).value, kServerTimeMs);
        QCOMPARE(*await(bench.db->getLastPullAt("teachers")).value, kServerTimeMs);
        QCOMPARE(firstName(bench, 1), QString("Anar"));
        auto teachers = await(bench.db->run([](DatabaseSession &s) { return s.select("SELECT COUNT(*) AS n FROM teachers").first()["n"].toInt(); }));
        QCOMPARE(*teachers.value, 0);  // nothing is done for teachers

        // Four tracked tables still have no row: the next pull asks from the epoch again.
        bench.server.enqueue("GET", "/sync/pull", pullAnswer({}));
        QVERIFY(await(engine.pullNow()).value->success);
        QCOMPARE(bench.server.lastRequest().query.queryItemValue("since"), kEpoch);

        // Every tracked table needs a time here, since a single missing one would give the epoch
        // again. With rooms at 1000 ms and the rest at 5000 ms the minimum is 1000, which is one
        // second past the epoch.
        for (const QString &name : PullEngine::trackedTables())
            QVERIFY(await(bench.db->setLastPullAt(name, name == "rooms" ? 1000 : 5000)).ok());
        bench.server.enqueue("GET", "/sync/pull", pullAnswer({}));
        QVERIFY(await(engine.pullNow()).value->success);
        QCOMPARE(bench.server.lastRequest().query.queryItemValue("since"), QString("1970-01-01T00:00:01.000Z"));
    }

    // The four cached rows cover each pairing of state and change: 1 is pending and changed, 2
    // pending and deleted, 3 synced and deleted, 4 synced and changed. The changes queued for
    // pending rows have not reached the server yet, so a pull that overwrote them would lose the
    // user's edit from view.
    void pendingStudentsWin()
    {
        SyncBench bench;
        QVERIFY(bench.goOnline());
        QVERIFY(cacheStudents(bench, {localStudent(1, "Yerli1", "pending"), localStudent(2, "Yerli2", "pending"),
                                      localStudent(3, "Yerli3", "synced"), localStudent(4, "Yerli4", "synced")}));
        // Read before the pull, so that the comparison below can tell an update in place from a
        // delete followed by an insert, which could give the row a new local id.
        const qint64 id4 = student(bench, 4)->value("id").toLongLong();
        QJsonObject full = studentJson(4, "Server4");
        // The discount arrives as text and has to be stored as the number 12.5. This is accepted
        // for a decimal, whereas an id sent as text makes the table fail, as
        // failingTableIsRolledBack shows.
        full.insert("discount_percent", "12.5");
        full.insert("notify_parent", false);
        full.insert("phone", "+994501112233");
        full.insert("user_id", QJsonValue::Null);
        // The last two changed objects have a missing and an empty uuid. Both are skipped without
        // failing the table, unlike a uuid that is present but malformed. Uuid 77 is unknown here,
        // so its deletion has nothing to remove and must not count as an error.
        bench.server.enqueue("GET", "/sync/pull", pullAnswer({{"students", table(
            {studentJson(1, "Server1"), full, QJsonObject{{"first_name", "NoUuid"}}, QJsonObject{{"uuid", ""}}},
            {uuidN(2), uuidN(3), uuidN(77)})}}));
        PullEngine engine(&bench.api, &bench.connectivity, bench.db.get());
        auto r = await(engine.pullNow());
        QVERIFY(r.value->success);
        QCOMPARE(r.value->changed, 4);  // the skipped objects count all the same
        // All three listed deletions count, although only student 3 goes: 2 is pending and 77 was
        // never cached.
        QCOMPARE(r.value->deleted, 3);
        QCOMPARE(firstName(bench, 1), QString("Yerli1"));  // pending: not overwritten
        QVERIFY(student(bench, 2).has_value());                       // pending: not deleted
        QVERIFY(!student(bench, 3).has_value());                      // synced: deleted
        const QVariantMap s4 = *student(bench, 4);
        QCOMPARE(s4["id"].toLongLong(), id4);  // one row, old local id
        QCOMPARE(s4["first_name"].toString(), QString("Server4"));
        QCOMPARE(s4["discount_percent"].toDouble(), 12.5);
        QCOMPARE(s4["notify_parent"].toInt(), 0);
        QCOMPARE(s4["phone"].toString(), QString("+994501112233"));
        // Neither the cached row nor the record names a status, so "active" is the value a student
        // has when nobody has set one.
        QCOMPARE(s4["status"].toString(), QString("active"));
        // The record's id goes to server_id and stays apart from the local id compared above.
        QCOMPARE(s4["server_id"].toLongLong(), 4);
        QVERIFY(s4["user_id"].isNull());
        QCOMPARE(s4["sync_status"].toString(), QString("synced"));
        QVERIFY(!s4["last_synced_at_ms"].isNull());
        // Students 1, 2 and 4 remain. A fourth row would mean that an object without a usable uuid
        // had been inserted.
        QCOMPARE(studentCount(bench), 3);
    }

    // Tables are applied in the order of the answer; the one that fails is rolled back and keeps
    // its old pull time, while those applied before it keep their changes.
    void failingTableIsRolledBack_data()
    {
        QTest::addColumn<QJsonObject>("badStudent");
        QTest::newRow("number for text") << QJsonObject{{"uuid", uuidN(3)}, {"first_name", 5}};
        QTest::newRow("text for boolean") << QJsonObject{{"uuid", uuidN(3)}, {"notify_parent", "yes"}};
        // The text "12" looks like a number but is still refused, because an id has to be a JSON
        // number.
        QTest::newRow("text for id") << QJsonObject{{"uuid", uuidN(3)}, {"id", "12"}};
        // A uuid that is present but malformed fails the table, while an empty one is only
        // skipped, as pendingStudentsWin shows.
        QTest::newRow("short uuid") << QJsonObject{{"uuid", "abc"}};
    }

    void failingTableIsRolledBack()
    {
        QFETCH(QJsonObject, badStudent);
        SyncBench bench;
        QVERIFY(bench.goOnline());
        // A pull time other than 0 lets the check below tell "kept the old time" from "has no time
        // at all".
        QVERIFY(await(bench.db->setLastPullAt("students", 42)).ok());
        QVERIFY(cacheStudents(bench, {localStudent(1, "Old", "synced")}));
        const QJsonObject settings{{"uuid", uuidN(50)}, {"center_name", "Mərkəz"}};
        // The table that fails stands in the middle, so one answer shows all three outcomes:
        // teachers applied, students rolled back, settings not started. The bad record follows two
        // good ones, so a pull that kept the part before the error would show up as "New" for
        // student 1 or as a row for student 2.
        bench.server.enqueue("GET", "/sync/pull", pullAnswer({
            {"teachers", table({})},
            {"students", table({studentJson(1, "New"), studentJson(2, "Added"), badStudent}, {uuidN(1)})},
            {"settings", table({settings})}}));
        PullEngine engine(&bench.api, &bench.connectivity, bench.db.get());
        QList<PullStatus> statuses;
        // Connected before the pull starts, so the change to pulling is recorded as well as the
        // one to error.
        connect(&engine, &PullEngine::statusChanged, [&](PullStatus s) { statuses.append(s); });
        auto r = await(engine.pullNow());
        // ok() speaks for the task and success for the pull. A table that cannot be applied is
        // reported through success and message, so callers have to look at both levels.
        QVERIFY(r.ok());
        QVERIFY(!r.value->success);
        QVERIFY(r.value->message && !r.value->message->isEmpty());
        // The engine rests in error and does not fall back to idle; the next pull is what changes
        // the status.
        QCOMPARE(statuses, (QList<PullStatus>{PullStatus::pulling, PullStatus::error}));
        QCOMPARE(engine.status(), PullStatus::error);
        // The busy mark has to be cleared on the failure path too, otherwise each later pull would
        // be turned away as "skipped".
        QVERIFY(!engine.isBusy());
        QCOMPARE(firstName(bench, 1), QString("Old"));  // rolled back, deletion too
        QVERIFY(!student(bench, 2).has_value());
        // Keeping the old time is what repairs the failure: `since` is the smallest time, so the
        // next request reaches back far enough for the server to send the lost students again.
        QCOMPARE(*await(bench.db->getLastPullAt("students")).value, 42);
        QCOMPARE(*await(bench.db->getLastPullAt("teachers")).value, kServerTimeMs);
        QCOMPARE(*await(bench.db->getLastPullAt("settings")).value, 0);  // never reached
    }

    // The opposite order to the test above: the good table comes first and the bad one last. The
    // pull as a whole counts as failed, yet the students stay committed, because each table has
    // its own transaction.
    void laterTableFailureKeepsEarlierTable()
    {
        SyncBench bench;
        QVERIFY(bench.goOnline());
        bench.server.enqueue("GET", "/sync/pull", pullAnswer({
            {"students", table({studentJson(1, "Anar")})},
            {"settings", table({QJsonObject{{"uuid", "short"}, {"center_name", "X"}}})}}));
        PullEngine engine(&bench.api, &bench.connectivity, bench.db.get());
        auto r = await(engine.pullNow());
        QVERIFY(!r.value->success);
        QCOMPARE(firstName(bench, 1), QString("Anar"));
        QCOMPARE(*await(bench.db->getLastPullAt("students")).value, kServerTimeMs);
        // 0 is what getLastPullAt gives for a table that has no stored time.
        QCOMPARE(*await(bench.db->getLastPullAt("settings")).value, 0);
        QVERIFY(!settingsRow(bench).has_value());
    }

    // The i-th database statement of a pull fails, for each statement the pull runs: the pull
    // reports the error, each table is left wholly applied with its new pull time or wholly as it
    // was (the students, first in the answer, before the settings), and the next pull reaches the
    // state of a pull without the fault. The first i at which the pull succeeds is past its last
    // statement; faults must have fired inside both tables' transactions.
    void databaseFaultRecovers()
    {
        // Counts the faults that struck before and after the students were committed. Without
        // these counts the loop would also pass if no fault ever landed inside one of the two
        // transactions.
        int studentsRolledBack = 0, settingsRolledBack = 0;
        for (int failAt = 1;; ++failAt) {
            const QByteArray at = "fault at statement " + QByteArray::number(failAt);
            // Stops the loop if the pull fails at every position, which would otherwise run
            // without end.
            QVERIFY2(failAt <= 500, "the fault never stopped firing");
            // A fresh bench for each position, so the statements are numbered from the same
            // starting state and the repair made in one round cannot hide damage in the next.
            SyncBench bench;
            QVERIFY(bench.goOnline());
            QVERIFY(cacheStudents(bench, {localStudent(1, "Old", "synced")}));
            // Given with on and not enqueue, because two pulls may ask in one round, and an early
            // fault can end the first of them before its request goes out.
            bench.server.on("GET", "/sync/pull", pullAnswer({
                {"students", table({studentJson(2, "New")}, {uuidN(1)})},
                {"settings", table({QJsonObject{{"uuid", uuidN(50)}, {"center_name", "Mərkəz"}}})}}));
            PullEngine engine(&bench.api, &bench.connectivity, bench.db.get());
            // Armed after the setup, so the rows cached above are not counted and statement 1 is
            // the first one the pull runs.
            QVERIFY(await(bench.db->injectFaultAtStatement(failAt)).ok());
            auto faulty = await(engine.pullNow());
            // Even a failing database must not escape from the task as an error; it has to arrive
            // as an unsuccessful result.
            QVERIFY2(faulty.ok(), at.constData());
            // Disarms the fault. In the last round it has not fired yet and would otherwise strike
            // one of the reads below.
            QVERIFY(await(bench.db->injectFaultAtStatement(0)).ok());
            // The pull time tells on which side of the students' commit the fault struck, since it
            // is written in the same transaction as the rows: kServerTimeMs means committed, 0
            // means rolled back.
            const qint64 studentsAt = *await(bench.db->getLastPullAt("students")).value;
            if (faulty.value->success) {
                // Past the pull's last statement: the fault did not fire and all was applied.
                QCOMPARE(studentsAt, kServerTimeMs);
                QCOMPARE(*await(bench.db->getLastPullAt("settings")).value, kServerTimeMs);
                break;
            }
            QVERIFY2(engine.status() == PullStatus::error, at.constData());
            if (studentsAt == kServerTimeMs) {
                // Time and rows have to agree: with the new time in place, the deletion of student
                // 1 and the insertion of student 2 must both be visible.
                QVERIFY2(!student(bench, 1).has_value() && firstName(bench, 2) == QString("New"), at.constData());
                ++settingsRolledBack;
            } else {
                // No third value is allowed. Anything but the server time or 0 would mean that the
                // time had been written apart from its rows.
                QVERIFY2(studentsAt == 0, at.constData());
                QVERIFY2(firstName(bench, 1) == QString("Old") && !student(bench, 2).has_value(), at.constData());
                QVERIFY2(settingsRolledBack == 0, at.constData());  // a later fault cannot undo the students
                ++studentsRolledBack;
            }
            // Holds in both branches: the pull reported an error, so the last table of the answer
            // cannot have been committed, whether it was begun or not.
            QVERIFY2(*await(bench.db->getLastPullAt("settings")).value == 0, at.constData());
            QVERIFY2(!settingsRow(bench).has_value(), at.constData());

            // Runs on the same engine without a restart, so this also shows that the error state
            // does not block the next pull.
            auto clean = await(engine.pullNow());
            QVERIFY2(clean.ok() && clean.value->success, at.constData());
            QVERIFY(!student(bench, 1).has_value());
            QCOMPARE(firstName(bench, 2), QString("New"));
            QCOMPARE(settingsRow(bench)->value("center_name").toString(), QString("Mərkəz"));
            QCOMPARE(*await(bench.db->getLastPullAt("students")).value, kServerTimeMs);
            QCOMPARE(*await(bench.db->getLastPullAt("settings")).value, kServerTimeMs);
            // Student 2 came in and student 1 went out. In rounds where the students were already
            // committed, the second pull applied the same records again, and one row shows that
            // the repeat made no duplicate.
            QCOMPARE(studentCount(bench), 1);
        }
        QVERIFY(studentsRolledBack > 0);
        QVERIFY(settingsRolledBack > 0);
    }

    // The answers with status 200 are valid JSON of the wrong shape, refused as a bad sync answer.
    // The 401 row takes the path for a refused request and has its own message prefix.
    void badAnswers_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("messageStart");
        QTest::newRow("not an object") << QByteArray("[1]") << 200 << "Yanlış sinxronizasiya cavabı";
        QTest::newRow("no server_time") << QByteArray("{\"tables\":{}}") << 200 << "Yanlış sinxronizasiya cavabı";
        QTest::newRow("tables a list") << QByteArray("{\"server_time\":\"2025-01-01T00:00:00Z\",\"tables\":[]}") << 200 << "Yanlış sinxronizasiya cavabı";
        // The wrong element sits deep inside one table, yet the message is the one for a bad
        // answer as a whole.
        QTest::newRow("changed holds a number") << QByteArray("{\"server_time\":\"2025-01-01T00:00:00Z\",\"tables\":{\"students\":{\"changed\":[1],\"deleted\":[]}}}") << 200 << "Yanlış sinxronizasiya cavabı";
        QTest::newRow("401") << QByteArray("{\"message\":\"Unauthenticated.\"}") << 401 << "Pull xətası: ";
    }

    void badAnswers()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, status);
        QFETCH(QString, messageStart);
        SyncBench bench;
        QVERIFY(bench.goOnline());
        // Queued for a single request, so the second pull below gets the good answer and not this
        // one again.
        bench.server.enqueue("GET", "/sync/pull", FakeResponse::raw(status, answer, "application/json"));
        PullEngine engine(&bench.api, &bench.connectivity, bench.db.get());
        auto r = await(engine.pullNow());
        QVERIFY(r.ok());
        QVERIFY(!r.value->success);
        // Only the start of the message is fixed, because the engine may add details after it.
        QVERIFY2(r.value->message->startsWith(messageStart), qPrintable(*r.value->message));
        QCOMPARE(engine.status(), PullStatus::error);
        // The next pull starts again and succeeds.
        bench.server.enqueue("GET", "/sync/pull", pullAnswer({}));
        QVERIFY(await(engine.pullNow()).value->success);
        QCOMPARE(engine.status(), PullStatus::idle);
    }

    // The answer is read as text on the database worker: it is checked whole before anything is
    // applied, its member names are decoded, and its size is judged by the pull's own limit, not
    // by the client's limit for ordinary answers.
    void answerReadAsText_data()
    {
        const QByteArray student = QJsonDocument(studentJson(1, "Anar")).toJson(QJsonDocument::Compact);
        // Put together as text so that the rows below can damage it at an exact place. The
        // replacements rely on there being no spaces between the tokens.
        const QByteArray whole = "{\"server_time\":\"2025-03-07T10:00:00.000Z\",\"tables\":{\"students\":{\"changed\":["
                                 + student + "],\"deleted\":[]}}}";
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("applied");
        // The test sets the ordinary limit to 64 bytes, which this text passes before its first
        // record begins.
        QTest::newRow("over the ordinary limit") << whole << true;
        QTest::newRow("escaped table name") << QByteArray(whole).replace("\"students\"", "\"stu\\u0064ents\"") << true;
        // The replacement leaves a comma before the last brace. The students table is complete and
        // readable by then, so a reader that applied tables as it met them would already have
        // stored Anar.
        QTest::newRow("broken after the table") << QByteArray(whole).replace("}}}", "}},}") << false;
        QTest::newRow("cut short") << whole.left(whole.size() - 1) << false;
        // \q is not an escape that JSON knows. The brackets still match, so the mistake shows only
        // when the string itself is checked.
        QTest::newRow("bad escape in a record") << QByteArray(whole).replace("Anar", "An\\qar") << false;
    }

    void answerReadAsText()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, applied);
        SyncBench bench;
        QVERIFY(bench.goOnline());
        bench.api.setMaxJsonBodyBytes(64);
        bench.server.enqueue("GET", "/sync/pull", FakeResponse::raw(200, answer, "application/json"));
        PullEngine engine(&bench.api, &bench.connectivity, bench.db.get());
        auto r = await(engine.pullNow());
        QVERIFY(r.ok());
        QVERIFY2(r.value->success == applied, qPrintable(r.value->message.value_or(QString())));
        // The row and the pull time stand or fall together: one row with the server time, or no
        // row with time 0.
        QCOMPARE(studentCount(bench), applied ? 1 : 0);
        QCOMPARE(*await(bench.db->getLastPullAt("students")).value, applied ? kServerTimeMs : 0);
        if (!applied)
            QVERIFY(r.value->message->startsWith("Yanlış sinxronizasiya cavabı"));
    }

    // A pull that is not started for one of these reasons gives a short code as its message and
    // does not count as an error. The bench starts offline, so the first call needs no
    // preparation.
    void offlineAndBusy()
    {
        SyncBench bench;
        PullEngine engine(&bench.api, &bench.connectivity, bench.db.get());
        auto offline = await(engine.pullNow());
        QCOMPARE(offline.value->message, std::optional<QString>("offline"));
        QCOMPARE(engine.status(), PullStatus::idle);
        QVERIFY(bench.goOnline());
        // The delay holds the first pull open long enough for the second call to find the engine
        // busy.
        bench.server.enqueue("GET", "/sync/pull", pullAnswer({}).withDelay(300));
        // A QCoro task starts running when it is called, not when it is awaited, so the first pull
        // is already under way on the next line.
        QCoro::Task<PullResult> first = engine.pullNow();
        auto second = await(engine.pullNow(), 5000);  // decided when it starts, while the first runs
        QCOMPARE(second.value->success, false);
        QCOMPARE(second.value->message, std::optional<QString>("skipped"));
        QVERIFY(await(std::move(first)).value->success);
        QCOMPARE(bench.server.requests("GET", "/sync/pull").size(), 1);
    }

    // Without a stored token the engine must not ask the server at all. The answer is kept ready
    // so that a request sent by mistake would succeed and be noticed in the result as well as in
    // the log.
    void signedOutPullsNothing()
    {
        SyncBench bench;
        QVERIFY(bench.goOnline());
        QVERIFY(await(bench.store.remove(TokenStorage::kTokenKey)).ok());
        bench.server.on("GET", "/sync/pull", pullAnswer({}));
        PullEngine engine(&bench.api, &bench.connectivity, bench.db.get());
        auto r = await(engine.pullNow());
        QCOMPARE(r.value->success, false);
        QCOMPARE(r.value->message, std::optional<QString>("signedOut"));
        QCOMPARE(engine.status(), PullStatus::idle);
        QVERIFY(!engine.isBusy());
        QCOMPARE(bench.server.requests("GET", "/sync/pull").size(), 0);
    }

    // The settings row keeps the phones, logo, links, hours and holidays that a pulled record does
    // not carry, and takes them from the record when it does.
    void settingsKeepWhatThePullDoesNotCarry()
    {
        SyncBench bench;
        QVERIFY(bench.goOnline());
        // Holds a value in each of the five columns that a pull may leave out, and names no
        // currency.
        const Columns cached{{"uuid", uuidN(50)}, {"center_name", "Köhnə"}, {"phones_json", "[\"+994501112233\"]"},
                             {"logo_path", "logos/a.png"}, {"social_links_json", "{\"instagram\":\"@dersova\"}"},
                             {"working_hours_json", "{\"mon\":\"09-18\"}"},
                             {"holidays_json", "[\"2025-03-21T00:00:00.000\"]"}, {"created_at_ms", 1}, {"updated_at_ms", 1}};
        QVERIFY(await(bench.db->run([cached](DatabaseSession &s) { RecordTable::of("settings").replaceWith(s, cached); })).ok());

        PullEngine engine(&bench.api, &bench.connectivity, bench.db.get());
        const QJsonObject bare{{"id", 1}, {"uuid", uuidN(50)}, {"center_name", "Yeni"}, {"has_callmebot_apikey", true}};
        // The second object has another uuid and name. Settings are a single row, so it must not
        // replace or follow the first.
        bench.server.enqueue("GET", "/sync/pull", pullAnswer({{"settings", table({bare, QJsonObject{{"uuid", uuidN(51)}, {"center_name", "İkinci"}}})}}));
        QVERIFY(await(engine.pullNow()).value->success);
        QVariantMap row = *settingsRow(bench);
        QCOMPARE(row["center_name"].toString(), QString("Yeni"));  // only the first object
        QCOMPARE(row["has_callmebot_apikey"].toInt(), 1);
        // Neither the cached row nor the record names a currency, so this is the default.
        QCOMPARE(row["currency"].toString(), QString("AZN"));
        for (const char *kept : {"phones_json", "logo_path", "social_links_json", "working_hours_json", "holidays_json"})
            QCOMPARE(row[kept].toString(), cached[kept].toString());

        // Now each of the five members is carried, and a carried member replaces the cached one
        // whole: the hours for "mon" are gone once "tue" arrives. A member sent as null clears its
        // column, which differs from a member that is absent.
        QJsonObject full = bare;
        full.insert("phones", QJsonArray{"+994551234567", "+994701234567"});
        full.insert("logo_path", QJsonValue::Null);
        full.insert("social_links", QJsonObject{{"facebook", "dersova"}});
        full.insert("working_hours", QJsonObject{{"tue", QJsonObject{{"open", "10:00"}}}});
        // The plain date is stored as local midnight, 2025-05-09T00:00:00.000 with no Z, and the
        // entry that is not a date is dropped without failing the table.
        full.insert("holidays", QJsonArray{"2025-05-09", "not a date"});
        bench.server.enqueue("GET", "/sync/pull", pullAnswer({{"settings", table({full})}}));
        QVERIFY(await(engine.pullNow()).value->success);
        row = *settingsRow(bench);
        QCOMPARE(row["phones_json"].toString(), QString("[\"+994551234567\",\"+994701234567\"]"));
        QVERIFY(row["logo_path"].isNull());  // carried as null: the logo was removed
        QCOMPARE(row["social_links_json"].toString(), QString("{\"facebook\":\"dersova\"}"));
        QCOMPARE(row["working_hours_json"].toString(), QString("{\"tue\":{\"open\":\"10:00\"}}"));
        QCOMPARE(row["holidays_json"].toString(), QString("[\"2025-05-09T00:00:00.000\"]"));

        // Without a cached row, what is not carried stays NULL.
        QVERIFY(await(bench.db->run([](DatabaseSession &s) { s.execute("DELETE FROM settings"); })).ok());
        bench.server.enqueue("GET", "/sync/pull", pullAnswer({{"settings", table({bare})}}));
        QVERIFY(await(engine.pullNow()).value->success);
        row = *settingsRow(bench);
        for (const char *absent : {"phones_json", "logo_path", "social_links_json", "working_hours_json", "holidays_json"})
            QVERIFY2(row[absent].isNull(), absent);
    }

    // Once started, the engine pulls by itself on the online event and on each tick of its timer,
    // with both held back while offline. The checks use "at least", since a tick may add a pull to
    // the one being waited for.
    void startPullsWhenOnlineAndOnEachOnlineEvent()
    {
        SyncBench bench;
        bench.server.on("GET", "/sync/pull", pullAnswer({}));
        PullEngine engine(&bench.api, &bench.connectivity, bench.db.get());
        engine.setPullInterval(std::chrono::milliseconds(150));
        QVERIFY(await(engine.start()).ok());
        QCOMPARE(bench.server.requests("GET", "/sync/pull").size(), 0);  // offline: nothing
        QVERIFY(bench.goOnline());  // the online event pulls
        QVERIFY(waitUntil([&] { return bench.server.requests("GET", "/sync/pull").size() >= 1; }));
        // The timer keeps pulling while online.
        QVERIFY(waitUntil([&] { return bench.server.requests("GET", "/sync/pull").size() >= 3; }));
        QVERIFY(bench.goOffline());
        // A pull cut off by going offline has to end before the requests are counted, or its late
        // request could raise the number.
        QVERIFY(waitUntil([&] { return !engine.isBusy(); }));
        const auto before = bench.server.requests("GET", "/sync/pull").size();
        // Offline, the 150 ms timer pulls nothing: no request within twenty of its intervals.
        QSignalSpy arrived(&bench.server, &FakeServer::requestArrived);
        // The wait runs the event loop, so the engine's timer does fire during it and has every
        // chance to send something.
        QVERIFY(!arrived.wait(3000));
        QCOMPARE(bench.server.requests("GET", "/sync/pull").size(), before);
        engine.stop();
    }

    void firstOnlineEventPullsOnlyAfterThePush()
    {
        // Offline, the centre's name was changed and queued. On the first "online" event every
        // engine wakes up; the pull must come after the push's answer, else the server's older
        // name is shown over the queued change.
        SyncBench bench;
        const QString uuid = uuidN(50);
        QVERIFY(await(bench.db->queueOperation("settings", uuid, "update", "{\"center_name\":\"Yeni\"}")).ok());
        // Shared by the two handlers and the timer callback, so the name lives as long as any of
        // them does.
        auto serverName = std::make_shared<QString>(QStringLiteral("Köhnə"));
        // The change arrives at 0 ms, is stored at 200 ms and is answered at 300 ms. A pull that
        // reaches the server before 200 ms is told "Köhnə", one sent after the push's answer gets
        // "Yeni", so the name cached at the end shows the order that was kept.
        bench.server.handle("PUT", "/settings/center/" + uuid, [serverName](const FakeRequest &r) {
            const QString name = r.json().toObject().value("center_name").toString();
            // The server stores the change shortly before its answer goes out.
            QTimer::singleShot(200, [serverName, name] { *serverName = name; });
            return FakeResponse::json(200, QJsonObject{{"data", QJsonObject{}}}).withDelay(300);
        });
        bench.server.handle("GET", "/sync/pull", [serverName, uuid](const FakeRequest &) {
            return pullAnswer({{"settings", table({QJsonObject{{"uuid", uuid}, {"center_name", *serverName}}})}});
        });
        PullEngine pull(&bench.api, &bench.connectivity, bench.db.get());
        SyncEngine push(&bench.api, &bench.connectivity, bench.db.get(), &bench.store);
        SyncCoordinator coordinator(&push, &pull, &bench.connectivity);
        // Moves the coordinator's own first cycle out of the test, leaving the online event as the
        // one thing that can start a cycle.
        coordinator.setStartDelay(std::chrono::hours(1));
        QVERIFY(await(pull.start()).ok());
        QVERIFY(await(push.start()).ok());
        coordinator.start();
        int cycles = 0;
        connect(&coordinator, &SyncCoordinator::cycleFinished, [&] { ++cycles; });
        QVERIFY(bench.goOnline());
        // A finished cycle is not enough: a pull or push begun by an engine itself may still be
        // running and could change the row after the check.
        QVERIFY(waitUntil([&] { return cycles == 1 && !pull.isBusy() && !push.isBusy(); }));
        QVERIFY(!bench.server.requests("GET", "/sync/pull").isEmpty());
        QCOMPARE(settingsRow(bench)->value("center_name").toString(), QString("Yeni"));
        QCOMPARE(*await(bench.db->pendingCount()).value, 0);
        pull.stop();
        push.stop();
        coordinator.stop();
    }

    // Neither engine is started here, so they do not react to connectivity themselves, and each
    // request in the log comes from the coordinator.
    void coordinatorPushesThenPulls()
    {
        SyncBench bench;
        const QString uuid = uuidN(50);
        QVERIFY(await(bench.db->queueOperation("settings", uuid, "update", "{}")).ok());
        bench.server.on("PUT", "/settings/center/" + uuid, FakeResponse::empty(204));
        bench.server.on("GET", "/sync/pull", pullAnswer({}));
        SyncEngine push(&bench.api, &bench.connectivity, bench.db.get(), &bench.store);
        PullEngine pull(&bench.api, &bench.connectivity, bench.db.get());
        SyncCoordinator coordinator(&push, &pull, &bench.connectivity);

        // Offline, the cycle still ends normally; both parts of its result are empty because
        // neither engine was run.
        auto offline = await(coordinator.runFullCycle());
        QVERIFY(!offline.value->push && !offline.value->pull);

        QVERIFY(bench.goOnline());
        // From here on the log holds what the cycle sends, so the order can be compared as a whole
        // list.
        bench.server.clearLog();
        coordinator.setStartDelay(std::chrono::milliseconds(100));
        int cycles = 0;
        connect(&coordinator, &SyncCoordinator::cycleFinished, [&] { ++cycles; });
        coordinator.start();  // online now: one cycle shortly after start
        QVERIFY(waitUntil([&] { return cycles == 1; }));
        QStringList order;
        for (const FakeRequest &r : bench.server.requests())
            order.append(QString::fromLatin1(r.method) + ' ' + r.routePath);
        QCOMPARE(order, (QStringList{"PUT /settings/center/" + uuid, "GET /sync/pull"}));

        // A change to online runs another cycle.
        QVERIFY(bench.goOffline());
        QVERIFY(bench.goOnline());
        QVERIFY(waitUntil([&] { return cycles == 2; }));
        coordinator.stop();
    }
};

// Supplies a main with a QCoreApplication and no GUI, which the timers, signals and fake server
// need for their event loop. The moc file is included below because the Q_OBJECT class is defined
// in this source file and not in a header.
QTEST_GUILESS_MAIN(TestPullEngine)
#include "tst_pull_engine.moc"
