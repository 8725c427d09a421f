// The sign-in state holder over the real repository and a scripted server.
#include "support/quick_retries.h"
#include "data/local/memory_secure_store.h"
#include "data/local/token_storage.h"
#include "data/remote/api_client.h"
#include "data/remote/endpoints/auth_api.h"
#include "data/repositories/auth_repository_impl.h"
#include "features/auth/auth_controller.h"
#include "support/await.h"
#include "support/fake_server.h"

#include <QtTest>

using namespace dersova;
using dersova::test::FakeResponse;
using dersova::test::FakeServer;

namespace {

// A complete user as the server sends it; only the role varies. The uuid matters, since an answer
// whose user lacks it does not sign anyone in.
QJsonObject userJson(const QString &role)
{
    return QJsonObject{{"id", 3}, {"uuid", "0b8f1e2a-1111-4c2d-8e3f-222233334444"}, {"full_name", "Rauf Əliyev"},
                       {"role", role}};
}

// The values follow the order of the alternatives in AuthState, because Recorder stores the
// variant's index(). A refused sign-in is recorded as 1, 4, which reads as Loading, Error.
// Reordering one side without the other breaks the comparisons.
enum Kind { Initial, Loading, Authenticated, Unauthenticated, Error };

// The whole chain from server to repository. Each member takes the address of one declared above
// it, so the order of declaration is also the order of construction and must stay. Tests declare
// the controller after the Stack, so it is destroyed before the repository it uses.
struct Stack {
    FakeServer server;
    MemorySecureStore store;
    TokenStorage tokens{&store};
    dersova::test::QuickRetryApiClient client{server.baseUrl(), &tokens};
    AuthApi api{&client};
    AuthRepositoryImpl repo{&api, &tokens};
};

// Records the kind of every state the controller passes through.
struct Recorder {
    QList<int> kinds;
    // Records only from the moment of attaching; earlier states are missing from the list. The
    // lambda keeps a pointer to this recorder, so it must not be moved while the controller can
    // still signal.
    void attach(AuthController *c)
    {
        QObject::connect(c, &AuthController::stateChanged, c, [this, c] { kinds << int(c->state().index()); });
    }
};

} // namespace

class TestAuthController : public QObject {
    Q_OBJECT
private slots:
    void bootstrapWithoutToken();
    void bootstrapRestoresUser();
    void bootstrapOutcomes_data();
    void bootstrapOutcomes();
    void loginSuccessAndFailure();
    void unknownRoleBecomesStudent();
    void profileOpsWhenSignedOutSendNothing();
    void profileOpsReplaceUserOrPassFailure();
    void logoutAfterLoginReturnsToUnauthenticated();
    void onlyTheStoredSessionIsEndedByA401();
};

void TestAuthController::bootstrapWithoutToken()
{
    Stack s;
    AuthController c(&s.repo);
    QVERIFY(test::waitUntil([&] { return std::holds_alternative<AuthUnauthenticated>(c.state()); }));
    // Without a stored token there is nothing to ask the server, so the signed-out state is
    // reached without a request.
    QCOMPARE(s.server.requestCount(), 0);
}

void TestAuthController::bootstrapRestoresUser()
{
    Stack s;
    // Stored before the controller exists, because the constructor already starts restoring the
    // session.
    s.store.setValue("dv_auth_token", "tok");
    // The delay of 150 ms holds the answer back long enough to see the loading state and attach
    // the recorder.
    s.server.on("GET", "/auth/me", FakeResponse::json(200, QJsonObject{{"user", userJson("admin")}}).withDelay(150));
    AuthController c(&s.repo);
    QVERIFY(std::holds_alternative<AuthLoading>(c.state()));  // started at once
    Recorder rec;
    rec.attach(&c);
    QVERIFY(test::waitUntil([&] { return isAuthenticated(c.state()); }));
    // Loading is not in the list because it was entered in the constructor, before the recorder
    // was attached.
    QCOMPARE(rec.kinds, QList<int>({Authenticated}));
    QCOMPARE(c.user()->role, UserRole::admin);
    QCOMPARE(s.server.lastRequest().header("Authorization"), QByteArray("Bearer tok"));
}

// Each row ends signed out; what differs is whether the stored session survives. Only the 401 says
// that the token is no longer valid. The other failures and the unreadable 200 answers keep it for
// a later start.
void TestAuthController::bootstrapOutcomes_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QJsonObject>("body");
    QTest::addColumn<bool>("tokenKept");
    QTest::newRow("401 clears") << 401 << QJsonObject{{"message", "Unauthenticated."}} << false;
    QTest::newRow("403 keeps") << 403 << QJsonObject{} << true;
    QTest::newRow("501 keeps") << 501 << QJsonObject{} << true;
    // A 2xx answer without "user" must not leave the splash up for ever.
    QTest::newRow("2xx without user") << 200 << QJsonObject{{"ok", true}} << true;
    QTest::newRow("user without uuid") << 200 << QJsonObject{{"user", QJsonObject{{"id", 1}}}} << true;
}

void TestAuthController::bootstrapOutcomes()
{
    QFETCH(int, status);
    QFETCH(QJsonObject, body);
    QFETCH(bool, tokenKept);
    Stack s;
    s.store.setValue("dv_auth_token", "tok");
    s.store.setValue("dv_user_id", "3");
    s.store.setValue("dv_user_role", "admin");
    s.server.on("GET", "/auth/me", FakeResponse::json(status, body));
    AuthController c(&s.repo);
    QVERIFY(test::waitUntil([&] { return std::holds_alternative<AuthUnauthenticated>(c.state()); }));
    // Token and role go or stay together, so a kept token is not left without its role.
    QCOMPARE(s.store.contains("dv_auth_token"), tokenKept);
    QCOMPARE(s.store.contains("dv_user_role"), tokenKept);
}

void TestAuthController::loginSuccessAndFailure()
{
    Stack s;
    AuthController c(&s.repo);
    // The start-up has to finish first, or its own state change would land in the recorded list.
    QVERIFY(test::waitUntil([&] { return std::holds_alternative<AuthUnauthenticated>(c.state()); }));
    Recorder rec;
    rec.attach(&c);

    s.server.enqueue("POST", "/auth/login", FakeResponse::error(401, "Login və ya şifrə yanlışdır"));
    auto bad = test::await(c.login("rauf", "wrong-pass"));
    // Two layers: ok() says the call finished without an error, and the value says whether the
    // sign-in worked. A refused password is a plain false, with the failure kept in the state.
    QVERIFY(bad.ok());
    QCOMPARE(*bad.value, false);
    QCOMPARE(rec.kinds, QList<int>({Loading, Error}));
    AuthState st = c.state();
    // The pointer leads into the local copy st, so it is valid only until st is assigned again;
    // that is why it is fetched anew further down.
    const auto *err = std::get_if<AuthError>(&st);
    QVERIFY(err && err->failure);
    QCOMPARE(err->failure->className(), QStringLiteral("AuthFailure"));
    QCOMPARE(err->failure->message(), QStringLiteral("Login və ya şifrə yanlışdır"));

    rec.kinds.clear();
    s.server.enqueue("POST", "/auth/login", FakeResponse::json(200, QJsonObject{{"token", "t"}, {"user", userJson("parent")}}));
    auto good = test::await(c.login("rauf", "right-pass"));
    QVERIFY(good.ok());
    QCOMPARE(*good.value, true);
    QCOMPARE(rec.kinds, QList<int>({Loading, Authenticated}));
    QCOMPARE(c.user()->role, UserRole::parent);
    QCOMPARE(s.server.lastRequest().json().toObject().value("device_name").toString(), QStringLiteral("Windows Desktop"));

    // An unreadable answer is an error state with its text, nothing more.
    rec.kinds.clear();
    // A token without a user is not enough to sign in, even with status 200.
    s.server.enqueue("POST", "/auth/login", FakeResponse::json(200, QJsonObject{{"token", "t"}}));
    QCOMPARE(*test::await(c.login("rauf", "right-pass")).value, false);
    st = c.state();
    err = std::get_if<AuthError>(&st);
    QVERIFY(err && err->failure);
    QCOMPARE(err->failure->className(), QStringLiteral("UnknownFailure"));
}

void TestAuthController::unknownRoleBecomesStudent()
{
    Stack s;
    AuthController c(&s.repo);
    QVERIFY(test::waitUntil([&] { return std::holds_alternative<AuthUnauthenticated>(c.state()); }));
    s.server.on("POST", "/auth/login", FakeResponse::json(200, QJsonObject{{"token", "t"}, {"user", userJson("manager")}}));
    QVERIFY(*test::await(c.login("rauf", "secret1")).value);
    QCOMPARE(c.user()->role, UserRole::student);
    // The role is stored as it was understood, "student", and not as the server's "manager".
    QCOMPARE(s.store.value("dv_user_role"), std::optional<QString>(QStringLiteral("student")));
}

// All three operations answer false while signed out and leave the state alone. The check comes
// before any request, which the count of 0 shows.
void TestAuthController::profileOpsWhenSignedOutSendNothing()
{
    Stack s;
    AuthController c(&s.repo);
    QVERIFY(test::waitUntil([&] { return std::holds_alternative<AuthUnauthenticated>(c.state()); }));
    QCOMPARE(*test::await(c.updateProfile(std::nullopt, "Ad", std::nullopt)).value, false);
    QCOMPARE(*test::await(c.uploadAvatar("/nonexistent.png")).value, false);
    QCOMPARE(*test::await(c.deleteAvatar()).value, false);
    QCOMPARE(s.server.requestCount(), 0);
    QVERIFY(std::holds_alternative<AuthUnauthenticated>(c.state()));
}

void TestAuthController::profileOpsReplaceUserOrPassFailure()
{
    Stack s;
    s.store.setValue("dv_auth_token", "tok");
    s.server.on("GET", "/auth/me", FakeResponse::json(200, QJsonObject{{"user", userJson("teacher")}}));
    AuthController c(&s.repo);
    QVERIFY(test::waitUntil([&] { return isAuthenticated(c.state()); }));

    QJsonObject changed = userJson("teacher");
    changed["full_name"] = "Rauf Əliyev-Həsənli";
    s.server.on("PUT", "/auth/me", FakeResponse::json(200, QJsonObject{{"user", changed}}));
    auto ok = test::await(c.updateProfile(std::nullopt, "Rauf Əliyev-Həsənli", std::nullopt));
    QVERIFY(ok.ok());
    QVERIFY(*ok.value);
    QCOMPARE(c.user()->fullName, QStringLiteral("Rauf Əliyev-Həsənli"));

    s.server.on("DELETE", "/auth/me/avatar", FakeResponse::error(422, "Şəkil yoxdur"));
    // Unlike a refused sign-in, a refused profile change reaches the caller as an error carrying
    // the server's text. The signed-in user keeps the name from the earlier successful change.
    auto bad = test::await(c.deleteAvatar());
    QString msg;
    QVERIFY(bad.errorAs<ValidationFailure>([&](const ValidationFailure &e) { msg = e.message(); }));
    QCOMPARE(msg, QStringLiteral("Şəkil yoxdur"));
    QCOMPARE(c.user()->fullName, QStringLiteral("Rauf Əliyev-Həsənli"));
}

void TestAuthController::logoutAfterLoginReturnsToUnauthenticated()
{
    Stack s;
    AuthController c(&s.repo);
    QVERIFY(test::waitUntil([&] { return std::holds_alternative<AuthUnauthenticated>(c.state()); }));
    s.server.on("POST", "/auth/login", FakeResponse::json(200, QJsonObject{{"token", "t"}, {"user", userJson("admin")}}));
    // The server refuses the sign-out itself, yet the call succeeds and the three stored keys are
    // gone: signing out here does not depend on the server's consent.
    s.server.on("POST", "/auth/logout", FakeResponse::error(401, "Unauthenticated."));
    QVERIFY(*test::await(c.login("rauf", "secret1")).value);
    QVERIFY(test::await(c.logout()).ok());
    QVERIFY(std::holds_alternative<AuthUnauthenticated>(c.state()));
    QVERIFY(!s.store.contains("dv_auth_token"));
    QVERIFY(!s.store.contains("dv_user_id"));
    QVERIFY(!s.store.contains("dv_user_role"));
    // The same controller signs in again.
    QVERIFY(*test::await(c.login("rauf", "secret1")).value);
}

void TestAuthController::onlyTheStoredSessionIsEndedByA401()
{
    Stack s;
    // This controller also gets the token storage, so that it can compare a rejected token with
    // the stored one.
    AuthController c(&s.repo, &s.tokens);
    // The connection is made here by hand, as the controller does not listen to the client by
    // itself in this setup. With the controller as context, it ends when the controller is
    // destroyed.
    QObject::connect(&s.client, &HttpClient::sessionRejected, &c, [&c](const QString &token) { c.sessionRejected(token); });
    QVERIFY(test::waitUntil([&] { return std::holds_alternative<AuthUnauthenticated>(c.state()); }));
    s.server.on("POST", "/auth/login", FakeResponse::json(200, QJsonObject{{"token", "tok-2"}, {"user", userJson("admin")}}));
    QVERIFY(*test::await(c.login("rauf@demo.az", "secret1")).value);
    QVERIFY(c.loginHint().isEmpty());

    // A late 401 to a request of an earlier session changes nothing.
    QVERIFY(test::await(c.sessionRejected(QStringLiteral("tok-1"))).ok());
    QVERIFY(isAuthenticated(c.state()));
    QCOMPARE(s.store.value("dv_auth_token"), std::optional<QString>(QStringLiteral("tok-2")));

    // A 401 to a request that carried the session ends it: the reason, the login kept, nothing stored.
    Recorder rec;
    rec.attach(&c);
    s.server.on("GET", "/groups", FakeResponse::error(401, "Unauthenticated."));
    // The 401 arrives as an ordinary answer and not as an error of the call, so ok() holds. Ending
    // the session is a separate step, hence the wait for the state below.
    QVERIFY(test::await(s.client.get(QStringLiteral("/groups"))).ok());
    QVERIFY(test::waitUntil([&] { return std::holds_alternative<AuthError>(c.state()); }));
    // One change straight to Error, with no Loading in between.
    QCOMPARE(rec.kinds, QList<int>({Error}));
    const AuthState st = c.state();
    QCOMPARE(std::get<AuthError>(st).failure->message(), QString::fromUtf8(AuthController::kSessionRejectedText));
    QCOMPARE(c.loginHint(), QStringLiteral("rauf@demo.az"));
    QVERIFY(!s.store.contains("dv_auth_token"));
    QVERIFY(!s.store.contains("dv_user_id"));

    // Without a session a 401 (the sign-in's own refusal) is not reported at all.
    QSignalSpy reported(&s.client, &HttpClient::sessionRejected);
    s.server.on("POST", "/auth/login", FakeResponse::error(401, "Şifrə yanlışdır"));
    QVERIFY(!*test::await(c.login("rauf@demo.az", "wrong12")).value);
    QCOMPARE(reported.size(), 0);
    // The login kept for the next sign-in is dropped by that attempt, even though it was refused.
    QVERIFY(c.loginHint().isEmpty());
}

QTEST_MAIN(TestAuthController)
#include "tst_auth_controller.moc"
