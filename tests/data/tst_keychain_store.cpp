// The credential store over a real Secret Service. The test runs itself again inside a private
// session bus (dbus-run-session) with its own keyring daemon, unlocked with a throwaway password,
// in a temporary HOME and XDG_RUNTIME_DIR; nothing touches the developer's own keyring. The
// daemon is ended when the inner run ends, and the bus with it.
#include "data/local/keychain_secure_store.h"
#include "data/local/memory_secure_store.h"
#include "data/local/token_storage.h"
#include "support/await.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <stdexcept>

using namespace dersova;

namespace {

// The program plays two roles, chosen by an environment variable. The outer role prepares the
// private session, starts this same program inside it and returns the child's exit code; the inner
// role finds the variable set and runs the tests. If no session can be built, the outer role runs
// the test object itself with a reason in a second variable, which initTestCase turns into a skip.
// The cases share one keyring and mostly the same keys, so those that write also remove their
// entries.
constexpr const char *kInnerVar = "DERSOVA_KEYCHAIN_SESSION";
constexpr const char *kSkipVar = "DERSOVA_KEYCHAIN_SKIP";
// Limit in milliseconds for one awaited call, not for a test. The outer process gives the whole
// inner run 200 s, so ten waits that run out would use that up.
constexpr int kWaitMs = 20000;

// The task yields a shared_ptr, so the awaited outcome owns the store. A caller that takes a raw
// pointer from it must keep the outcome alive as long as it uses the pointer.
QCoro::Task<std::shared_ptr<SecureStore>> createShared()
{
    co_return co_await createPlatformSecureStore();
}

// Starts the keyring daemon in the background, runs the test inside the same session bus, then
// ends the daemon whatever the test's outcome, and exits with the test's status.
const char *kSessionScript =
    "printf 'dersova-test\\n' | gnome-keyring-daemon --foreground --unlock --components=secrets "
    ">/dev/null 2>&1 &\n"
    "daemon=$!\n"
    "\"$@\"\n"
    "status=$?\n"
    "kill $daemon 2>/dev/null\n"
    "wait $daemon 2>/dev/null\n"
    "exit $status\n";

// Outer run: re-executes this program inside a private session. Returns the inner exit code, or
// nullopt (with the reason) when no session can be set up here.
std::optional<int> runInPrivateSession(int argc, char **argv, QString *skipReason)
{
    const QString runSession = QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"));
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sh"));
    // findExecutable returns an empty string for a program it cannot find, and one missing program
    // is enough to give up with a reason instead of a failure.
    if (runSession.isEmpty() || daemon.isEmpty() || shell.isEmpty()) {
        *skipReason = QStringLiteral("no private Secret Service here (dbus-run-session, gnome-keyring-daemon "
                                     "or sh is missing; install dbus and gnome-keyring)");
        return std::nullopt;
    }
    // Declared before the process object, so it is destroyed after it: the directory is deleted
    // only when the session no longer needs it.
    QTemporaryDir home;
    if (!home.isValid()) {
        *skipReason = QStringLiteral("cannot create a temporary home");
        return std::nullopt;
    }
    const QString runtime = home.filePath(QStringLiteral("run"));
    QDir().mkpath(runtime);
    // Owner-only access (0700) is what the XDG base directory specification requires of a runtime
    // directory.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Inherited addresses of the desktop's bus, keyring, agent and display would lead the child
    // back to the developer's session.
    for (const char *name : {"DBUS_SESSION_BUS_ADDRESS", "GNOME_KEYRING_CONTROL", "SSH_AUTH_SOCK", "DISPLAY",
                             "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    // HOME alone is not enough: XDG variables already set in the inherited environment would take
    // precedence over the paths derived from it.
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    // Without this mark the child would take the outer role again and start sessions without end.
    env.insert(QString::fromLatin1(kInnerVar), QStringLiteral("1"));

    // After "sh -c script" the next word becomes $0, so the extra "sh" fills that place and "$@"
    // in the script starts with this program's path.
    QStringList args{QStringLiteral("--"), shell, QStringLiteral("-c"), QString::fromLatin1(kSessionScript),
                     QStringLiteral("sh"), QCoreApplication::applicationFilePath()};
    // Starts at 1 because argv[0] is replaced by the application path; the rest, such as test
    // names or output options, reaches the inner qExec.
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);

    QProcess session;
    session.setProcessEnvironment(env);
    session.setProcessChannelMode(QProcess::ForwardedChannels);
    session.setInputChannelMode(QProcess::ForwardedInputChannel);
    session.start(runSession, args);
    // A session that never started counts as a skip. From here on a problem returns 1, so a
    // hanging or crashed run is reported as a failure.
    if (!session.waitForStarted(10000)) {
        *skipReason = QStringLiteral("dbus-run-session did not start: %1").arg(session.errorString());
        return std::nullopt;
    }
    if (!session.waitForFinished(200000)) {
        session.kill();
        session.waitForFinished(5000);
        std::fprintf(stderr, "the private keyring session did not end in time\n");
        return 1;
    }
    // After a crash the exit code has no meaning, so it is replaced by 1; otherwise the script's
    // status passes through, 0 included.
    return session.exitStatus() == QProcess::NormalExit ? session.exitCode() : 1;
}

} // namespace

// Qt Test runs initTestCase first and cleanupTestCase last, the latter even after a skip. The
// other slots run in declaration order, with roundTrip called once per row of roundTrip_data.
class TestKeychainStore : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void roundTrip_data();
    void roundTrip();
    void missingEntries();
    void servicesAreSeparate();
    void tokenStorageOverKeychain();
    void platformStorePicksKeychain();
    void cleanupTestCase();
};

void TestKeychainStore::initTestCase()
{
    // Normally set by main in this same process. A value set by hand also skips the tests, because
    // the inner run inherits a copy of the environment.
    const QByteArray skip = qgetenv(kSkipVar);
    if (!skip.isEmpty())
        QSKIP(skip.constData());
    // Wait until our keyring daemon owns the Secret Service name, so no other daemon is activated.
    QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
    QVERIFY2(bus, "no session bus inside the private session");
    // The script starts the daemon in the background, so this code can run before the name is
    // taken; hence polling instead of a single check.
    QVERIFY2(test::waitUntil([bus] { return bus->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")).value(); },
                             kWaitMs),
             "the keyring daemon did not register the Secret Service");
}

// Each second value is shorter than the first, so remains of an overwritten entry would show. The
// Azerbaijani row has letters outside Latin-1, such as ə and ş, which a wrong text conversion
// would lose.
void TestKeychainStore::roundTrip_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("token") << QStringLiteral("dv_auth_token") << QStringLiteral("17|aBcD3fGh1jKlMn0pQrStUvWxYz")
                           << QStringLiteral("18|zyx");
    QTest::newRow("azerbaijani text") << QStringLiteral("dv_user_role") << QStringLiteral("Şəkil ğüçöı İƏ")
                                      << QStringLiteral("müəllim");
    QTest::newRow("long value") << QStringLiteral("dv_long") << QString(8192, QLatin1Char('x'))
                                << QStringLiteral("short");
}

void TestKeychainStore::roundTrip()
{
    QFETCH(QString, key);
    QFETCH(QString, first);
    QFETCH(QString, second);
    KeychainSecureStore store;
    QVERIFY(store.isPersistent());
    QVERIFY(test::await(store.write(key, first), kWaitMs).ok());
    // The result has two layers: ok() tells whether the call worked, and the optional inside value
    // tells whether an entry exists.
    auto read = test::await(store.read(key), kWaitMs);
    QVERIFY(read.ok());
    QCOMPARE(*read.value, std::optional<QString>(first));

    // Another store object over the same service sees the entry and overwrites it in place.
    KeychainSecureStore other;
    QVERIFY(test::await(other.write(key, second), kWaitMs).ok());
    read = test::await(store.read(key), kWaitMs);
    QVERIFY(read.ok());
    QCOMPARE(*read.value, std::optional<QString>(second));

    QVERIFY(test::await(store.remove(key), kWaitMs).ok());
    read = test::await(other.read(key), kWaitMs);
    QVERIFY(read.ok());
    QCOMPARE(*read.value, std::optional<QString>());
}

// An absent key is a normal answer, not an error: reading gives an empty optional and removing
// succeeds, so callers can remove without looking first.
void TestKeychainStore::missingEntries()
{
    KeychainSecureStore store;
    const auto read = test::await(store.read(QStringLiteral("dv_never_written")), kWaitMs);
    QVERIFY(read.ok());
    QCOMPARE(*read.value, std::optional<QString>());
    QVERIFY(test::await(store.remove(QStringLiteral("dv_never_written")), kWaitMs).ok());
}

void TestKeychainStore::servicesAreSeparate()
{
    KeychainSecureStore ours;
    KeychainSecureStore theirs(QStringLiteral("DersovaOther"));
    const QString key = QStringLiteral("dv_auth_token");
    QVERIFY(test::await(theirs.write(key, QStringLiteral("other-token")), kWaitMs).ok());
    // Relies on roundTrip having removed the same key from the default service; a leftover entry
    // would fail this check.
    auto read = test::await(ours.read(key), kWaitMs);
    QVERIFY(read.ok());
    QCOMPARE(*read.value, std::optional<QString>());

    // The opposite direction: removing our entry must leave the other service's entry under the
    // same key in place.
    QVERIFY(test::await(ours.write(key, QStringLiteral("our-token")), kWaitMs).ok());
    QVERIFY(test::await(ours.remove(key), kWaitMs).ok());
    read = test::await(theirs.read(key), kWaitMs);
    QVERIFY(read.ok());
    QCOMPARE(*read.value, std::optional<QString>(QStringLiteral("other-token")));
    QVERIFY(test::await(theirs.remove(key), kWaitMs).ok());
}

void TestKeychainStore::tokenStorageOverKeychain()
{
    KeychainSecureStore store;
    // The storage is given a pointer to the store, so the store is declared first and outlives it.
    TokenStorage tokens(&store);
    QVERIFY(tokens.isPersistent());
    QVERIFY(test::await(tokens.saveToken(QStringLiteral("5|sessiontoken")), kWaitMs).ok());
    QVERIFY(test::await(tokens.saveUserContext(QStringLiteral("teacher"), 4207), kWaitMs).ok());

    // A later run of the program reads the same session through a new store object.
    KeychainSecureStore later;
    TokenStorage restored(&later);
    QCOMPARE(*test::await(restored.getToken(), kWaitMs).value, std::optional<QString>(QStringLiteral("5|sessiontoken")));
    QVERIFY(*test::await(restored.hasToken(), kWaitMs).value);
    // The store reads and writes text, so the number must come back from its text form as the same
    // qint64.
    QCOMPARE(*test::await(restored.readUserId(), kWaitMs).value, std::optional<qint64>(4207));
    QCOMPARE(*test::await(restored.readUserRole(), kWaitMs).value, std::optional<QString>(QStringLiteral("teacher")));

    QVERIFY(test::await(restored.clear(), kWaitMs).ok());
    // Reads the raw entries through the first store object, so the check does not depend on what
    // TokenStorage itself reports.
    for (const char *key : {TokenStorage::kTokenKey, TokenStorage::kUserIdKey, TokenStorage::kUserRoleKey}) {
        const auto read = test::await(store.read(QString::fromLatin1(key)), kWaitMs);
        QVERIFY(read.ok());
        QVERIFY2(!read.value->has_value(), key);
    }
    QVERIFY(!*test::await(tokens.hasToken(), kWaitMs).value);
    // Clearing an already empty session is not an error.
    QVERIFY(test::await(tokens.clear(), kWaitMs).ok());
}

void TestKeychainStore::platformStorePicksKeychain()
{
    auto created = test::await(createShared(), kWaitMs);
    QVERIFY(created.ok());
    SecureStore *store = created.value->get();
    // The cast gives null for any other implementation, so falling back to a different store fails
    // here.
    QVERIFY(dynamic_cast<KeychainSecureStore *>(store));
    QVERIFY(store->isPersistent());
    // The probe leaves nothing behind.
    const auto probe = test::await(store->read(QStringLiteral("dv_store_probe")), kWaitMs);
    QVERIFY(probe.ok());
    QCOMPARE(*probe.value, std::optional<QString>());
}

void TestKeychainStore::cleanupTestCase()
{
    // After a skip this process still has the developer's own environment, not the private one, so
    // removing keys here would touch the real keyring.
    if (!qEnvironmentVariableIsEmpty(kSkipVar))
        return;
    KeychainSecureStore store;
    // Sweeps up after cases that stopped halfway. Results are ignored, since the keys are usually
    // gone already.
    for (const char *key : {"dv_auth_token", "dv_user_id", "dv_user_role", "dv_long"})
        test::await(store.remove(QString::fromLatin1(key)), kWaitMs);
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (!qEnvironmentVariableIsSet(kInnerVar)) {
        QString reason;
        // Tests whether the optional holds a value, not the value itself, so a child that exits
        // with 0 also returns here.
        if (const std::optional<int> code = runInPrivateSession(argc, argv, &reason))
            return *code;
        // Going on into qExec makes the reason appear as a skip in the normal test output.
        qputenv(kSkipVar, reason.toUtf8());
    }
    TestKeychainStore test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_keychain_store.moc"
