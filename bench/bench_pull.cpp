// A pull of 10,000 and of 100,000 students through the real path against the floor.
//
// The real path: the pull engine's pullNow() over the program's HTTP client, from a server on
// 127.0.0.1 in another process (so serving the answer shares neither the event loop nor the
// memory being measured), decoding, and applying into a fresh local database (every row new).
// The floor: the same answer already in memory, decoded with QJsonDocument and inserted with one
// plain sqlite3 prepared INSERT per row in one transaction, into the same schema with the same
// durability settings (rollback journal, synchronous=FULL).
//
// Each figure runs in a fresh process; medians. For the 10,000-row pull a 1 ms timer on the
// main thread notes the longest gap between its ticks while the pull runs (the longest stall of
// the event loop). For the 100,000-row pull the peak memory added by the pull (peak resident
// memory at its end minus resident memory before it) is compared with the answer's size.
#include "bench_support.h"

#include "data/local/app_database.h"
#include "data/local/memory_secure_store.h"
#include "data/local/token_storage.h"
#include "data/remote/api_client.h"
#include "sync/connectivity_service.h"
#include "sync/pull_engine.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <sqlite3.h>
#include <cstring>

using namespace dersova;

namespace {

constexpr double kApplyTarget = 2.0;     // × the floor
constexpr double kStallTargetMs = 16.0;  // one frame at 60 Hz
constexpr double kMemoryTarget = 3.0;    // × the answer's size

QByteArray readFile(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// --serve <file>: answers /sync/pull with the file and /health with 200; prints its port.
int serve(const QString &file)
{
    bench::FixedServer server;
    server.setBody(QStringLiteral("/api/v1/sync/pull"), readFile(file));
    server.setBody(QStringLiteral("/api/v1/health"), "{\"status\":\"ok\"}");
    std::printf("%d\n", server.port());
    std::fflush(stdout);
    return QCoreApplication::exec();
}

struct Column {
    const char *key;
    enum Kind { Text, Integer, Real, Boolean } kind;
};

// --floor <file>: decode and insert; prints the milliseconds.
int floorRun(const QString &file)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("floor.sqlite"));
    {
        AppDatabase schema(path);  // the program's schema and index, made once before timing
        QCoro::waitFor(schema.open());
    }
    const QByteArray body = readFile(file);
    const QList<Column> columns = {
        {"id", Column::Integer}, {"uuid", Column::Text}, {"user_id", Column::Integer}, {"first_name", Column::Text},
        {"last_name", Column::Text}, {"father_name", Column::Text}, {"birth_date", Column::Text}, {"gender", Column::Text},
        {"phone", Column::Text}, {"email", Column::Text}, {"address", Column::Text}, {"photo_path", Column::Text},
        {"parent_name", Column::Text}, {"parent_phone", Column::Text}, {"parent_relation", Column::Text},
        {"school_name", Column::Text}, {"school_grade", Column::Text}, {"status", Column::Text},
        {"registration_date", Column::Text}, {"leave_date", Column::Text}, {"leave_reason", Column::Text},
        {"id_card_number", Column::Text}, {"discount_percent", Column::Real}, {"discount_reason", Column::Text},
        {"whatsapp_phone", Column::Text}, {"notify_parent", Column::Boolean}};

    QElapsedTimer timer;
    timer.start();
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    QByteArray sql = "INSERT INTO students (server_id";
    for (int i = 1; i < columns.size(); ++i)
        sql += QByteArray(", ") + columns[i].key;
    sql += ", sync_status, created_at_ms, updated_at_ms, last_synced_at_ms) VALUES (?";
    for (int i = 1; i < columns.size() + 4; ++i)
        sql += ", ?";
    sql += ")";
    sqlite3_stmt *insert = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &insert, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
        return 1;
    }
    const QJsonArray rows = QJsonDocument::fromJson(body).object().value("tables").toObject().value("students").toObject().value("changed").toArray();
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (const QJsonValue &item : rows) {
        const QJsonObject o = item.toObject();
        int i = 1;
        for (const Column &c : columns) {
            const QJsonValue v = o.value(QLatin1String(c.key));
            if (v.isNull() || v.isUndefined())
                sqlite3_bind_null(insert, i);
            else if (c.kind == Column::Text) {
                const QByteArray t = v.toString().toUtf8();
                sqlite3_bind_text(insert, i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            } else if (c.kind == Column::Real)
                sqlite3_bind_double(insert, i, v.toDouble());
            else if (c.kind == Column::Boolean)
                sqlite3_bind_int(insert, i, v.toBool() ? 1 : 0);
            else
                sqlite3_bind_int64(insert, i, v.toInteger());
            ++i;
        }
        sqlite3_bind_text(insert, i++, "synced", -1, SQLITE_STATIC);
        for (int k = 0; k < 3; ++k)
            sqlite3_bind_int64(insert, i++, now);
        if (sqlite3_step(insert) != SQLITE_DONE) {
            std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
            return 1;
        }
        sqlite3_reset(insert);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(insert);
    sqlite3_close(db);
    std::printf("%.3f %d\n", timer.nsecsElapsed() / 1e6, int(rows.size()));
    return 0;
}

// --pull <port> <rows>: one pull through the engine; prints ms, longest stall, added peak memory.
int pullRun(quint16 port, int expected)
{
    QTemporaryDir dir;
    AppDatabase database(dir.filePath(QStringLiteral("local.sqlite")));
    QCoro::waitFor(database.open());
    MemorySecureStore store;
    store.setValue(QString::fromLatin1(TokenStorage::kTokenKey), QStringLiteral("token"));
    TokenStorage tokens(&store);
    ApiClient api(QUrl(QStringLiteral("http://127.0.0.1:%1/api/v1").arg(port)), &tokens);
    ConnectivityService connectivity(&api);
    connectivity.setNetworkProbe([] { return true; });
    if (QCoro::waitFor(connectivity.checkNow()) != ConnectivityStatus::online) {
        std::fprintf(stderr, "server not online\n");
        return 1;
    }
    PullEngine engine(&api, &connectivity, &database);

    // The longest gap between the ticks of a 1 ms timer while the pull runs.
    // With it, the UI thread's own CPU time in that gap: on a loaded machine a gap can be the
    // thread waiting for a core rather than working.
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    qint64 lastCpu = 0;
    qint64 longestCpu = 0;
    const pthread_t uiThread = pthread_self();
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        const qint64 cpu = bench::threadCpuNs(uiThread);
        if (now - last > longest) {
            longest = now - last;
            longestCpu = cpu - lastCpu;
        }
        last = now;
        lastCpu = cpu;
    });

    const double rssBefore = bench::procStatusMb("VmRSS");
    clock.start();
    lastCpu = bench::threadCpuNs(uiThread);
    ticker.start();
    const PullResult result = QCoro::waitFor(engine.pullNow());
    const double ms = clock.nsecsElapsed() / 1e6;
    ticker.stop();
    if (clock.nsecsElapsed() - last > longest) {
        longest = clock.nsecsElapsed() - last;
        longestCpu = bench::threadCpuNs(uiThread) - lastCpu;
    }
    const double peak = bench::procStatusMb("VmHWM");
    if (!result.success || result.changed != expected) {
        std::fprintf(stderr, "pull failed: %s (%d rows)\n", qPrintable(result.message.value_or(QString())), result.changed);
        std::printf("failed %s\n", qPrintable(result.message.value_or(QString()).replace(QLatin1Char(' '), QLatin1Char('_'))));
        return 0;
    }
    std::printf("%.3f %.3f %.1f %.1f %.3f\n", ms, longest / 1e6, peak - rssBefore, peak, longestCpu / 1e6);
    return 0;
}

QList<QByteArray> childLine(const QString &file)
{
    return readFile(file).trimmed().split('\n').constLast().split(' ');
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == QLatin1String("--write")) {  // --write <rows> <file>: the answer, for profiling
        QFile f(args.value(3));
        return f.open(QIODevice::WriteOnly) && f.write(bench::pullBody(args.value(2).toInt())) > 0 ? 0 : 1;
    }
    if (args.value(1) == QLatin1String("--serve"))
        return serve(args.value(2));
    if (args.value(1) == QLatin1String("--floor"))
        return floorRun(args.value(2));
    if (args.value(1) == QLatin1String("--pull"))
        return pullRun(quint16(args.value(2).toInt()), args.value(3).toInt());

    const QString self = QCoreApplication::applicationFilePath();
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.txt"));
    for (const int n : {10000, 100000}) {
        const int runs = n == 10000 ? 7 : 3;
        const QString file = dir.filePath(QStringLiteral("pull%1.json").arg(n));
        const QByteArray body = bench::pullBody(n);
        {
            QFile f(file);
            f.open(QIODevice::WriteOnly);
            f.write(body);
        }
        const double bodyMb = body.size() / 1024.0 / 1024.0;
        QProcess server;
        server.start(self, {QStringLiteral("--serve"), file});
        server.waitForReadyRead(60000);
        const QString port = QString::fromLatin1(server.readLine().trimmed());

        std::vector<double> floorMs, pullMs, stallMs, addedMb, peakMb, floorCpu, pullCpu, stallCpu;
        QString failure;
        for (int i = 0; i < runs && failure.isEmpty(); ++i) {
            const bench::ChildRun floorRun = bench::runChild(self, {QStringLiteral("--floor"), file}, {}, out);
            if (!floorRun.ok)
                return 1;
            floorMs.push_back(childLine(out).value(0).toDouble());
            floorCpu.push_back(floorRun.cpuMs);
            const bench::ChildRun pullRun = bench::runChild(self, {QStringLiteral("--pull"), port, QString::number(n)}, {}, out);
            if (!pullRun.ok)
                return 1;
            pullCpu.push_back(pullRun.cpuMs);
            const QList<QByteArray> p = childLine(out);
            if (p.value(0) == "failed") {
                failure = QString::fromUtf8(p.value(1)).replace(QLatin1Char('_'), QLatin1Char(' '));
                break;
            }
            pullMs.push_back(p.value(0).toDouble());
            stallMs.push_back(p.value(1).toDouble());
            addedMb.push_back(p.value(2).toDouble());
            peakMb.push_back(p.value(3).toDouble());
            stallCpu.push_back(p.value(4).toDouble());
        }
        server.kill();
        server.waitForFinished();

        const double f = bench::median(floorMs);
        std::printf("pull of %d students, answer %.1f MB (%d runs, medians)\n", n, bodyMb, runs);
        std::printf("  floor: decode + prepared INSERT, one transaction  %8.1f ms\n", f);
        const QByteArray name = "pull-" + QByteArray::number(n / 1000) + "k";
        if (!failure.isEmpty()) {
            std::printf("  pull through the engine: FAILED (%s)\n", qPrintable(failure));
            bench::result(name.constData(), QStringLiteral("failed"), QStringLiteral("%1 ms").arg(f, 0, 'f', 0),
                          QStringLiteral("-"), QStringLiteral("<= %1x").arg(kApplyTarget));
            continue;
        }
        const double p = bench::median(pullMs);
        std::printf("  pull through the engine (HTTP, decode, apply)    %8.1f ms\n", p);
        std::printf("  longest event-loop stall during the pull         %8.1f ms (the UI thread ran %.1f ms of it)\n",
                    bench::median(stallMs), bench::median(stallCpu));
        std::printf("  CPU time of the whole child process (set-up included): floor %.0f ms, pull %.0f ms\n",
                    bench::median(floorCpu), bench::median(pullCpu));
        std::printf("  peak memory added by the pull %.1f MB (process peak %.1f MB)\n", bench::median(addedMb),
                    bench::median(peakMb));
        bench::result(name.constData(), QStringLiteral("%1 ms").arg(p, 0, 'f', 0), QStringLiteral("%1 ms").arg(f, 0, 'f', 0),
                      QStringLiteral("%1x").arg(p / f, 0, 'f', 2), QStringLiteral("<= %1x").arg(kApplyTarget));
        if (n == 10000)
            bench::result("pull-10k-stall", QStringLiteral("%1 ms").arg(bench::median(stallMs), 0, 'f', 1),
                          QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("<= %1 ms").arg(kStallTargetMs));
        else
            bench::result("pull-100k-memory", QStringLiteral("+%1 MB").arg(bench::median(addedMb), 0, 'f', 1),
                          QStringLiteral("answer %1 MB").arg(bodyMb, 0, 'f', 1),
                          QStringLiteral("%1x").arg(bench::median(addedMb) / bodyMb, 0, 'f', 2),
                          QStringLiteral("< %1x").arg(kMemoryTarget));
    }
    return 0;
}
