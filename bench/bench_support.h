#pragma once
// Shared parts of the benchmarks (Linux only, like the figures they print): medians, the peak
// memory of this process or of a child, a child run whose wall time and peak memory are taken
// from wait4(), generated students in the server's wire form, and a small HTTP/1.1 server that
// answers fixed bodies by path (run in a child process or on its own thread, so that serving a
// large answer never shares the measured event loop).
#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>
#include <chrono>
#include <functional>
#include <pthread.h>
#include <time.h>
#include <memory>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char **environ;

namespace bench {

// Nanoseconds of the steady clock, comparable between threads.
inline qint64 monotonicNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// CPU time consumed so far by a thread (readable from any thread), in nanoseconds.
inline qint64 threadCpuNs(pthread_t thread)
{
    clockid_t clock;
    timespec ts{};
    if (pthread_getcpuclockid(thread, &clock) != 0 || clock_gettime(clock, &ts) != 0)
        return 0;
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

inline double median(std::vector<double> v)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// A "Vm...:" figure of /proc/self/status in MB (VmHWM: peak resident, VmRSS: resident now).
inline double procStatusMb(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

struct ChildRun {
    bool ok = false;
    int exitCode = -1;
    double wallMs = 0;
    double peakRssMb = 0;  // ru_maxrss of the child
    double cpuMs = 0;      // user + system time of the child (less sensitive to the load than wall time)
};

// Runs a program to its end with extra environment entries ("NAME=value"); its output goes to
// outputFile (or is discarded). Wall time from the spawn to the end of the child.
inline ChildRun runChild(const QString &program, const QStringList &args, const QStringList &extraEnv = {},
                         const QString &outputFile = QStringLiteral("/dev/null"))
{
    std::vector<QByteArray> storage;
    storage.push_back(program.toLocal8Bit());
    for (const QString &a : args)
        storage.push_back(a.toLocal8Bit());
    // The null-terminated pointer list exec wants, over texts that outlive it.
    auto pointers = [](std::vector<QByteArray> &texts) {
        std::vector<char *> out;
        for (QByteArray &t : texts)
            out.push_back(t.data());
        out.push_back(nullptr);
        return out;
    };
    std::vector<char *> argv = pointers(storage);

    std::vector<QByteArray> envStorage;
    QStringList overridden;
    for (const QString &e : extraEnv)
        overridden.append(e.section(QLatin1Char('='), 0, 0) + QLatin1Char('='));
    for (char **e = environ; *e; ++e) {
        const QString entry = QString::fromLocal8Bit(*e);
        if (std::none_of(overridden.begin(), overridden.end(), [&](const QString &p) { return entry.startsWith(p); }))
            envStorage.push_back(QByteArray(*e));
    }
    for (const QString &e : extraEnv)
        envStorage.push_back(e.toLocal8Bit());
    std::vector<char *> envp = pointers(envStorage);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray out = outputFile.toLocal8Bit();
    posix_spawn_file_actions_addopen(&actions, 1, out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

    ChildRun run;
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return run;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return run;
    run.wallMs = timer.nsecsElapsed() / 1e6;
    run.peakRssMb = usage.ru_maxrss / 1024.0;
    run.cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.ok = run.exitCode == 0;
    return run;
}

inline QString uuidN(int n)
{
    return QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

// One student as the server sends it: every member filled, as a centre's record usually is.
inline QJsonObject studentJson(int n)
{
    return QJsonObject{
        {"id", n},
        {"uuid", uuidN(n)},
        {"user_id", QJsonValue()},
        {"first_name", QStringLiteral("Tələbə%1").arg(n)},
        {"last_name", QStringLiteral("Məmmədov%1").arg(n % 97)},
        {"father_name", QStringLiteral("Əli")},
        {"birth_date", QStringLiteral("2009-04-%1").arg(1 + n % 28, 2, 10, QLatin1Char('0'))},
        {"gender", n % 2 ? QStringLiteral("male") : QStringLiteral("female")},
        {"phone", QStringLiteral("+99450%1").arg(1000000 + n)},
        {"email", QStringLiteral("telebe%1@example.az").arg(n)},
        {"address", QStringLiteral("Bakı, Nəsimi rayonu, %1-ci küçə").arg(n % 300)},
        {"photo_path", QJsonValue()},
        {"parent_name", QStringLiteral("Valideyn %1").arg(n)},
        {"parent_phone", QStringLiteral("+99455%1").arg(2000000 + n)},
        {"parent_relation", QStringLiteral("Ata")},
        {"school_name", QStringLiteral("%1 nömrəli məktəb").arg(n % 40)},
        {"school_grade", QStringLiteral("%1").arg(1 + n % 11)},
        {"status", QStringLiteral("active")},
        {"registration_date", QStringLiteral("2024-09-01")},
        {"leave_date", QJsonValue()},
        {"leave_reason", QJsonValue()},
        {"id_card_number", QStringLiteral("AZE%1").arg(10000000 + n)},
        {"discount_percent", n % 5 == 0 ? 10 : 0},
        {"discount_reason", n % 5 == 0 ? QJsonValue(QStringLiteral("Qardaş endirimi")) : QJsonValue()},
        {"whatsapp_phone", QStringLiteral("+99450%1").arg(1000000 + n)},
        {"notify_parent", true},
        {"has_callmebot_apikey", false},
        {"created_at", QStringLiteral("2024-09-01T08:00:00.000000Z")},
        {"updated_at", QStringLiteral("2025-03-07T09:30:00.000000Z")},
        {"deleted_at", QJsonValue()},
    };
}

// The "/sync/pull" answer for n students (every other table empty), in the server's table order.
inline QByteArray pullBody(int n)
{
    QByteArray body = "{\"server_time\":\"2025-03-07T10:00:00.000Z\",\"tables\":{"
                      "\"settings\":{\"changed\":[],\"deleted\":[]},"
                      "\"subjects\":{\"changed\":[],\"deleted\":[]},"
                      "\"rooms\":{\"changed\":[],\"deleted\":[]},"
                      "\"students\":{\"changed\":[";
    body.reserve(qsizetype(n) * 900 + 512);
    for (int i = 1; i <= n; ++i) {
        if (i > 1)
            body += ',';
        body += QJsonDocument(studentJson(i)).toJson(QJsonDocument::Compact);
    }
    body += "],\"deleted\":[]},"
            "\"teachers\":{\"changed\":[],\"deleted\":[]},"
            "\"groups\":{\"changed\":[],\"deleted\":[]}}}";
    return body;
}

// Answers GET <path> with a fixed JSON body (keep-alive, Content-Length); 404 for anything else.
// Notes when the last byte of each answer left (monotonicNs()).
class FixedServer : public QObject {
public:
    explicit FixedServer(QObject *parent = nullptr) : QObject(parent), m_server(new QTcpServer(this))
    {
        m_server->listen(QHostAddress::LocalHost, 0);
        QObject::connect(m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server->nextPendingConnection())
                serve(socket);
        });
    }
    quint16 port() const { return m_server->serverPort(); }
    void setBody(const QString &path, const QByteArray &body) { m_bodies.insert(path, body); }
    // Called on the server's thread when an answer has been fully written.
    void setOnAnswerWritten(std::function<void()> f) { m_onWritten = std::move(f); }
    // Monotonic time (monotonicNs()) when the last answer was fully written.
    qint64 lastAnswerWrittenAt() const
    {
        QMutexLocker lock(&m_mutex);
        return m_lastWritten;
    }

private:
    void serve(QTcpSocket *socket)
    {
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        auto pending = std::make_shared<qint64>(0);
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket, pending](qint64 n) {
            *pending -= n;
            if (*pending <= 0 && socket->bytesToWrite() == 0) {
                {
                    QMutexLocker lock(&m_mutex);
                    m_lastWritten = monotonicNs();
                }
                if (m_onWritten)
                    m_onWritten();
            }
        });
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer, pending] {
            buffer->append(socket->readAll());
            qsizetype end;
            while ((end = buffer->indexOf("\r\n\r\n")) >= 0) {
                const QByteArray head = buffer->left(end);
                buffer->remove(0, end + 4);
                const QList<QByteArray> words = head.left(head.indexOf("\r\n")).split(' ');
                QString path = QString::fromLatin1(words.value(1));
                path = path.section(QLatin1Char('?'), 0, 0);
                const auto it = m_bodies.constFind(path);
                const QByteArray body = it == m_bodies.constEnd() ? QByteArray("{\"message\":\"Not found\"}") : *it;
                const QByteArray status = it == m_bodies.constEnd() ? "404 Not Found" : "200 OK";
                const QByteArray headers = "HTTP/1.1 " + status + "\r\nContent-Type: application/json\r\nContent-Length: "
                    + QByteArray::number(body.size()) + "\r\nConnection: keep-alive\r\n\r\n";
                *pending += headers.size() + body.size();
                socket->write(headers);
                socket->write(body);
            }
        });
    }

    QTcpServer *m_server;
    QHash<QString, QByteArray> m_bodies;
    mutable QMutex m_mutex;
    qint64 m_lastWritten = 0;
    std::function<void()> m_onWritten;
};

// One result line: "RESULT <name> | <value> | <floor> | <ratio> | <target>", read by scripts/bench.sh.
inline void result(const char *name, const QString &value, const QString &floor, const QString &ratio, const QString &target)
{
    std::printf("RESULT %s | %s | %s | %s | %s\n", name, qPrintable(value), qPrintable(floor), qPrintable(ratio),
                qPrintable(target));
    std::fflush(stdout);
}

} // namespace bench
