// The whole sign-in path through the router: splash while the request runs, back to the
// sign-in page with the error on a refusal, the dashboard on success, and back on sign-out.
#include "support/quick_retries.h"
#include "shell/router.h"
#include "data/local/memory_secure_store.h"
#include "data/local/token_storage.h"
#include "data/remote/api_client.h"
#include "data/remote/endpoints/auth_api.h"
#include "data/remote/endpoints/branding_api.h"
#include "data/repositories/auth_repository_impl.h"
#include "features/auth/auth_controller.h"
#include "features/auth/login_screen.h"
#include "support/app_harness.h"
#include "support/await.h"
#include "support/fake_server.h"
#include "ui/widgets/form_field.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace dersova;
using dersova::test::FakeResponse;
using dersova::test::FakeServer;

namespace {

// The user record placed under "user" in the answers of both /auth/login and /auth/me, so a fresh
// sign-in and a restored session see the same person.
QJsonObject user()
{
    return QJsonObject{{"id", 5}, {"uuid", "7e57a1b2-c3d4-4e5f-8a9b-0c1d2e3f4a5b"}, {"full_name", "Admin"}, {"role", "admin"}};
}

// The sign-in parts wired by hand, each holding a pointer to ones above it: store, tokens, client,
// APIs, repository, controller, router. C++ builds members in this order and destroys them in
// reverse, so the router and its pages go before the controller they use. Moving a member above
// something it points to would break both ends of that.
struct App {
    FakeServer server;
    MemorySecureStore store;
    TokenStorage tokens{&store};
    dersova::test::QuickRetryApiClient client{server.baseUrl(), &tokens};
    AuthApi api{&client};
    BrandingApi branding{&client};
    AuthRepositoryImpl repo{&api, &tokens};
    std::unique_ptr<AuthController> controller;
    std::unique_ptr<Router> router;

    // Kept apart from construction so that a test can first put a token in the store or an answer
    // on the server. The dashboard is a plain label, so these tests depend on the route and not on
    // what a real dashboard loads.
    void start()
    {
        controller = std::make_unique<AuthController>(&repo);
        router = std::make_unique<Router>(
            controller.get(), [this] { return new LoginScreen(controller.get(), &branding, true); },
            [] {
                auto *page = new QLabel(QStringLiteral("dashboard"));
                page->setObjectName(QStringLiteral("dashboardStandIn"));
                return page;
            });
        router->resize(1280, 800);
        router->show();
    }
    bool at(const char *route) const { return router->currentLocation() == QLatin1String(route); }
    // Null while any other page is current, the splash included. Callers first make sure the route
    // is loginRoute, and they ask again after each route change instead of keeping the pointer.
    LoginScreen *loginScreen() const { return qobject_cast<LoginScreen *>(router->currentPage()); }
    // Presses the real button with a mouse event, so the screen's own click handling is tested
    // too. The sign-in page must be current, since its pointer is used unchecked.
    void submit(const QString &login, const QString &password)
    {
        auto *screen = loginScreen();
        screen->findChild<FormField *>("loginField")->setText(login);
        screen->findChild<FormField *>("passwordField")->setText(password);
        QTest::mouseClick(screen->findChild<QPushButton *>("loginButton"), Qt::LeftButton);
    }
};

} // namespace

class TestSignInFlow : public QObject {
    Q_OBJECT
private slots:
    void refusalThenSuccessThenSignOut();
    void storedValidTokenGoesStraightToDashboard();
    void keyboardAloneSignsIn();
    void focusedButtonSignsInByKey_data();
    void focusedButtonSignsInByKey();
    void rejectedSessionGoesBackToSignInWithTheLoginKept();
};

void TestSignInFlow::refusalThenSuccessThenSignOut()
{
    App app;
    app.start();
    QVERIFY(test::waitUntil([&] { return app.at(loginRoute); }));

    // The 300 ms delay keeps the request open long enough for the splash to be seen. Without it
    // the refusal could arrive before the route is looked at.
    app.server.enqueue("POST", "/auth/login", FakeResponse::error(401, "Şifrə yanlışdır").withDelay(300));
    app.submit("  admin ", "wrong-pass");
    // Checked without waiting: the click itself must move the route to the splash, before the
    // event loop gets to the answer.
    QVERIFY(app.at(splashRoute));  // the splash while the request runs
    QVERIFY(test::waitUntil([&] { return app.at(loginRoute); }));
    auto *box = app.loginScreen()->findChild<QWidget *>("errorBox");
    // isVisibleTo() asks whether the box is hidden within the page, whatever the state of the
    // window around it.
    QVERIFY(box && box->isVisibleTo(app.loginScreen()));
    QCOMPARE(app.loginScreen()->findChild<QLabel *>("errorText")->text(), QStringLiteral("Şifrə yanlışdır"));

    app.server.enqueue("POST", "/auth/login", FakeResponse::json(200, QJsonObject{{"token", "tok-7"}, {"user", user()}}));
    app.submit("admin", "right-pass");
    QVERIFY(test::waitUntil([&] { return app.at(dashboardRoute); }));
    // The token is followed from here to the end: "tok-7" comes in the sign-in answer, is stored
    // under dv_auth_token, goes out as "Bearer tok-7" and is gone from the store after sign-out.
    QCOMPARE(app.store.value("dv_auth_token"), std::optional<QString>(QStringLiteral("tok-7")));

    app.server.on("POST", "/auth/logout", FakeResponse::empty(204));
    QVERIFY(test::await(app.controller->logout()).ok());
    QVERIFY(test::waitUntil([&] { return app.at(loginRoute); }));
    QVERIFY(!app.store.contains("dv_auth_token"));
    // The sign-out request must still carry the token, so the token may be dropped only once that
    // request has been made.
    QCOMPARE(app.server.requests("POST", "/auth/logout").first().header("Authorization"), QByteArray("Bearer tok-7"));
}

void TestSignInFlow::storedValidTokenGoesStraightToDashboard()
{
    App app;
    // The token has to be stored before start(), because the controller created there decides from
    // it whether to ask /auth/me or show the sign-in page.
    app.store.setValue("dv_auth_token", "tok-1");
    app.server.on("GET", "/auth/me", FakeResponse::json(200, QJsonObject{{"user", user()}}).withDelay(100));
    QStringList seen;
    app.start();
    // There is no router to connect to before start(), so changes made inside it are not recorded.
    // The splash check on the next line covers that moment, and the list covers all that follows.
    QObject::connect(app.router.get(), &Router::locationChanged, [&](const QString &l) { seen << l; });
    QVERIFY(app.at(splashRoute));
    QVERIFY(test::waitUntil([&] { return app.at(dashboardRoute); }));
    // Reaching the dashboard is not enough. A route that passed through sign-in on the way would
    // flash the form at a user who is already signed in.
    QVERIFY(!seen.contains(QLatin1String(loginRoute)));
}

void TestSignInFlow::keyboardAloneSignsIn()
{
    // The real window: the login field has the focus at once, Tab goes login -> password ->
    // "Daxil ol", and Enter in the password field signs in.
    FakeServer server;
    server.on("POST", "/auth/login", FakeResponse::json(200, QJsonObject{{"token", "t"}, {"user", user()}}));
    test::AppHarness app(server.baseUrl());
    QVERIFY(app.waitForRoute(loginRoute));
    // focusWidget() is null until a window of the program is active, so both the focus checks and
    // the key presses depend on this wait.
    QVERIFY(QTest::qWaitForWindowActive(&app.window()));
    // The focus sits on the line edit inside the FormField, not on the FormField, so the inner
    // widgets are compared. The casts below give QCOMPARE the same type on both sides.
    auto *login = app.loginScreen()->findChild<FormField *>("loginField")->lineEdit();
    auto *password = app.loginScreen()->findChild<FormField *>("passwordField")->lineEdit();
    auto *button = app.loginScreen()->findChild<QPushButton *>("loginButton");
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(login));

    // Keys go to whatever has the focus, not to a named field. If the focus were wrong, the text
    // would land elsewhere and the body checked at the end would show it.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("admin@demo.az"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(password));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("gizli123"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(button));
    // Steps back from the button to the password field, so that the Return that follows tests
    // Enter in the field and not on the button.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);

    QVERIFY(app.waitForRoute(dashboardRoute));
    const QJsonObject body = server.requests("POST", "/auth/login").first().json().toObject();
    QCOMPARE(body.value("login").toString(), QStringLiteral("admin@demo.az"));
    QCOMPARE(body.value("password").toString(), QStringLiteral("gizli123"));
}

void TestSignInFlow::focusedButtonSignsInByKey_data()
{
    QTest::addColumn<int>("key");
    // Return and the keypad's Enter are different key codes in Qt, so each has a row. Space is the
    // usual key for pressing a focused button.
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter") << int(Qt::Key_Enter);
    QTest::newRow("Space") << int(Qt::Key_Space);
}

void TestSignInFlow::focusedButtonSignsInByKey()
{
    QFETCH(int, key);
    FakeServer server;
    server.on("POST", "/auth/login", FakeResponse::json(200, QJsonObject{{"token", "t"}, {"user", user()}}));
    test::AppHarness app(server.baseUrl());
    QVERIFY(app.waitForRoute(loginRoute));
    QVERIFY(QTest::qWaitForWindowActive(&app.window()));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("admin@demo.az"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("gizli123"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    auto *button = app.loginScreen()->findChild<QPushButton *>("loginButton");
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(button));
    QTest::keyClick(button, Qt::Key(key));
    QVERIFY(app.waitForRoute(dashboardRoute));
    // Exactly one request: a key handled both by the button and by the form around it would sign
    // in twice.
    QCOMPARE(server.requests("POST", "/auth/login").size(), 1);
}

void TestSignInFlow::rejectedSessionGoesBackToSignInWithTheLoginKept()
{
    // Signed in; then the server stops accepting the session (its password was changed on
    // another computer). The next request answered 401 ends it, in one place for every screen.
    FakeServer server;
    server.enqueue("POST", "/auth/login", FakeResponse::json(200, QJsonObject{{"token", "tok-old"}, {"user", user()}}));
    test::AppHarness app(server.baseUrl());
    QVERIFY(app.signIn(QStringLiteral("admin@demo.az"), QStringLiteral("gizli123")));
    // Set only after the sign-in, so the session is accepted first and refused later, as when a
    // password changes elsewhere.
    server.on("GET", "/students", FakeResponse::error(401, QStringLiteral("Unauthenticated.")));
    app.openSection(QStringLiteral("Tələbələr"));  // may already be gone when the 401 arrives
    QVERIFY(app.waitForRoute(loginRoute));
    LoginScreen *login = app.loginScreen();
    // The text is the program's own constant, not the "Unauthenticated." that the server sent.
    QCOMPARE(login->findChild<QLabel *>("errorText")->text(), QString::fromUtf8(AuthController::kSessionRejectedText));
    QVERIFY(login->findChild<QWidget *>("errorBox")->isVisibleTo(login));
    QCOMPARE(login->findChild<FormField *>("loginField")->text(), QStringLiteral("admin@demo.az"));
    QVERIFY(login->findChild<FormField *>("passwordField")->text().isEmpty());
    QVERIFY(!app.secureStore().contains("dv_auth_token"));

    // The sign-in's own refusal is only that: the form is empty again, with the server's words.
    server.enqueue("POST", "/auth/login", FakeResponse::error(401, QStringLiteral("Şifrə yanlışdır")));
    app.submitSignIn(QStringLiteral("admin@demo.az"), QStringLiteral("yanlis1"));
    // The current page is the splash while the request runs, so loginScreen() can be null during
    // the polling. The text is read only once the page is back.
    QVERIFY(test::waitUntil([&] {
        LoginScreen *page = app.loginScreen();
        return page && page->findChild<QLabel *>("errorText")->text() == QStringLiteral("Şifrə yanlışdır");
    }));
    // Both refusals are a 401, but only the lost session keeps the login. A refused sign-in brings
    // back an empty form, so the two must be told apart by more than the status.
    QVERIFY(app.loginScreen()->findChild<FormField *>("loginField")->text().isEmpty());

    // Signing in again works as before.
    server.enqueue("POST", "/auth/login", FakeResponse::json(200, QJsonObject{{"token", "tok-new"}, {"user", user()}}));
    QVERIFY(app.signIn(QStringLiteral("admin@demo.az"), QStringLiteral("gizli123")));
}

QTEST_MAIN(TestSignInFlow)
#include "tst_sign_in_flow.moc"
