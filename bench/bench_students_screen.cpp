// The students screen (the real screen over the real container, offscreen platform) loading a
// page of 500 students: the time from the answer's arrival (its last byte leaving a server on
// 127.0.0.1 that runs on its own thread) to the end of the first frame that paints the table with
// the 500 rows. Every run is a fresh process (the parent runs this program again with --once), so
// the first load pays for what a first visit pays; median of the runs.
#include "bench_support.h"

#include "app/app_container.h"
#include "data/local/memory_secure_store.h"
#include "data/local/token_storage.h"
#include "features/students/students_screen.h"
#include "ui/lists/record_table_view.h"
#include "ui/theme/stylesheet.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QJsonArray>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <cstring>

using namespace dersova;

namespace {

constexpr int kRows = 500;
constexpr double kTargetMs = 50;

QByteArray pageBody()
{
    QJsonArray items;
    for (int i = 1; i <= kRows; ++i)
        items.append(bench::studentJson(i));
    const QJsonObject page{{"data", items},
                           {"meta", QJsonObject{{"total", kRows}, {"current_page", 1}, {"last_page", 1}}}};
    return QJsonDocument(page).toJson(QJsonDocument::Compact);
}

// Ends the loop after the first complete frame of the table's viewport that shows every row.
class TablePainted : public QObject {
public:
    TablePainted(QAbstractItemView *table) : m_table(table) {}
    qint64 paintedAt = 0;
    qint64 paintedCpu = 0;  // the UI thread's CPU time then
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched == m_table->viewport() && !m_seen
            && m_table->model()->rowCount() == kRows) {
            m_seen = true;
            QTimer::singleShot(0, qApp, [this] {
                paintedAt = bench::monotonicNs();
                paintedCpu = bench::threadCpuNs(pthread_self());
                QCoreApplication::quit();
            });
        }
        return false;
    }

private:
    QAbstractItemView *m_table;
    bool m_seen = false;
};

int runOnce(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    loadAppFonts();
    applyTheme(AppTheme::light());

    QThread serverThread;
    QObject home;  // lives in the server's thread: a target for calls into it
    home.moveToThread(&serverThread);
    serverThread.start();
    bench::FixedServer *server = nullptr;
    QMetaObject::invokeMethod(
        &home, [&] { server = new bench::FixedServer; }, Qt::BlockingQueuedConnection);
    const QByteArray body = pageBody();
    // The UI thread's CPU time at the answer's arrival: the figure that the machine's load does not
    // stretch (the wall time does, on a shared machine).
    const pthread_t uiThread = pthread_self();
    std::atomic<qint64> uiCpuAtAnswer{0};
    QMetaObject::invokeMethod(
        server, [&] {
            server->setBody(QStringLiteral("/api/v1/students"), body);
            server->setOnAnswerWritten([&] { uiCpuAtAnswer = bench::threadCpuNs(uiThread); });
        }, Qt::BlockingQueuedConnection);

    QTemporaryDir dir;
    AppConfig config;
    config.baseUrl = QUrl(QStringLiteral("http://127.0.0.1:%1/api/v1").arg(server->port()));
    auto store = std::make_shared<MemorySecureStore>();
    store->setValue(QString::fromLatin1(TokenStorage::kTokenKey), QStringLiteral("token"));
    config.secureStore = store;
    config.databasePath = dir.filePath(QStringLiteral("local.sqlite"));
    config.settings = std::make_shared<QSettings>(dir.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat);
    int code = 1;
    {
        AppContainer container(config);
        StudentsScreen screen(container);
        auto *table = screen.findChild<RecordTableView *>(QStringLiteral("studentsTable"));
        TablePainted watcher(table);
        qint64 rowsAt = 0;  // when the model took the rows (the answer decoded and handed over)
        QObject::connect(table->model(), &QAbstractItemModel::modelReset, [&] { rowsAt = bench::monotonicNs(); });
        table->viewport()->installEventFilter(&watcher);
        screen.resize(1280, 800);
        screen.show();
        QTimer::singleShot(30000, &app, [] { QCoreApplication::exit(1); });
        code = app.exec();
        // For profiling: the measured window in seconds of the monotonic clock (perf -k CLOCK_MONOTONIC).
        std::fprintf(stderr, "window %.6f,%.6f\n", server->lastAnswerWrittenAt() / 1e9, watcher.paintedAt / 1e9);
        if (code == 0 && watcher.paintedAt > 0)
            std::printf("%.3f %.3f %.3f\n", (watcher.paintedAt - server->lastAnswerWrittenAt()) / 1e6,
                        (rowsAt - server->lastAnswerWrittenAt()) / 1e6, (watcher.paintedCpu - uiCpuAtAnswer) / 1e6);
    }
    QMetaObject::invokeMethod(server, [&] { delete server; }, Qt::BlockingQueuedConnection);
    serverThread.quit();
    serverThread.wait();
    return code;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "--once") == 0)
        return runOnce(argc, argv);
    QCoreApplication app(argc, argv);
    const QString self = QCoreApplication::applicationFilePath();
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.txt"));
    const int runs = 7;
    std::vector<double> ms, toModel, cpu;
    for (int i = 0; i <= runs; ++i) {
        const bench::ChildRun run = bench::runChild(self, {QStringLiteral("--once")}, {}, out);
        QFile f(out);
        f.open(QIODevice::ReadOnly);
        const QByteArray line = f.readAll().trimmed();
        if (!run.ok || line.isEmpty()) {
            std::printf("students screen run failed (exit %d)\n", run.exitCode);
            return 1;
        }
        if (i > 0) {
            ms.push_back(line.split(' ').value(0).toDouble());
            toModel.push_back(line.split(' ').value(1).toDouble());
            cpu.push_back(line.split(' ').value(2).toDouble());
        }
    }
    const double m = bench::median(ms);
    std::printf("students screen: answer of %d rows arrived -> table painted (offscreen, %d fresh processes, median)\n", kRows, runs);
    std::printf("  %.1f ms (of which %.1f ms until the model had the rows); UI thread CPU time in it %.1f ms\n", m,
                bench::median(toModel), bench::median(cpu));
    bench::result("students-500-rows", QStringLiteral("%1 ms").arg(m, 0, 'f', 1), QStringLiteral("-"), QStringLiteral("-"),
                  QStringLiteral("<= %1 ms").arg(kTargetMs));
    return 0;
}
