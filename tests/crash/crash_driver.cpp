// The crash test's driver (scripts/crash_test.sh runs it): the program's real push and pull
// engines over a local database file, against the real development server. One phase per run:
//
//   crash_driver push        <baseUrl> <token> <workDir> <round>   queues changes, pushes them
//   crash_driver verify-push <baseUrl> <token> <workDir> <round>   checks, pushes the rest, checks the server
//   crash_driver pull        <baseUrl> <token> <workDir> <round>   a first pull, server changes, a second pull
//   crash_driver verify-pull <baseUrl> <token> <workDir> <round>   checks the cut pull, pulls again, checks
//
// DERSOVA_CRASH_KILL (read only here) makes the process SIGKILL itself at a dangerous moment:
//   push-answer:N   when the N-th successful answer to a queued write has arrived, before the
//                   engine removes the row from the queue
//   pull-write:N    at the N-th row written by the second pull, inside its transaction
//   pull-commit:N   just before the second pull's N-th commit
// A kill phase that ends without its planned kill exits 3 ("ended without a kill"). A verify
// phase prints "result lost=.. twice=.. integrity=.. pulltime=.. pending=.. queued=.." and exits 1
// when any of them is not 0; "queued" counts a push kill that did not find the answered row still
// in the queue (the dangerous moment was not the one reached).
#include "core/utils/uuid.h"
#include "data/local/app_database.h"
#include "data/local/memory_secure_store.h"
#include "data/local/token_storage.h"
#include "data/remote/api_client.h"
#include "data/remote/dto/student_dto.h"
#include "support/await.h"
#include "sync/connectivity_service.h"
#include "sync/pull_engine.h"
#include "sync/sync_engine.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <csignal>
#include <cstdio>
#include <memory>

using namespace dersova;
using dersova::test::await;

namespace {

struct KillPoint {
    QString kind;
    int at = 0;
};

KillPoint killPoint()
{
    const QString text = qEnvironmentVariable("DERSOVA_CRASH_KILL");
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return {};
    return {text.left(colon), text.mid(colon + 1).toInt()};
}

void die()
{
    std::fflush(stdout);
    std::raise(SIGKILL);
}

// Counted on the database's worker thread while the second pull runs.
std::atomic<bool> g_pullArmed{false};
std::atomic<int> g_writes{0};
std::atomic<int> g_commits{0};
KillPoint g_kill;

void onRowWritten(void *, int, const char *, const char *, sqlite3_int64)
{
    if (g_pullArmed && g_kill.kind == QLatin1String("pull-write") && ++g_writes == g_kill.at)
        die();
}

int onCommit(void *)
{
    if (g_pullArmed && g_kill.kind == QLatin1String("pull-commit") && ++g_commits == g_kill.at)
        die();
    return 0;
}

struct Driver {
    QString workDir;
    int round = 0;
    MemorySecureStore store;
    TokenStorage tokens{&store};
    ApiClient api;
    ConnectivityService connectivity{&api};
    AppDatabase db;

    Driver(const QUrl &url, const QString &token, QString dir, int r)
        : workDir(std::move(dir)), round(r), api(url, &tokens), db(workDir + QStringLiteral("/local.sqlite"))
    {
        store.setValue(QString::fromLatin1(TokenStorage::kTokenKey), token);
        connectivity.setNetworkProbe([] { return true; });
        api.setRetryDelays(50, 100);
    }

    bool online()
    {
        const auto status = await(connectivity.checkNow());
        return status.ok() && *status.value == ConnectivityStatus::online;
    }

    QString marker() const { return QStringLiteral("Crash%1").arg(round); }

    QJsonObject state() const
    {
        QFile file(workDir + QStringLiteral("/state.json"));
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
    }
    void saveState(const QJsonObject &state) const
    {
        QSaveFile file(workDir + QStringLiteral("/state.json"));
        if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(state).toJson()) < 0 || !file.commit())
            qFatal("cannot write the state file");
    }

    HttpResponse call(const QByteArray &method, const QString &path, const QJsonValue &body = QJsonValue(),
                      const QUrlQuery &query = {})
    {
        const auto r = await(api.request(method, path, body, query));
        return r.ok() ? *r.value : HttpResponse{};
    }

    QJsonObject serverStudent(const QString &uuid)
    {
        const HttpResponse r = call("GET", QStringLiteral("/students/") + uuid);
        return r.status == 200 ? r.body.toObject().value(QStringLiteral("data")).toObject() : QJsonObject();
    }

    QString integrity()
    {
        auto check = [](DatabaseSession &s) {
            return s.connection().scalar(QStringLiteral("PRAGMA integrity_check")).toString();
        };
        const auto r = await(db.run(std::move(check)));
        return r.ok() ? *r.value : QStringLiteral("unreadable");
    }

    int pending()
    {
        const auto r = await(db.pendingCount());
        return r.ok() ? *r.value : -1;
    }

    // Runs the push engine until the queue is empty (a few runs at most).
    void pushAll()
    {
        SyncEngine push(&api, &connectivity, &db, &store);
        for (int i = 0; i < 5 && pending() > 0; ++i)
            await(push.syncNow());
    }

    qint64 pullTime(const QString &table)
    {
        const auto r = await(db.getLastPullAt(table));
        return r.ok() ? *r.value : -1;
    }

    QJsonObject pullTimes()
    {
        QJsonObject times;
        for (const QString &table : PullEngine::trackedTables())
            times.insert(table, QString::number(pullTime(table)));
        return times;
    }

    QVariantMap localStudent(const QString &uuid)
    {
        auto read = [uuid](DatabaseSession &s) {
            const QList<QVariantMap> rows = s.select(QStringLiteral("SELECT * FROM students WHERE uuid = ?"), {uuid});
            return rows.isEmpty() ? QVariantMap() : rows.first();
        };
        const auto r = await(db.run(std::move(read)));
        return r.ok() ? *r.value : QVariantMap();
    }

    QList<SyncQueueRow> queueRows()
    {
        const auto r = await(db.allQueueRows());
        return r.ok() ? *r.value : QList<SyncQueueRow>();
    }
};

// ---- Push ---------------------------------------------------------------------------------------

// Four new students c0..c3 queued as creates, then an update of c1 and a delete of c3. Expected
// on the server afterwards: c0..c2 once each, c1 with its new school, c3 gone.
int push(Driver &d)
{
    QJsonArray uuids;
    auto queue = [&d](const QString &uuid, const QString &operation, const QJsonObject &payload) {
        const QString text = QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact));
        if (!await(d.db.queueOperation(QStringLiteral("students"), uuid, operation, text)).ok())
            qFatal("cannot queue a change");
    };
    QList<Student> students;
    for (int i = 0; i < 4; ++i) {
        Student s;
        s.uuid = newUuidV4();
        s.firstName = d.marker();
        s.lastName = QStringLiteral("Row%1").arg(i);
        s.schoolName = QStringLiteral("School %1").arg(i);
        students.append(s);
        uuids.append(s.uuid);
    }
    const KillPoint kill = killPoint();
    QJsonObject state{{QStringLiteral("uuids"), uuids}};
    if (kill.kind == QLatin1String("push-answer"))
        state.insert(QStringLiteral("pushKill"), kill.at);
    d.saveState(state);
    for (const Student &s : students)
        queue(s.uuid, QStringLiteral("create"), StudentDto::toJson(s));
    Student changed = students[1];
    changed.schoolName = QStringLiteral("Moved %1").arg(d.round);
    queue(changed.uuid, QStringLiteral("update"), StudentDto::toJson(changed, Absent::sendNull));
    queue(students[3].uuid, QStringLiteral("delete"), QJsonObject{{QStringLiteral("uuid"), students[3].uuid}});

    if (kill.kind == QLatin1String("push-answer")) {
        // The manager's finished signal comes before the engine's coroutine resumes on the reply.
        auto *nam = d.api.findChild<QNetworkAccessManager *>();
        auto answered = std::make_shared<int>(0);
        QObject::connect(nam, &QNetworkAccessManager::finished, nam, [answered, kill](QNetworkReply *reply) {
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            // Only the queued writes count, not the health check. The client sends every request as
            // a custom one, so the method is read from the request.
            QByteArray verb = reply->request().attribute(QNetworkRequest::CustomVerbAttribute).toByteArray();
            if (reply->operation() == QNetworkAccessManager::GetOperation)
                verb = "GET";
            else if (reply->operation() == QNetworkAccessManager::HeadOperation)
                verb = "HEAD";
            const bool write = verb != "GET" && verb != "HEAD";
            if (write && status >= 200 && status < 300 && ++*answered == kill.at)
                die();
        });
    }
    if (!d.online())
        qFatal("the server does not answer");
    d.pushAll();
    std::printf("push ended without a kill (pending %d)\n", d.pending());
    return kill.kind.isEmpty() ? 0 : 3;
}

// The queued writes in their order: the creates of c0..c3, the update of c1, the delete of c3.
QList<QPair<QString, QString>> queuedWrites(const QJsonArray &uuids)
{
    QList<QPair<QString, QString>> out;
    for (const QJsonValue &uuid : uuids)
        out.append({uuid.toString(), QStringLiteral("create")});
    out.append({uuids.at(1).toString(), QStringLiteral("update")});
    out.append({uuids.at(3).toString(), QStringLiteral("delete")});
    return out;
}

int verifyPush(Driver &d)
{
    int lost = 0, twice = 0, integrity = 0, queued = 0;
    if (d.integrity() != QLatin1String("ok"))
        ++integrity;
    const QJsonObject state = d.state();
    const QJsonArray uuids = state.value(QStringLiteral("uuids")).toArray();
    if (uuids.size() != 4)
        qFatal("no state from the push phase");
    // Killed at the N-th answer: the N-th write and the ones after it are still queued, in order.
    if (const int killedAt = state.value(QStringLiteral("pushKill")).toInt(); killedAt > 0) {
        const auto expected = queuedWrites(uuids).mid(killedAt - 1);
        const QList<SyncQueueRow> rows = d.queueRows();
        bool same = rows.size() == expected.size();
        for (qsizetype i = 0; same && i < rows.size(); ++i)
            same = rows[i].recordUuid == expected[i].first && rows[i].operation == expected[i].second;
        queued += same ? 0 : 1;
        if (!same) {
            std::fprintf(stderr, "killed at answer %d; queued:", killedAt);
            for (const SyncQueueRow &row : rows)
                std::fprintf(stderr, " %s %s (%s)", qPrintable(row.operation), qPrintable(row.recordUuid.left(8)), qPrintable(row.status));
            std::fprintf(stderr, "\n");
        }
    }
    if (!d.online())
        qFatal("the server does not answer");
    d.pushAll();
    const int pending = d.pending();

    for (int i = 0; i < 4; ++i) {
        const QJsonObject s = d.serverStudent(uuids[i].toString());
        if (i == 3) {
            lost += s.isEmpty() ? 0 : 1;  // the delete must have reached the server
            continue;
        }
        const QString school = i == 1 ? QStringLiteral("Moved %1").arg(d.round) : QStringLiteral("School %1").arg(i);
        if (s.isEmpty() || s.value(QStringLiteral("school_name")).toString() != school
            || s.value(QStringLiteral("last_name")).toString() != QStringLiteral("Row%1").arg(i))
            ++lost;
    }
    // A create sent again must not have made a second record.
    const HttpResponse list = d.call("GET", QStringLiteral("/students"), QJsonValue(),
                                     QUrlQuery{{QStringLiteral("search"), d.marker()}, {QStringLiteral("per_page"), QStringLiteral("100")}});
    int found = 0;
    for (const QJsonValue &v : list.body.toObject().value(QStringLiteral("data")).toArray())
        found += v.toObject().value(QStringLiteral("first_name")).toString() == d.marker() ? 1 : 0;
    if (list.status != 200)
        ++lost;
    else if (found > 3)
        twice += found - 3;
    std::printf("result lost=%d twice=%d integrity=%d pulltime=0 pending=%d queued=%d\n", lost, twice, integrity,
                pending, queued);
    return lost || twice || integrity || pending || queued ? 1 : 0;
}

// ---- Pull ---------------------------------------------------------------------------------------

// A complete first pull, then server changes (c0's school, a new student c4), then a second pull
// that the kill point may cut.
int pull(Driver &d)
{
    if (!d.online())
        qFatal("the server does not answer");
    PullEngine engine(&d.api, &d.connectivity, &d.db);
    const auto first = await(engine.pullNow());
    if (!first.ok() || !first.value->success)
        qFatal("the first pull failed");

    QJsonObject state = d.state();
    const QJsonArray uuids = state.value(QStringLiteral("uuids")).toArray();
    const QString c0 = uuids.at(0).toString();
    const QString c4 = newUuidV4();
    const QString school = QStringLiteral("Pulled %1").arg(d.round);
    QJsonObject student = d.serverStudent(c0);
    student.insert(QStringLiteral("school_name"), school);
    if (d.call("PUT", QStringLiteral("/students/") + c0, student).status != 200)
        qFatal("cannot change c0 on the server");
    const QJsonObject created{{QStringLiteral("uuid"), c4}, {QStringLiteral("first_name"), d.marker()},
                              {QStringLiteral("last_name"), QStringLiteral("Row4")}};
    if (d.call("POST", QStringLiteral("/students"), created).status != 201)
        qFatal("cannot create c4 on the server");
    state.insert(QStringLiteral("c4"), c4);
    state.insert(QStringLiteral("pullBefore"), d.pullTimes());
    d.saveState(state);

    g_kill = killPoint();
    auto hook = [](DatabaseSession &s) {
        sqlite3_update_hook(s.connection().handle(), onRowWritten, nullptr);
        sqlite3_commit_hook(s.connection().handle(), onCommit, nullptr);
    };
    await(d.db.run(std::move(hook)));
    g_pullArmed = true;
    const auto second = await(engine.pullNow());
    g_pullArmed = false;
    std::printf("pull ended without a kill (%s)\n", second.ok() && second.value->success ? "success" : "failed");
    return g_kill.kind.isEmpty() ? 0 : 3;
}

int verifyPull(Driver &d)
{
    int lost = 0, twice = 0, integrity = 0, pulltime = 0;
    if (d.integrity() != QLatin1String("ok"))
        ++integrity;
    const QJsonObject state = d.state();
    const QString c0 = state.value(QStringLiteral("uuids")).toArray().at(0).toString();
    const QString c4 = state.value(QStringLiteral("c4")).toString();
    const QString school = QStringLiteral("Pulled %1").arg(d.round);
    const QJsonObject before = state.value(QStringLiteral("pullBefore")).toObject();
    auto applied = [&] {
        return d.localStudent(c0).value(QStringLiteral("school_name")).toString() == school
            && !d.localStudent(c4).isEmpty();
    };

    // As the cut pull left it: no pull time went back, and the students' time moved on only
    // together with the students it stands for.
    for (const QString &table : PullEngine::trackedTables()) {
        if (d.pullTime(table) < before.value(table).toString().toLongLong())
            ++pulltime;
    }
    if (d.pullTime(QStringLiteral("students")) > before.value(QStringLiteral("students")).toString().toLongLong()
        && !applied())
        ++pulltime;

    // Applying a pulled row stamps it anew, so a row written a second time shows a new write time.
    // The next pull asks from the oldest table's pull time: a table the cut pull left behind
    // brings the students' changes again (the same values), which is expected. Once every table
    // has moved as far as the students, they must not be written again.
    auto writtenAt = [&d](const QString &uuid) { return d.localStudent(uuid).value(QStringLiteral("updated_at_ms")); };
    auto caughtUp = [&d] {
        qint64 oldest = std::numeric_limits<qint64>::max();
        for (const QString &table : PullEngine::trackedTables())
            oldest = std::min(oldest, d.pullTime(table));
        return oldest >= d.pullTime(QStringLiteral("students"));
    };
    const bool checkNext = applied() && caughtUp();
    const QVariant c0Written = writtenAt(c0), c4Written = writtenAt(c4);

    if (!d.online())
        qFatal("the server does not answer");
    PullEngine engine(&d.api, &d.connectivity, &d.db);
    const auto again = await(engine.pullNow());
    if (!again.ok() || !again.value->success || !applied())
        ++lost;
    if (checkNext)
        twice += (writtenAt(c0) != c0Written ? 1 : 0) + (writtenAt(c4) != c4Written ? 1 : 0);
    // Now every table is caught up: one more pull writes none of them again.
    const QVariant c0Settled = writtenAt(c0), c4Settled = writtenAt(c4);
    const auto once = await(engine.pullNow());
    if (!once.ok() || !once.value->success)
        ++lost;
    twice += (writtenAt(c0) != c0Settled ? 1 : 0) + (writtenAt(c4) != c4Settled ? 1 : 0);
    std::printf("result lost=%d twice=%d integrity=%d pulltime=%d pending=0 queued=0\n", lost, twice, integrity,
                pulltime);
    return lost || twice || integrity || pulltime ? 1 : 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 6) {
        std::fprintf(stderr, "usage: crash_driver push|verify-push|pull|verify-pull <baseUrl> <token> <workDir> <round>\n");
        return 2;
    }
    Driver d(QUrl(args[2]), args[3], args[4], args[5].toInt());
    const QString phase = args[1];
    if (phase == QLatin1String("push"))
        return push(d);
    if (phase == QLatin1String("verify-push"))
        return verifyPush(d);
    if (phase == QLatin1String("pull"))
        return pull(d);
    if (phase == QLatin1String("verify-pull"))
        return verifyPull(d);
    std::fprintf(stderr, "unknown phase %s\n", qPrintable(phase));
    return 2;
}
