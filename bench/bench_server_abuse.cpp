// The development server under four abusive clients at once, each from a loopback address of
// its own, while an ordinary client asks GET /health every 50 ms from 127.0.0.1:
//  - big bodies without a token: 6 MB JSON bodies to POST /students, one after another;
//  - password guessing: wrong current passwords to /auth/change-password with a stolen token,
//    and wrong sign-ins, without pause;
//  - idle connections: as many as the server lets it open, held without a byte, reopened when
//    closed;
//  - slow bodies: 20 uploads announcing 7 MB each, sent 4 KB per 50 ms.
// The server runs as its own process (the dersova-devserver executable, default password
// rounds). Prints the latency of /health (median, 95th percentile, maximum), the probes that
// failed, what the abusers were answered, and the server's resident memory before and at most.
//
//   bench_server_abuse [seconds] [path of dersova-devserver]
#include "bench_support.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>

namespace {

// Set once by main when the time is up. The abuser loops look at it between blocking calls, so
// joining them can take as long as the longest such call, up to 30 s in passwordGuessing.
std::atomic<bool> g_stop{false};
// Written before the abuser threads start and only read after that, so it needs no lock.
quint16 g_port = 0;

// Answers seen by one abuser, by status (0: the connection closed without an answer).
struct Tally {
    // Guards byStatus, which an abuser thread fills and the main thread prints.
    std::mutex lock;
    std::map<int, int> byStatus;
    void add(int status)
    {
        const std::lock_guard<std::mutex> guard(lock);
        ++byStatus[status];
    }
    // The map is sorted by status, so closed connections (0) come first: 3 of them and 120 answers
    // of 401 give "3×closed, 120×401".
    QString text()
    {
        const std::lock_guard<std::mutex> guard(lock);
        QStringList parts;
        for (const auto &[status, n] : byStatus)
            parts << QStringLiteral("%1×%2").arg(n).arg(status == 0 ? QStringLiteral("closed") : QString::number(status));
        return parts.isEmpty() ? QStringLiteral("none") : parts.join(QStringLiteral(", "));
    }
};

// Binds the local end to the given loopback address, with port 0 for any free port, so the server
// sees each abuser as a separate client. Returns null when no connection stands within 3 s, which
// callers must check. The socket is driven by blocking waits and has to stay in the thread that
// made it.
std::unique_ptr<QTcpSocket> connectFrom(const QString &from)
{
    auto s = std::make_unique<QTcpSocket>();
    s->bind(QHostAddress(from), 0);
    s->connectToHost(QHostAddress::LocalHost, g_port);
    if (!s->waitForConnected(3000))
        return nullptr;
    return s;
}

// The status of the first answer on the socket, or 0 when none came within the time.
int readStatus(QTcpSocket &s, int timeoutMs = 5000)
{
    QByteArray got;
    QElapsedTimer t;
    t.start();
    while (!got.contains("\r\n\r\n") && t.elapsed() < timeoutMs && s.state() == QAbstractSocket::ConnectedState) {
        if (s.waitForReadyRead(100))
            got += s.readAll();
    }
    // Picks up bytes that arrived together with a disconnect, so an answer sent just before the
    // server closed is still counted.
    got += s.readAll();
    // The status is the three digits after the 9 characters of "HTTP/1.1 ": "HTTP/1.1 429 ..."
    // gives 429. Anything else counts as 0.
    return got.startsWith("HTTP/1.1 ") ? got.mid(9, 3).toInt() : 0;
}

// The path is given without /api/v1, and an empty token leaves out the Authorization header.
// Content-Length is taken from the body, so the two agree.
QByteArray request(const QByteArray &method, const QByteArray &path, const QByteArray &token, const QByteArray &body)
{
    QByteArray r = method + " /api/v1" + path + " HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n";
    if (!token.isEmpty())
        r += "Authorization: Bearer " + token + "\r\n";
    return r + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// Returns the token, or an empty array when the connection fails, no complete answer comes within
// 10 s, or the answer has no token member.
QByteArray signIn(const QString &from, const QByteArray &login)
{
    const std::unique_ptr<QTcpSocket> s = connectFrom(from);
    if (!s)
        return {};
    s->write(request("POST", "/auth/login", {}, "{\"login\":\"" + login + "\",\"password\":\"demo12345\"}"));
    QByteArray got;
    QElapsedTimer t;
    t.start();
    // The answer is complete once the part after the blank line parses as a JSON object. A body
    // cut short does not parse, so the loop reads on.
    while (t.elapsed() < 10000 && !QJsonDocument::fromJson(got.mid(got.indexOf("\r\n\r\n") + 4)).isObject()) {
        if (s->waitForReadyRead(200))
            got += s->readAll();
    }
    return QJsonDocument::fromJson(got.mid(got.indexOf("\r\n\r\n") + 4)).object().value(QStringLiteral("token")).toString().toLatin1();
}

void bigBodies(Tally *tally)
{
    const QByteArray body = "{\"first_name\":\"" + QByteArray(6 * 1024 * 1024, 'a') + "\"}";
    while (!g_stop) {
        const std::unique_ptr<QTcpSocket> s = connectFrom(QStringLiteral("127.0.0.2"));
        if (!s)
            continue;
        s->write(request("POST", "/students", {}, body));
        // Sends until the buffer is empty, no bytes move for 1 s, the connection ends or the run
        // stops. The server may answer before taking the whole body, so the status is read in each
        // of these cases.
        while (s->bytesToWrite() > 0 && s->waitForBytesWritten(1000) && !g_stop) {
        }
        tally->add(readStatus(*s));
    }
}

void passwordGuessing(Tally *tally, const QByteArray &token)
{
    const QByteArray change = "{\"current_password\":\"guess\",\"new_password\":\"yeni-sifre-1\","
                              "\"new_password_confirmation\":\"yeni-sifre-1\"}";
    for (int i = 0; !g_stop; ++i) {
        const std::unique_ptr<QTcpSocket> s = connectFrom(QStringLiteral("127.0.0.3"));
        if (!s)
            continue;
        // Even rounds try a wrong current password with the token, odd rounds a wrong sign-in. The
        // login holds the round number (user1, user3, ...), so no name is tried twice.
        if (i % 2 == 0)
            s->write(request("POST", "/auth/change-password", token, change));
        else
            s->write(request("POST", "/auth/login", {},
                             "{\"login\":\"user" + QByteArray::number(i) + "@demo.dersova\",\"password\":\"guess\"}"));
        // Waits longer than the default 5 s, as a slower answer would otherwise be tallied as
        // closed.
        tally->add(readStatus(*s, 30000));
    }
}

// Each round first drops the connections the server has ended or answered, then opens new ones in
// their place and publishes how many are held.
void idleConnections(Tally *tally, std::atomic<int> *held)
{
    std::vector<std::unique_ptr<QTcpSocket>> sockets;
    while (!g_stop) {
        sockets.erase(std::remove_if(sockets.begin(), sockets.end(),
                                     [&](const std::unique_ptr<QTcpSocket> &s) {
                                         // This thread runs no event loop, so a wait of 0 ms is
                                         // what lets the socket notice new data or a close.
                                         // Without it the state checked next would be stale.
                                         s->waitForReadyRead(0);
                                         if (s->state() == QAbstractSocket::ConnectedState && s->bytesAvailable() == 0)
                                             return false;
                                         const QByteArray got = s->readAll();
                                         tally->add(got.startsWith("HTTP/1.1 ") ? got.mid(9, 3).toInt() : 0);
                                         return true;
                                     }),
                      sockets.end());
        // At most 20 new connections per round and 300 in all, so the full number is reached after
        // 15 rounds at the earliest.
        for (int i = 0; i < 20 && sockets.size() < 300; ++i) {
            if (std::unique_ptr<QTcpSocket> s = connectFrom(QStringLiteral("127.0.0.4")))
                sockets.push_back(std::move(s));
        }
        *held = int(sockets.size());
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

void slowBodies(Tally *tally, const QByteArray &token)
{
    // At 4096 bytes per 50 ms an upload needs 1709 chunks, about 85 s, so none can finish within
    // the default run of 20 s.
    const qint64 length = 7000000;
    struct Slow {
        std::unique_ptr<QTcpSocket> socket;
        qint64 sent = 0;
    };
    std::vector<Slow> uploads;
    const QByteArray chunk(4096, 'z');
    while (!g_stop) {
        // Replaces ended uploads to keep 20 going. A failed connection ends the refill, and the
        // next round tries again.
        while (uploads.size() < 20) {
            Slow u;
            u.socket = connectFrom(QStringLiteral("127.0.0.5"));
            if (!u.socket)
                break;
            u.socket->write("POST /api/v1/auth/me/avatar HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + token
                            + "\r\nContent-Type: multipart/form-data; boundary=b\r\nContent-Length: "
                            + QByteArray::number(length) + "\r\n\r\n");
            uploads.push_back(std::move(u));
        }
        for (Slow &u : uploads) {
            u.socket->waitForReadyRead(0);
            // An answer or a lost connection ends the upload. Its socket is only reset here and
            // the entry erased after the loop, because erasing inside it would invalidate the
            // iteration.
            if (u.socket->bytesAvailable() > 0 || u.socket->state() != QAbstractSocket::ConnectedState) {
                const QByteArray got = u.socket->readAll();
                tally->add(got.startsWith("HTTP/1.1 ") ? got.mid(9, 3).toInt() : 0);
                u.socket.reset();
                continue;
            }
            u.socket->write(chunk);
            // Hands the chunk on without blocking, so one stalled upload does not hold up the
            // others.
            u.socket->waitForBytesWritten(0);
            u.sent += chunk.size();
        }
        uploads.erase(std::remove_if(uploads.begin(), uploads.end(), [](const Slow &u) { return !u.socket; }), uploads.end());
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// The server's resident memory in MB, from /proc (-1 where there is none).
double serverRssMb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The line gives kB, so "VmRSS: 51200 kB" becomes 50.0 MB.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int seconds = args.size() > 1 ? args.at(1).toInt() : 20;
#ifdef DEVSERVER_EXE
    // The path built in is only a default; a second argument replaces it.
    QString exe = QStringLiteral(DEVSERVER_EXE);
#else
    QString exe;
#endif
    if (args.size() > 2)
        exe = args.at(2);
    if (exe.isEmpty()) {
        std::fprintf(stderr, "usage: bench_server_abuse [seconds] [path of dersova-devserver]\n");
        return 2;
    }

    QTemporaryDir dir;
    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Port 0 lets the system choose a free port, which is why the real one is read from the
    // server's output. The database lives in the temporary directory and goes with it.
    server.start(exe, {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--db"),
                       dir.filePath(QStringLiteral("abuse.sqlite")), QStringLiteral("--quiet")});
    QByteArray out;
    const QRegularExpression portRe(QStringLiteral("listening on http://127\\.0\\.0\\.1:(\\d+)/"));
    // Output can arrive in pieces, so it is gathered until the password line shows up. If the
    // server exits or stays silent for 60 s the loop ends too, and without a match the port stays
    // 0 and is reported as a failed start.
    while (server.waitForReadyRead(60000)) {
        out += server.readAllStandardOutput();
        if (out.contains("password:"))
            break;
    }
    g_port = quint16(portRe.match(QString::fromUtf8(out)).captured(1).toUInt());
    if (g_port == 0) {
        std::fprintf(stderr, "the server did not start: %s\n", out.constData());
        return 1;
    }
    const double rssBefore = serverRssMb(server.processId());
    // Both sign-ins happen before the load starts, each from the address of the abuser that will
    // use the token.
    const QByteArray teacherToken = signIn(QStringLiteral("127.0.0.3"), "teacher1@demo.dersova");
    const QByteArray adminToken = signIn(QStringLiteral("127.0.0.5"), "admin@demo.dersova");
    if (teacherToken.isEmpty() || adminToken.isEmpty()) {
        std::fprintf(stderr, "sign-in failed\n");
        return 1;
    }

    // The threads get pointers to these locals, so they must be joined before main returns. The
    // tokens are copied into the threads.
    Tally big, guesses, idle, slow;
    std::atomic<int> held{0};
    std::vector<std::thread> abusers;
    abusers.emplace_back(bigBodies, &big);
    abusers.emplace_back(passwordGuessing, &guesses, teacherToken);
    abusers.emplace_back(idleConnections, &idle, &held);
    abusers.emplace_back(slowBodies, &slow, adminToken);

    std::vector<double> latencies;
    int failed = 0;
    double rssPeak = rssBefore;
    QElapsedTimer run;
    run.start();
    // Probes in the first 2 s run but are not counted, giving the abusers time to build up. The
    // default run therefore lasts about 22 s.
    const qint64 warmUpMs = 2000;
    while (run.elapsed() < warmUpMs + seconds * 1000LL) {
        QElapsedTimer t;
        t.start();
        // Each probe opens its own connection, so the latency includes connecting. A failed
        // connect leaves the status at 0 and counts as a failure.
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, g_port);
        int status = 0;
        if (s.waitForConnected(5000)) {
            s.write("GET /api/v1/health HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
            status = readStatus(s);
        }
        const double ms = double(t.nsecsElapsed()) / 1e6;
        if (run.elapsed() >= warmUpMs) {
            if (status == 200)
                latencies.push_back(ms);
            else
                ++failed;
        }
        // Sampled once per probe, so a shorter peak in between can be missed.
        rssPeak = std::max(rssPeak, serverRssMb(server.processId()));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // The abusers are stopped and joined while the server still runs, so their last tallies come
    // from a live server and not from its shutdown.
    g_stop = true;
    for (std::thread &t : abusers)
        t.join();
    server.terminate();
    server.waitForFinished(10000);

    std::printf("GET /health under 4 abusive clients, %d s: %zu answered, %d failed\n", seconds, latencies.size(), failed);
    std::printf("  latency ms: median %.1f, p95 %.1f, max %.1f\n", bench::median(latencies), percentile(latencies, 0.95),
                latencies.empty() ? -1.0 : *std::max_element(latencies.begin(), latencies.end()));
    std::printf("  server resident MB: %.0f before, %.0f at most\n", rssBefore, rssPeak);
    std::printf("  big bodies without a token: %s\n", qPrintable(big.text()));
    std::printf("  password guesses: %s\n", qPrintable(guesses.text()));
    std::printf("  idle connections: %d held at the end; closed or refused: %s\n", held.load(), qPrintable(idle.text()));
    std::printf("  slow bodies: %s\n", qPrintable(slow.text()));
    bench::result("health_under_abuse", QStringLiteral("%1 ms p95").arg(percentile(latencies, 0.95), 0, 'f', 1), QStringLiteral("-"),
                  QStringLiteral("-"), QStringLiteral("< 100 ms"));
    // Only failed probes make the exit code 1; a latency above the 100 ms target shows in the
    // printed result alone.
    return failed == 0 ? 0 : 1;
}
