// The sign-in repository against a scripted server on 127.0.0.1.
#include "support/quick_retries.h"
#include "core/errors/failures.h"
#include "data/local/memory_secure_store.h"
#include "data/local/token_storage.h"
#include "data/remote/api_client.h"
#include "data/remote/dto/user_dto.h"
#include "data/remote/endpoints/auth_api.h"
#include "data/remote/endpoints/branding_api.h"
#include "data/repositories/auth_repository_impl.h"
#include "support/await.h"
#include "support/fake_server.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

// Lets FakeResponse be a QTest column type, as in loginErrorMapping_data; it must come before the
// first addColumn or QFETCH that names it.
Q_DECLARE_METATYPE(dersova::test::FakeResponse)

using namespace dersova;
using dersova::test::FakeResponse;
using dersova::test::FakeServer;

namespace {

// The tests read and write the store directly under these three keys, so they must equal the keys
// the repository's storage uses. If one changed on one side alone, nothingStored() would hold
// without proving anything.
const QString kToken = QStringLiteral("dv_auth_token");
const QString kUserId = QStringLiteral("dv_user_id");
const QString kRole = QStringLiteral("dv_user_role");

// A complete, valid user that tests cut down or change for their own case. It has no "phone",
// which userDtoReadsFieldsAndDefaults relies on when it expects an empty one.
QJsonObject userJson(const QString &role = QStringLiteral("admin"))
{
    return QJsonObject{
        {"id", 7},
        {"uuid", "5d0c3f6e-8f7c-4f4e-9a51-3c7b0d1b2a10"},
        {"email", "a@b.az"},
        {"full_name", "Aysel Məmmədova"},
        {"role", role},
        {"is_active", true},
        {"last_login_at", "2026-03-01T10:15:00Z"},
    };
}

// One repository over its own server, store and client.
struct Fixture {
    // Declared first because the constructor reads the server's address while building the client;
    // the store and the token storage also have to stand above the client and repository that
    // receive their addresses.
    FakeServer server;
    MemorySecureStore store;
    TokenStorage tokens{&store};
    dersova::test::QuickRetryApiClient client;
    AuthApi api{&client};
    AuthRepositoryImpl repo{&api, &tokens};

    // A given base sends the client elsewhere, as with deadBaseUrl(). The server is still started,
    // but then receives none of the client's calls.
    explicit Fixture(std::optional<QUrl> base = std::nullopt) : client(base.value_or(server.baseUrl()), &tokens) {}
    // All three keys must be gone: a leftover id or role makes it false even when the token has
    // been removed.
    bool nothingStored() const
    {
        return !store.contains(kToken) && !store.contains(kUserId) && !store.contains(kRole);
    }
    // Writes the session straight into the store instead of calling login, so no extra request
    // shows up in the server's record and the route under test is the first one called.
    void signIn()
    {
        store.setValue(kToken, QStringLiteral("tok-1"));
        store.setValue(kUserId, QStringLiteral("7"));
        store.setValue(kRole, QStringLiteral("admin"));
    }
};

// Points at a port where nothing listens, so the connection fails before any HTTP status exists.
QUrl deadBaseUrl()
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/api/v1").arg(FakeServer::closedPort()));
}

} // namespace

// QTest runs the slots in declaration order and calls a slot ending in _data first, to fill the
// table for its namesake. Tests that talk to a server build a Fixture of their own, so no session
// or route passes from one to the next.
class TestAuthRepository : public QObject {
    Q_OBJECT
private slots:
    void userDtoReadsFieldsAndDefaults();
    void userDtoRoleFallback_data();
    void userDtoRoleFallback();

    void loginSendsBodyAndStoresSession();
    void loginUserWithoutIdStoresOnlyToken();
    void loginBadAnswerStoresNothing_data();
    void loginBadAnswerStoresNothing();
    void loginErrorMapping_data();
    void loginErrorMapping();
    void loginServerDown();
    void validationErrorsAreKept();

    void logoutClearsAll_data();
    void logoutClearsAll();
    void logoutServerDownClearsAll();

    void currentUserWithoutTokenSendsNothing();
    void currentUserReadsUser();
    void currentUser401ClearsSession();
    void currentUserOtherErrorsKeepToken_data();
    void currentUserOtherErrorsKeepToken();

    void profileCalls();
    void brandingFetch_data();
    void brandingFetch();
    void brandingServerDownAndLogoUrl();
};

void TestAuthRepository::userDtoReadsFieldsAndDefaults()
{
    const User u = UserDto::fromJson(userJson());
    QCOMPARE(u.id, std::optional<qint64>(7));
    QCOMPARE(u.fullName, QStringLiteral("Aysel Məmmədova"));
    QCOMPARE(u.role, UserRole::admin);
    QVERIFY(u.lastLoginAt.has_value());
    // Both sides are compared in UTC, so the result does not depend on the time zone of the
    // machine.
    QCOMPARE(u.lastLoginAt->toUTC(), QDateTime(QDate(2026, 3, 1), QTime(10, 15), Qt::UTC));
    QVERIFY(!u.phone.has_value());

    // An unreadable date and a number in place of a date both become "no value" and do not reject
    // the user. A missing "is_active" reads as active, and a missing name as empty text.
    const User bare = UserDto::fromJson(QJsonObject{{"uuid", "u-1"}, {"last_login_at", "not a date"},
                                                    {"created_at", 12345}});
    QVERIFY(!bare.id.has_value());
    QCOMPARE(bare.fullName, QString());
    QVERIFY(bare.isActive);
    QVERIFY(!bare.lastLoginAt.has_value());
    QVERIFY(!bare.createdAt.has_value());
    // An id out of every integer's range is no id (and no undefined conversion).
    QVERIFY(!UserDto::fromJson(QJsonObject{{"uuid", "u-1"}, {"id", 1e300}}).id.has_value());

    // The uuid is the one field whose absence throws here; the bare user above shows that id, name
    // and role may be missing. Through the repository the same case surfaces as an UnknownFailure,
    // see loginBadAnswerStoresNothing.
    QVERIFY_THROWS_EXCEPTION(UserDtoError, UserDto::fromJson(QJsonObject{{"id", 1}}));
}

// The role travels as a QJsonValue so that a row can hold a number or Undefined as well as text.
// The enum is compared as int, which QTest can store and print without further declarations.
void TestAuthRepository::userDtoRoleFallback_data()
{
    QTest::addColumn<QJsonValue>("role");
    QTest::addColumn<int>("expected");
    QTest::newRow("teacher") << QJsonValue("teacher") << int(UserRole::teacher);
    QTest::newRow("parent") << QJsonValue("parent") << int(UserRole::parent);
    // Unknown text, a missing key and a value that is not text all end as student, so a role that
    // cannot be read does not turn into admin or teacher.
    QTest::newRow("manager") << QJsonValue("manager") << int(UserRole::student);
    QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << int(UserRole::student);
    QTest::newRow("number") << QJsonValue(3) << int(UserRole::student);
}

void TestAuthRepository::userDtoRoleFallback()
{
    QFETCH(QJsonValue, role);
    QFETCH(int, expected);
    QJsonObject o{{"uuid", "u"}};
    // Undefined stands for "no such key", so the role is inserted only when the row has one.
    if (!role.isUndefined())
        o.insert("role", role);
    QCOMPARE(int(UserDto::fromJson(o).role), expected);
}

void TestAuthRepository::loginSendsBodyAndStoresSession()
{
    Fixture f;
    f.server.on("POST", "/auth/login", FakeResponse::json(200, QJsonObject{{"token", "tok-9"}, {"user", userJson("teacher")}}));
    // The order is device name, login, password. The password has spaces at both ends on purpose:
    // it must reach the server unchanged, and trimming it would fail the check on the body below.
    auto r = test::await(f.repo.login(QStringLiteral("Windows Desktop"), QStringLiteral("aysel"), QStringLiteral(" pw x ")));
    QVERIFY(r.ok());
    QCOMPARE(r.value->role, UserRole::teacher);

    const auto reqs = f.server.requests("POST", "/auth/login");
    // Proves that one login sends one request, and also guards first() against an empty list.
    QCOMPARE(reqs.size(), 1);
    const QJsonObject body = reqs.first().json().toObject();
    QCOMPARE(body.value("login").toString(), QStringLiteral("aysel"));
    QCOMPARE(body.value("password").toString(), QStringLiteral(" pw x "));
    QCOMPARE(body.value("device_name").toString(), QStringLiteral("Windows Desktop"));

    // The token comes from the answer's top level, the other two from its user: the number 7 is
    // stored as the text "7", and the role is the server's "teacher".
    QCOMPARE(f.store.value(kToken), std::optional<QString>(QStringLiteral("tok-9")));
    QCOMPARE(f.store.value(kUserId), std::optional<QString>(QStringLiteral("7")));
    QCOMPARE(f.store.value(kRole), std::optional<QString>(QStringLiteral("teacher")));
}

// The user is still valid because it keeps its uuid, so the login succeeds. The id and role are
// stored as a pair: without an id the role is left out too, although the answer carries "admin".
void TestAuthRepository::loginUserWithoutIdStoresOnlyToken()
{
    Fixture f;
    QJsonObject user = userJson();
    user.remove("id");
    f.server.on("POST", "/auth/login", FakeResponse::json(200, QJsonObject{{"token", "tok"}, {"user", user}}));
    QVERIFY(test::await(f.repo.login("Windows Desktop", "aysel", "secret1")).ok());
    QVERIFY(f.store.contains(kToken));
    QVERIFY(!f.store.contains(kUserId));
    QVERIFY(!f.store.contains(kRole));
}

// All rows are sent with status 200, so the refusal has to come from reading the body. In "user
// without uuid" the token itself is good; storing it before the user has been read would leave
// half a session behind.
void TestAuthRepository::loginBadAnswerStoresNothing_data()
{
    QTest::addColumn<QJsonValue>("body");
    QJsonObject noUuid = userJson();
    noUuid.remove("uuid");
    QTest::newRow("no token") << QJsonValue(QJsonObject{{"user", userJson()}});
    QTest::newRow("no user") << QJsonValue(QJsonObject{{"token", "tok"}});
    QTest::newRow("user without uuid") << QJsonValue(QJsonObject{{"token", "tok"}, {"user", noUuid}});
    QTest::newRow("not an object") << QJsonValue(QJsonArray{1, 2});
}

void TestAuthRepository::loginBadAnswerStoresNothing()
{
    QFETCH(QJsonValue, body);
    Fixture f;
    f.server.on("POST", "/auth/login", FakeResponse::json(200, body));
    auto r = test::await(f.repo.login("Windows Desktop", "aysel", "secret1"));
    // Tells a call that ended in a failure from one that did not end within the wait.
    QVERIFY(r.finished);
    QString message;
    // The message is copied out of the callback so that it can be checked after errorAs returns;
    // the exact wording is left open, it just may not be empty.
    QVERIFY(r.errorAs<UnknownFailure>([&](const UnknownFailure &e) { message = e.message(); }));
    QVERIFY(!message.isEmpty());
    QVERIFY(f.nothingStored());
}

// "default" rows have an empty body and expect the built-in text; "body" rows expect the server's
// own message in its place. 404 and 429 have no class of their own at login and become
// UnknownFailure. For 5xx the body is ignored and the status is put into the text, so 501 with
// "boom" gives "Server xətası: 501".
void TestAuthRepository::loginErrorMapping_data()
{
    QTest::addColumn<FakeResponse>("answer");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("message");
    QTest::newRow("401 default") << FakeResponse::empty(401) << "AuthFailure" << "Giriş məlumatları yanlışdır.";
    QTest::newRow("401 body") << FakeResponse::error(401, "Login və ya şifrə səhvdir") << "AuthFailure"
                              << "Login və ya şifrə səhvdir";
    QTest::newRow("403 default") << FakeResponse::empty(403) << "ForbiddenFailure" << "İcazə yoxdur.";
    QTest::newRow("403 body") << FakeResponse::error(403, "Hesab bloklanıb") << "ForbiddenFailure" << "Hesab bloklanıb";
    QTest::newRow("422 default") << FakeResponse::empty(422) << "ValidationFailure"
                                 << "Daxil edilən məlumatlar yanlışdır.";
    QTest::newRow("404 unknown") << FakeResponse::empty(404) << "UnknownFailure" << "Naməlum xəta baş verdi.";
    QTest::newRow("429 body") << FakeResponse::error(429, "Çox cəhd") << "UnknownFailure" << "Çox cəhd";
    QTest::newRow("501 ignores body") << FakeResponse::error(501, "boom") << "ServerFailure" << "Server xətası: 501";
    QTest::newRow("500 after retries") << FakeResponse::error(500, "boom") << "ServerFailure" << "Server xətası: 500";
}

void TestAuthRepository::loginErrorMapping()
{
    QFETCH(FakeResponse, answer);
    QFETCH(QString, className);
    QFETCH(QString, message);
    Fixture f;
    f.server.on("POST", "/auth/login", answer);
    auto r = test::await(f.repo.login("Windows Desktop", "aysel", "secret1"));
    QVERIFY(r.finished);
    QString gotClass, gotMessage;
    // Asks for the base class, so whichever failure arrives is caught and a wrong subclass shows
    // up by name in the comparison below, not as a plain false.
    QVERIFY(r.errorAs<Failure>([&](const Failure &e) {
        gotClass = e.className();
        gotMessage = e.message();
    }));
    QCOMPARE(gotClass, className);
    QCOMPARE(gotMessage, message);
    // A refused login must not leave any part of a session behind, whatever the status was.
    QVERIFY(f.nothingStored());
}

// With no answer there is neither a status nor a body, so both the class and the text come from
// the client side.
void TestAuthRepository::loginServerDown()
{
    Fixture f(deadBaseUrl());
    auto r = test::await(f.repo.login("Windows Desktop", "aysel", "secret1"));
    QString cls, msg;
    QVERIFY(r.errorAs<Failure>([&](const Failure &e) { cls = e.className(); msg = e.message(); }));
    QCOMPARE(cls, QStringLiteral("NetworkFailure"));
    QCOMPARE(msg, QStringLiteral("Server ilə əlaqə qurula bilmir. İnternet bağlantınızı yoxlayın."));
}

// Beside its message, a ValidationFailure carries the messages per field. Two texts for "login"
// show that the whole list is kept, in the server's order, and not just its first entry.
void TestAuthRepository::validationErrorsAreKept()
{
    Fixture f;
    f.server.on("POST", "/auth/login",
                FakeResponse::error(422, "x", QJsonObject{{"login", QJsonArray{"a", "b"}}}));
    auto r = test::await(f.repo.login("Windows Desktop", "aysel", "secret1"));
    FieldErrors errors;
    QString msg;
    QVERIFY(r.errorAs<ValidationFailure>([&](const ValidationFailure &e) { errors = e.errors(); msg = e.message(); }));
    QCOMPARE(msg, QStringLiteral("x"));
    QCOMPARE(errors.value("login"), QStringList({"a", "b"}));
}

// Signing out locally does not depend on the server's verdict: a rejected token (401) and a server
// error (500) must clear the store just as a 204 does.
void TestAuthRepository::logoutClearsAll_data()
{
    QTest::addColumn<FakeResponse>("answer");
    QTest::newRow("204") << FakeResponse::empty(204);
    QTest::newRow("401") << FakeResponse::error(401, "Unauthenticated.");
    QTest::newRow("500") << FakeResponse::empty(500);
}

void TestAuthRepository::logoutClearsAll()
{
    QFETCH(FakeResponse, answer);
    Fixture f;
    f.signIn();
    f.server.on("POST", "/auth/logout", answer);
    auto r = test::await(f.repo.logout());
    QVERIFY(r.ok());
    QVERIFY(f.nothingStored());
    // At least one and not exactly one, since the client may repeat the request after the 500.
    QVERIFY(f.server.requests("POST", "/auth/logout").size() >= 1);
    // Fixes the order inside logout: the request has to be sent while the token is still stored.
    // Clearing first would empty the store as well, but the call would go out without "Bearer
    // tok-1".
    QCOMPARE(f.server.requests("POST", "/auth/logout").first().header("Authorization"), QByteArray("Bearer tok-1"));
}

// The same promise as logoutClearsAll when no answer comes at all: the result is still ok and the
// store is empty.
void TestAuthRepository::logoutServerDownClearsAll()
{
    Fixture f(deadBaseUrl());
    f.signIn();
    QVERIFY(test::await(f.repo.logout()).ok());
    QVERIFY(f.nothingStored());
}

void TestAuthRepository::currentUserWithoutTokenSendsNothing()
{
    Fixture f;
    f.store.setValue(kToken, QString());  // an empty token counts as none
    auto r = test::await(f.repo.currentUser());
    QVERIFY(r.ok());
    // The result has two layers: ok() says the call went through, and the optional inside says
    // whether there is a user. Being signed out is thus an ok result with an empty optional, not a
    // failure.
    QVERIFY(!r.value->has_value());
    QCOMPARE(f.server.requestCount(), 0);
}

void TestAuthRepository::currentUserReadsUser()
{
    Fixture f;
    f.signIn();
    // The stored role differs from the "teacher" in the answer, so the last check can tell a kept
    // value from one that was overwritten.
    f.store.setValue(kRole, QStringLiteral("admin"));
    f.server.on("GET", "/auth/me", FakeResponse::json(200, QJsonObject{{"user", userJson("teacher")}}));
    auto r = test::await(f.repo.currentUser());
    QVERIFY(r.ok());
    QVERIFY(r.value->has_value());
    QCOMPARE((*r.value)->role, UserRole::teacher);
    // The stored context is not rewritten by a restore.
    QCOMPARE(f.store.value(kRole), std::optional<QString>(QStringLiteral("admin")));
}

// A 401 means the token is no longer accepted, so all three keys go. The caller gets "no user"
// rather than an error, exactly as when no token was stored.
void TestAuthRepository::currentUser401ClearsSession()
{
    Fixture f;
    f.signIn();
    f.server.on("GET", "/auth/me", FakeResponse::error(401, "Unauthenticated."));
    auto r = test::await(f.repo.currentUser());
    QVERIFY(r.ok());
    QVERIFY(!r.value->has_value());
    QVERIFY(f.nothingStored());
}

void TestAuthRepository::currentUserOtherErrorsKeepToken_data()
{
    QTest::addColumn<bool>("serverDown");
    QTest::addColumn<FakeResponse>("answer");
    QTest::newRow("403") << false << FakeResponse::error(403, "no");
    QTest::newRow("501") << false << FakeResponse::empty(501);
    // The answer is a filler for the column: with the server down the client uses the dead address
    // and this 200 is not delivered.
    QTest::newRow("server down") << true << FakeResponse::empty(200);
}

// The caller sees the same as after a 401, an ok result without a user; the difference is in the
// store. A 403, a 501 or a lost connection does not prove the token bad, so it stays and a later
// currentUser() can use it again.
void TestAuthRepository::currentUserOtherErrorsKeepToken()
{
    QFETCH(bool, serverDown);
    QFETCH(FakeResponse, answer);
    Fixture f(serverDown ? std::optional<QUrl>(deadBaseUrl()) : std::nullopt);
    f.signIn();
    f.server.on("GET", "/auth/me", answer);
    auto r = test::await(f.repo.currentUser());
    QVERIFY(r.ok());
    QVERIFY(!r.value->has_value());
    QCOMPARE(f.store.value(kToken), std::optional<QString>(QStringLiteral("tok-1")));
    QVERIFY(f.store.contains(kUserId));
}

// Walks through the profile calls on one signed-in fixture. The three routes that change the
// profile answer with the updated user, and the password route with a 422.
void TestAuthRepository::profileCalls()
{
    Fixture f;
    f.signIn();
    QJsonObject updated = userJson();
    updated["full_name"] = "Yeni Ad";
    f.server.on("PUT", "/auth/me", FakeResponse::json(200, QJsonObject{{"user", updated}}));
    f.server.on("POST", "/auth/me/avatar", FakeResponse::json(200, QJsonObject{{"user", updated}}));
    f.server.on("DELETE", "/auth/me/avatar", FakeResponse::json(200, QJsonObject{{"user", updated}}));
    f.server.on("POST", "/auth/change-password", FakeResponse::error(422, "Cari şifrə yanlışdır"));

    // The first argument is the email. Passing nullopt must leave the key out of the body
    // altogether, so that a field which was not edited is not sent as null or empty.
    auto up = test::await(f.repo.updateProfile(std::nullopt, QStringLiteral("Yeni Ad"), QStringLiteral("+994501112233")));
    QVERIFY(up.ok());
    QCOMPARE(up.value->fullName, QStringLiteral("Yeni Ad"));
    const QJsonObject sent = f.server.requests("PUT", "/auth/me").first().json().toObject();
    QCOMPARE(sent.value("full_name").toString(), QStringLiteral("Yeni Ad"));
    QVERIFY(!sent.contains("email"));
    QCOMPARE(sent.value("phone").toString(), QStringLiteral("+994501112233"));

    QTemporaryDir dir;
    const QString path = dir.filePath("me.png");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("PNGDATA");
    // The file is closed before the upload so that its bytes are written out by the time the
    // repository opens it by path.
    file.close();
    QVERIFY(test::await(f.repo.uploadAvatar(path)).ok());
    const auto upload = f.server.requests("POST", "/auth/me/avatar").first();
    // The part is checked before it is dereferenced below. The file name must be just "me.png",
    // without the temporary directory it was read from.
    QVERIFY(upload.part("avatar"));
    QCOMPARE(upload.part("avatar")->data, QByteArray("PNGDATA"));
    QCOMPARE(upload.part("avatar")->fileName, QStringLiteral("me.png"));

    QVERIFY(test::await(f.repo.deleteAvatar()).ok());

    auto cp = test::await(f.repo.changePassword("old-pass", "new-pass1"));
    QString msg;
    // At login a 401 means wrong credentials, but here the wrong current password arrives as a 422
    // and so as a ValidationFailure with the server's text.
    QVERIFY(cp.errorAs<ValidationFailure>([&](const ValidationFailure &e) { msg = e.message(); }));
    QCOMPARE(msg, QStringLiteral("Cari şifrə yanlışdır"));
    const QJsonObject pw = f.server.requests("POST", "/auth/change-password").first().json().toObject();
    QCOMPARE(pw.value("current_password").toString(), QStringLiteral("old-pass"));
    QCOMPARE(pw.value("new_password").toString(), QStringLiteral("new-pass1"));
    // The caller passes the new password once; the confirmation field is filled with the same
    // value on the way out.
    QCOMPARE(pw.value("new_password_confirmation").toString(), QStringLiteral("new-pass1"));

    // A 2xx profile answer without "user" is an UnknownFailure, not a crash.
    f.server.on("DELETE", "/auth/me/avatar", FakeResponse::json(200, QJsonObject{}));
    // The DELETE route was answered with a user earlier in this test, so the registration just
    // above has to take its place. The callback is empty because only the type of the failure
    // counts.
    QVERIFY(test::await(f.repo.deleteAvatar()).errorAs<UnknownFailure>([](const UnknownFailure &) {}));
}

// Branding has no failing outcome: each row expects either the server's values or the defaults,
// "Dersova" with no phones and no logo. The defaults are checked field by field, so a mix of both
// would show.
void TestAuthRepository::brandingFetch_data()
{
    QTest::addColumn<FakeResponse>("answer");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("phones");
    QTest::addColumn<bool>("hasLogo");
    QTest::newRow("full") << FakeResponse::json(200, QJsonObject{{"data", QJsonObject{
                                 {"center_name", "Zirvə Akademiyası"}, {"phones", QJsonArray{"+994 12 000 00 00"}},
                                 {"email", "info@zirve.az"}, {"has_logo", true}}}})
                          << "Zirvə Akademiyası" << QStringList{"+994 12 000 00 00"} << true;
    QTest::newRow("empty data") << FakeResponse::json(200, QJsonObject{{"data", QJsonObject{}}}) << "Dersova"
                                << QStringList{} << false;
    // One field of the wrong type rejects the whole answer: "X" is a valid name here, yet the
    // expected name is the default.
    QTest::newRow("wrong types") << FakeResponse::json(200, QJsonObject{{"data", QJsonObject{
                                        {"center_name", "X"}, {"phones", "not a list"}}}})
                                 << "Dersova" << QStringList{} << false;
    // The name is looked for under "data"; at the top level it is ignored.
    QTest::newRow("no data") << FakeResponse::json(200, QJsonObject{{"center_name", "X"}}) << "Dersova"
                             << QStringList{} << false;
    QTest::newRow("404 error body") << FakeResponse::error(404, "Not found") << "Dersova" << QStringList{} << false;
    QTest::newRow("501") << FakeResponse::empty(501) << "Dersova" << QStringList{} << false;
}

void TestAuthRepository::brandingFetch()
{
    QFETCH(FakeResponse, answer);
    QFETCH(QString, name);
    QFETCH(QStringList, phones);
    QFETCH(bool, hasLogo);
    Fixture f;
    f.server.on("GET", "/branding", answer);
    // Runs on the fixture's client without signIn(), so branding is fetched with no token in the
    // store.
    BrandingApi branding(&f.client);
    auto r = test::await(branding.fetch());
    // Holds for the 404 and 501 rows too, because fetch() turns them into defaults.
    QVERIFY(r.ok());
    QCOMPARE(r.value->centerName, name);
    QCOMPARE(r.value->phones, phones);
    QCOMPARE(r.value->hasLogo, hasLogo);
}

void TestAuthRepository::brandingServerDownAndLogoUrl()
{
    Fixture f(deadBaseUrl());
    BrandingApi branding(&f.client);
    auto r = test::await(branding.fetch());
    QVERIFY(r.ok());
    QCOMPARE(*r.value, BrandingInfo::defaults());
    // The given number ends up as the "t" parameter after the client's base address, so 42 gives
    // an address ending in "/branding/logo?t=42". It is built as text, which is why the dead
    // server does not matter.
    QCOMPARE(branding.logoUrl(42), f.client.baseUrl().toString() + QStringLiteral("/branding/logo?t=42"));
    // Without an argument "t" is the current time in milliseconds. The clock is read before the
    // call, so the value must be equal or later; if no number followed "?t=", toLongLong() would
    // give 0 and the check would fail.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const QString url = branding.logoUrl();
    const qint64 t = url.section(QStringLiteral("?t="), 1).toLongLong();
    QVERIFY(t >= before);
}

// Runs the slots under a QCoreApplication, which provides the event loop for network calls without
// needing a display.
QTEST_GUILESS_MAIN(TestAuthRepository)
#include "tst_auth_repository.moc"
