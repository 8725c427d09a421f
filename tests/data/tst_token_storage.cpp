// The session store over a credential store.
#include "data/local/keychain_secure_store.h"
#include "data/local/memory_secure_store.h"
#include "data/local/token_storage.h"
#include "core/utils/signal_or_end.h"
#include "support/await.h"

#include <QPointer>
#include <QtTest>
#include <stdexcept>

using namespace dersova;

namespace {
// test::await copies its outcome, so the move-only store is handed over as a shared pointer.
QCoro::Task<std::shared_ptr<SecureStore>> createShared()
{
    // The co_return turns the awaited move-only owner into a shared one, so the store itself
    // passes on without being copied.
    co_return co_await createPlatformSecureStore();
}
// A credential store whose every operation waits until its gate goes (a desktop keyring waiting
// behind a password prompt nobody answers), then fails.
class SilentStore : public SecureStore {
public:
    // The gate is borrowed: the test owns it and ends the waiting by destroying it.
    explicit SilentStore(QObject *gate) : m_gate(gate) {}
    QCoro::Task<std::optional<QString>> read(QString) override
    {
        // This await ends by throwing, so the nullopt below is not reached: a read from this store
        // is a failure, not "nothing stored".
        co_await waitForGate();
        co_return std::nullopt;
    }
    QCoro::Task<void> write(QString, QString) override { co_await waitForGate(); }
    QCoro::Task<void> remove(QString) override { co_await waitForGate(); }
    // Claims to be persistent, so a false answer from the chosen store later shows that another
    // store was taken.
    bool isPersistent() const override { return true; }

private:
    // The name signal is just something to attach to: the test never renames the gate, so its
    // destruction is what ends the wait. An operation started after the gate has gone finds a null
    // pointer and fails at once.
    QCoro::Task<void> waitForGate()
    {
        if (m_gate) {
            SignalOrEnd closed(m_gate.data(), &QObject::objectNameChanged);
            co_await closed;
        }
        throw std::runtime_error("no answer");
    }
    // Turns null by itself when the gate is destroyed, which keeps the check in waitForGate valid
    // for late calls.
    QPointer<QObject> m_gate;
};
} // namespace

// Each test builds its own store and a TokenStorage over it, runs the coroutines to their end with
// test::await and checks the outcome. Results are compared both through TokenStorage and directly
// in the store, so a mistake in the key names shows up too.
class TestTokenStorage : public QObject {
    Q_OBJECT

private slots:
    void tokenPresence_data();
    void tokenPresence();
    void userContextAndClear();
    void storeFailuresReachTheCaller();
    void platformStoreFallsBackToMemory();
    void storeThatDoesNotAnswerIsLeftBehind();
};

// Three states of the token entry: absent, present but empty, and filled. The empty one can be
// read back as a value, yet it does not count as having a token.
void TestTokenStorage::tokenPresence_data()
{
    QTest::addColumn<std::optional<QString>>("stored");
    QTest::addColumn<bool>("has");
    QTest::newRow("missing") << std::optional<QString>() << false;
    QTest::newRow("empty") << std::optional<QString>(QString()) << false;
    QTest::newRow("present") << std::optional<QString>(QStringLiteral("1|abc")) << true;
}

void TestTokenStorage::tokenPresence()
{
    QFETCH(std::optional<QString>, stored);
    QFETCH(bool, has);
    MemorySecureStore store;
    TokenStorage tokens(&store);
    // The "missing" row skips the save, so its key is really absent and not stored as an empty
    // text.
    if (stored)
        QVERIFY(test::await(tokens.saveToken(*stored)).ok());
    QCOMPARE(store.value(QStringLiteral("dv_auth_token")), stored);
    const auto get = test::await(tokens.getToken());
    QVERIFY(get.ok());
    // The star opens the outcome; what remains is the stored optional. A missing token is
    // therefore a successful read of nullopt, not an error.
    QCOMPARE(*get.value, stored);
    const auto hasToken = test::await(tokens.hasToken());
    QVERIFY(hasToken.ok());
    QCOMPARE(*hasToken.value, has);
}

void TestTokenStorage::userContextAndClear()
{
    MemorySecureStore store;
    TokenStorage tokens(&store);
    QVERIFY(test::await(tokens.saveToken(QStringLiteral("tok"))).ok());
    QVERIFY(test::await(tokens.saveUserContext(QStringLiteral("teacher"), 4207)).ok());
    // The store holds text, so the number 4207 is kept as "4207" and readUserId has to turn it
    // back into a qint64.
    QCOMPARE(store.value(QStringLiteral("dv_user_id")), std::optional<QString>(QStringLiteral("4207")));
    QCOMPARE(store.value(QStringLiteral("dv_user_role")), std::optional<QString>(QStringLiteral("teacher")));
    QCOMPARE(*test::await(tokens.readUserId()).value, std::optional<qint64>(4207));
    QCOMPARE(*test::await(tokens.readUserRole()).value, std::optional<QString>(QStringLiteral("teacher")));
    QVERIFY(!tokens.isPersistent());

    QVERIFY(test::await(tokens.clear()).ok());
    // List equality includes the order and the length: the token goes first, then the id and the
    // role, with no other key removed.
    QCOMPARE(store.removedKeys(), (QStringList{"dv_auth_token", "dv_user_id", "dv_user_role"}));
    QVERIFY(!store.contains("dv_auth_token") && !store.contains("dv_user_id") && !store.contains("dv_user_role"));
    QVERIFY(!*test::await(tokens.hasToken()).value);
    QCOMPARE(*test::await(tokens.readUserId()).value, std::optional<qint64>());

    // Planted straight in the store, because saveUserContext takes a number and could not write
    // this text. An id that does not parse reads as no id.
    store.setValue(QStringLiteral("dv_user_id"), QStringLiteral("abc"));
    QCOMPARE(*test::await(tokens.readUserId()).value, std::optional<qint64>());
}

void TestTokenStorage::storeFailuresReachTheCaller()
{
    MemorySecureStore store;
    store.setFailing(true);
    TokenStorage tokens(&store);
    // The handler is empty because the exception's type is all that matters here. A read and a
    // removal are both tried, so neither path may swallow the store's failure.
    QVERIFY(test::await(tokens.getToken()).errorAs<std::runtime_error>([](const std::runtime_error &) {}));
    QVERIFY(test::await(tokens.clear()).errorAs<std::runtime_error>([](const std::runtime_error &) {}));
}

void TestTokenStorage::platformStoreFallsBackToMemory()
{
    // With no session bus the platform store is unavailable: the factory answers the in-memory
    // store, which still keeps values for this run.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/dersova-test-bus");
    auto created = test::await(createShared(), 60000);
    QVERIFY(created.ok());
    // A borrowed pointer: `created` keeps the store alive and has to outlive `tokens`.
    SecureStore *store = created.value->get();
    QVERIFY(store);
    QVERIFY(!store->isPersistent());
    QVERIFY(dynamic_cast<MemorySecureStore *>(store));
    TokenStorage tokens(store);
    QVERIFY(test::await(tokens.saveToken(QStringLiteral("t"))).ok());
    QVERIFY(*test::await(tokens.hasToken()).value);

    // The keychain store itself reports the failure without the value in the text.
    KeychainSecureStore keychain;
    // Built directly, without the factory, so the failure is not hidden by the fallback to memory.
    const auto write = test::await(keychain.write(QStringLiteral("dv_auth_token"), QStringLiteral("sirr-12345")), 60000);
    // A failed QVERIFY inside the lambda leaves just the lambda, but Qt Test still records the
    // test as failed.
    QVERIFY(write.errorAs<std::runtime_error>([](const std::runtime_error &e) {
        QVERIFY(!QByteArray(e.what()).contains("sirr-12345"));
    }));
}

void TestTokenStorage::storeThatDoesNotAnswerIsLeftBehind()
{
    using namespace std::chrono_literals;
    // A store that works is taken as it is.
    auto working = std::make_shared<MemorySecureStore>();
    // Makes the memory store pass for one that keeps its values between runs.
    working->setPersistent(true);
    const auto chosen = test::await(chooseSecureStore(working, 60s));
    QVERIFY(chosen.ok());
    // Compares addresses: the very same object must come back, not a copy or a wrapper.
    QCOMPARE(chosen.value->get(), static_cast<SecureStore *>(working.get()));

    // One that never answers is left behind after the patience: memory only, said as such.
    auto gate = std::make_unique<QObject>();
    // Two limits are at work: the patience of 200 ms is what is tested, and the much larger one
    // for await only stops a hanging test.
    const auto fallback = test::await(chooseSecureStore(std::make_shared<SilentStore>(gate.get()), 200ms), 30000);
    QVERIFY(fallback.ok());
    QVERIFY(dynamic_cast<MemorySecureStore *>(fallback.value->get()));
    QVERIFY(!(*fallback.value)->isPersistent());
    gate.reset();  // the abandoned probe ends now
}

// The guiless main gives the coroutines a QCoreApplication without needing a display.
QTEST_GUILESS_MAIN(TestTokenStorage)
#include "tst_token_storage.moc"

