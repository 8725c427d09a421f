// dersova-devserver: the development server for running the desktop program without the
// centre's real server. See server/README.md.

#include "dev_server.h"

#include <QCommandLineParser>
#include <QGuiApplication>

#include <QTimer>

#include <csignal>
#include <cstdio>

using namespace dersova::devserver;

namespace {
// A signal handler may do little more than write a flag of this type, so it quits nothing itself;
// the timer in main reads the flag from the event loop.
volatile std::sig_atomic_t stopRequested = 0;
void requestStop(int) { stopRequested = 1; }
} // namespace

int main(int argc, char *argv[])
{
    // Documents are drawn without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform plugin is chosen while this object is built, so the variable above has to be
    // set first; a value already in the environment is kept. A QGuiApplication is needed, since
    // renderPage returns no bytes under a plain QCoreApplication.
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("dersova-devserver"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Dersova development server (demo data, loopback only)"));
    parser.addHelpOption();
    QCommandLineOption portOpt(QStringLiteral("port"), QStringLiteral("TCP port (0 picks a free one)."),
                               QStringLiteral("N"), QStringLiteral("8080"));
    QCommandLineOption dbOpt(QStringLiteral("db"), QStringLiteral("SQLite file; created and seeded when absent."),
                             QStringLiteral("FILE"));
    QCommandLineOption pwOpt(QStringLiteral("demo-password"),
                             QStringLiteral("Password of the demo accounts of a newly seeded database."),
                             QStringLiteral("P"), QStringLiteral("demo12345"));
    QCommandLineOption faultsOpt(QStringLiteral("faults"),
                                 QStringLiteral("Fault mode, e.g. \"503=0.3,delay=500,drop=0.1\"."),
                                 QStringLiteral("LIST"));
    QCommandLineOption bindOpt(QStringLiteral("bind"), QStringLiteral("Loopback address to listen on."),
                               QStringLiteral("ADDR"), QStringLiteral("127.0.0.1"));
    QCommandLineOption iterOpt(QStringLiteral("password-iterations"),
                               QStringLiteral("PBKDF2 rounds for new password hashes (>= 1000)."),
                               QStringLiteral("N"), QStringLiteral("100000"));
    QCommandLineOption latestOpt(QStringLiteral("latest-version"),
                                 QStringLiteral("Newest desktop version offered by /app/latest."), QStringLiteral("V"));
    QCommandLineOption latestUrlOpt(QStringLiteral("latest-url"), QStringLiteral("Download address of that version."),
                                    QStringLiteral("URL"));
    QCommandLineOption latestNotesOpt(QStringLiteral("latest-notes"), QStringLiteral("Release notes of that version."),
                                      QStringLiteral("TEXT"));
    QCommandLineOption latestCriticalOpt(QStringLiteral("latest-critical"), QStringLiteral("Mark that version critical."));
    QCommandLineOption quietOpt(QStringLiteral("quiet"), QStringLiteral("Do not log requests."));
    parser.addOptions({portOpt, dbOpt, pwOpt, faultsOpt, bindOpt, iterOpt, latestOpt, latestUrlOpt, latestNotesOpt,
                       latestCriticalOpt, quietOpt});
    // On --help or an unknown option process() ends the program itself, so the checks below only
    // deal with the values.
    parser.process(app);

    DevServerOptions o;
    bool ok = false;
    const uint port = parser.value(portOpt).toUInt(&ok);
    // The range is checked before the value is narrowed to 16 bits, where 65616 would silently
    // become port 80. Text that is no number, or a negative one, clears ok.
    if (!ok || port > 65535) {
        std::fprintf(stderr, "invalid --port\n");
        return 2;
    }
    o.port = quint16(port);
    o.dbPath = parser.value(dbOpt);
    // --db has no default, so leaving it out and giving it an empty value both end here. Status 2
    // stands for a bad command line, status 1 further down for a server that did not start.
    if (o.dbPath.isEmpty()) {
        std::fprintf(stderr, "--db FILE is required\n");
        return 2;
    }
    o.demoPassword = parser.value(pwOpt);
    if (o.demoPassword.size() < 6) {
        std::fprintf(stderr, "--demo-password must have at least 6 characters\n");
        return 2;
    }
    // Only a literal IP address is understood; a host name such as localhost gives a null address
    // and is refused.
    o.bind = QHostAddress(parser.value(bindOpt));
    if (o.bind.isNull()) {
        std::fprintf(stderr, "invalid --bind address\n");
        return 2;
    }
    QString faultError;
    const auto faults = FaultSpec::parse(parser.value(faultsOpt), &faultError);
    if (!faults) {
        std::fprintf(stderr, "invalid --faults: %s\n", faultError.toUtf8().constData());
        return 2;
    }
    o.faults = *faults;
    // toInt sets ok anew, so the result left from the port does not leak into this check.
    o.passwordIterations = parser.value(iterOpt).toInt(&ok);
    if (!ok || o.passwordIterations < 1000) {
        std::fprintf(stderr, "--password-iterations must be at least 1000\n");
        return 2;
    }
    o.latestVersion = parser.value(latestOpt);
    o.latestUrl = parser.value(latestUrlOpt);
    o.latestNotes = parser.value(latestNotesOpt);
    o.latestCritical = parser.isSet(latestCriticalOpt);
    o.logRequests = !parser.isSet(quietOpt);

    // The options are filled in completely before the server is built from them. The server lives
    // on main's stack, so its destructor runs only when main returns.
    DevServer server(o);
    QString error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "dersova-devserver: %s\n", error.toUtf8().constData());
        return 1;
    }
    const QByteArray host = o.bind.toString().toUtf8();
    // The port is asked of the server, not taken from the options: with --port 0 the real number
    // is known only after start().
    std::printf("dersova-devserver listening on http://%s:%u/api/v1\n", host.constData(), unsigned(server.port()));
    std::printf("database: %s%s\n", o.dbPath.toUtf8().constData(), server.seededNow() ? " (new, demo data seeded)" : "");
    std::printf("DEMO ONLY - sign-ins of the seeded demo data (never use these anywhere real):\n");
    for (const auto &l : DevServer::demoLogins())
        std::printf("  %-8s %-24s or %s\n", l.role.toUtf8().constData(), l.email.toUtf8().constData(),
                    l.phone.toUtf8().constData());
    // This is the password of the command line or its default. For a database seeded by an earlier
    // run it is right only if the same one was given then, hence the added note.
    std::printf("  password: %s%s\n", o.demoPassword.toUtf8().constData(),
                server.seededNow() ? "" : " (as given when this database was seeded)");
    if (o.faults.isActive())
        std::printf("fault mode on: %s\n", parser.value(faultsOpt).toUtf8().constData());
    // Output to a pipe or a file is held back in a buffer, so without the flush a script waiting
    // for the address would see nothing while the event loop runs.
    std::fflush(stdout);

    // Ctrl+C or a termination request ends the event loop, so the store is closed properly.
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);
    // The signal alone does not wake any code of the application, so the flag is polled. A request
    // that came before exec() is not lost either: the first timeout finds the flag still set.
    QTimer stopPoll;
    QObject::connect(&stopPoll, &QTimer::timeout, &app, [] {
        if (stopRequested)
            QCoreApplication::quit();
    });
    // The program leaves the event loop about a tenth of a second after the signal at the latest,
    // as long as nothing blocks the loop. Returning from exec() then lets the locals of main be
    // destroyed.
    stopPoll.start(100);
    return app.exec();
}
