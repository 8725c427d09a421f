// The sign-in screen on the offscreen platform, over the real controller and a scripted server.
#include "data/local/memory_secure_store.h"
#include "data/local/token_storage.h"
#include "data/remote/api_client.h"
#include "data/remote/endpoints/auth_api.h"
#include "data/remote/endpoints/branding_api.h"
#include "data/repositories/auth_repository_impl.h"
#include "features/auth/auth_controller.h"
#include "features/auth/login_screen.h"
#include "support/await.h"
#include "support/fake_server.h"

#include <QAction>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace dersova;
using dersova::test::FakeResponse;
using dersova::test::FakeServer;

namespace {

struct Stack {
    FakeServer server;
    MemorySecureStore store;
    TokenStorage tokens{&store};
    ApiClient client{server.baseUrl(), &tokens};
    AuthApi api{&client};
    BrandingApi branding{&client};
    AuthRepositoryImpl repo{&api, &tokens};
    std::unique_ptr<AuthController> controller;
    std::unique_ptr<LoginScreen> screen;

    explicit Stack(bool persistent = true)
    {
        controller = std::make_unique<AuthController>(&repo);
        test::waitUntil([&] { return std::holds_alternative<AuthUnauthenticated>(controller->state()); });
        screen = std::make_unique<LoginScreen>(controller.get(), &branding, persistent);
        screen->resize(1280, 800);
        screen->show();
    }
    QLineEdit *login() const { return screen->findChild<QLineEdit *>("loginField"); }
    QLineEdit *password() const { return screen->findChild<QLineEdit *>("passwordField"); }
    QPushButton *button() const { return screen->findChild<QPushButton *>("loginButton"); }
    QWidget *errorBox() const { return screen->findChild<QWidget *>("errorBox"); }
    QLabel *label(const char *name) const { return screen->findChild<QLabel *>(name); }
    bool visible(const char *name) const
    {
        auto *w = screen->findChild<QWidget *>(name);
        return w && w->isVisibleTo(screen.get());
    }
};

QJsonObject user()
{
    return QJsonObject{{"id", 1}, {"uuid", "9f1c2d3e-aaaa-4bbb-8ccc-dddddddddddd"}, {"full_name", "Admin"}, {"role", "admin"}};
}

} // namespace

class TestLoginScreen : public QObject {
    Q_OBJECT
private slots:
    void validationMessages_data();
    void validationMessages();
    void sendsTrimmedLoginAndPasswordAsTyped();
    void enterMovesThenSubmits();
    void loadingDisablesForm();
    void errorBoxOnlyInErrorState();
    void passwordToggle();
    void layoutSwitchesAt880();
    void brandingAndLogoWithoutToken();
    void sessionNoteWhenNotPersistent();
};

void TestLoginScreen::validationMessages_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("loginMessage");
    QTest::addColumn<QString>("passwordMessage");
    QTest::newRow("both empty") << "" << "" << "Login daxil edin" << "Şifrə mütləqdir";
    QTest::newRow("blank login") << "    " << "secret1" << "Login daxil edin" << "";
    QTest::newRow("two letters in blanks") << "  ab  " << "secret1" << "Login ən az 3 simvol olmalıdır" << "";
    QTest::newRow("short password") << "abc" << "12345" << "" << "Şifrə minimum 6 simvol olmalıdır";
    QTest::newRow("blank password counts") << "abc" << "      " << "" << "";
}

void TestLoginScreen::validationMessages()
{
    QFETCH(QString, login);
    QFETCH(QString, password);
    QFETCH(QString, loginMessage);
    QFETCH(QString, passwordMessage);
    Stack s;
    s.server.on("POST", "/auth/login", FakeResponse::error(401, "x"));
    s.login()->setText(login);
    s.password()->setText(password);
    // Nothing is validated while typing.
    QVERIFY(!s.visible("loginError"));
    QVERIFY(!s.visible("passwordError"));
    QTest::mouseClick(s.button(), Qt::LeftButton);
    QCOMPARE(s.visible("loginError"), !loginMessage.isEmpty());
    QCOMPARE(s.visible("passwordError"), !passwordMessage.isEmpty());
    if (!loginMessage.isEmpty())
        QCOMPARE(s.label("loginError")->text(), loginMessage);
    if (!passwordMessage.isEmpty())
        QCOMPARE(s.label("passwordError")->text(), passwordMessage);
    const bool valid = loginMessage.isEmpty() && passwordMessage.isEmpty();
    if (valid)
        QVERIFY(s.server.waitForRequests(1));
    else
        QCOMPARE(s.server.requestCount(), 0);
}

void TestLoginScreen::sendsTrimmedLoginAndPasswordAsTyped()
{
    Stack s;
    s.server.on("POST", "/auth/login", FakeResponse::json(200, QJsonObject{{"token", "t"}, {"user", user()}}));
    s.login()->setText("  abc  ");
    s.password()->setText("  pass 12 ");
    QTest::mouseClick(s.button(), Qt::LeftButton);
    QVERIFY(test::waitUntil([&] { return isAuthenticated(s.controller->state()); }));
    const QJsonObject body = s.server.requests("POST", "/auth/login").first().json().toObject();
    QCOMPARE(body.value("login").toString(), QStringLiteral("abc"));
    QCOMPARE(body.value("password").toString(), QStringLiteral("  pass 12 "));
}

void TestLoginScreen::enterMovesThenSubmits()
{
    Stack s;
    s.server.on("POST", "/auth/login", FakeResponse::error(401, "x"));
    s.screen->activateWindow();
    s.login()->setFocus();
    s.login()->setText("abcd");
    QTest::keyClick(s.login(), Qt::Key_Return);
    QVERIFY(s.password()->hasFocus());
    QCOMPARE(s.server.requestCount(), 0);
    s.password()->setText("secret1");
    QTest::keyClick(s.password(), Qt::Key_Return);
    QVERIFY(s.server.waitForRequests(1));
}

void TestLoginScreen::loadingDisablesForm()
{
    Stack s;
    s.server.on("POST", "/auth/login", FakeResponse::error(401, "x").withDelay(400));
    s.login()->setText("abcd");
    s.password()->setText("secret1");
    QTest::mouseClick(s.button(), Qt::LeftButton);
    QVERIFY(std::holds_alternative<AuthLoading>(s.controller->state()));
    QVERIFY(!s.button()->isEnabled());
    QVERIFY(!s.login()->isEnabled());
    QVERIFY(!s.password()->isEnabled());
    QVERIFY(s.button()->text().isEmpty());
    QVERIFY(s.visible("loginProgress"));
    // A second press while loading sends nothing more.
    s.screen->submit();
    QVERIFY(test::waitUntil([&] { return std::holds_alternative<AuthError>(s.controller->state()); }));
    QCOMPARE(s.server.requests("POST", "/auth/login").size(), 1);
    QVERIFY(s.button()->isEnabled());
    QCOMPARE(s.button()->text(), QStringLiteral("Daxil ol"));
    QVERIFY(!s.visible("loginProgress"));
}

void TestLoginScreen::errorBoxOnlyInErrorState()
{
    Stack s;
    QVERIFY(!s.visible("errorBox"));
    s.server.on("POST", "/auth/login", FakeResponse::empty(401));
    s.login()->setText("abcd");
    s.password()->setText("secret1");
    QTest::mouseClick(s.button(), Qt::LeftButton);
    QVERIFY(test::waitUntil([&] { return std::holds_alternative<AuthError>(s.controller->state()); }));
    QVERIFY(s.visible("errorBox"));
    QCOMPARE(s.label("errorText")->text(), QStringLiteral("Giriş məlumatları yanlışdır."));

    s.server.on("POST", "/auth/login", FakeResponse::json(200, QJsonObject{{"token", "t"}, {"user", user()}}).withDelay(200));
    QTest::mouseClick(s.button(), Qt::LeftButton);
    QVERIFY(!s.visible("errorBox"));  // hidden as soon as loading starts
    QVERIFY(test::waitUntil([&] { return isAuthenticated(s.controller->state()); }));
    QVERIFY(!s.visible("errorBox"));
}

void TestLoginScreen::passwordToggle()
{
    Stack s;
    auto *eye = s.screen->findChild<QAction *>("passwordToggle");
    QVERIFY(eye);
    QCOMPARE(s.password()->echoMode(), QLineEdit::Password);
    eye->trigger();
    QCOMPARE(s.password()->echoMode(), QLineEdit::Normal);
    eye->trigger();
    QCOMPARE(s.password()->echoMode(), QLineEdit::Password);
}

void TestLoginScreen::layoutSwitchesAt880()
{
    Stack s;
    s.screen->resize(880, 800);
    QVERIFY(s.screen->isWideLayout());
    QVERIFY(s.visible("brandingPanel"));
    QVERIFY(!s.visible("compactBranding"));
    s.screen->resize(879, 800);
    QVERIFY(!s.screen->isWideLayout());
    QVERIFY(!s.visible("brandingPanel"));
    QVERIFY(s.visible("compactBranding"));
    // The form column never grows beyond 420 px.
    s.screen->resize(700, 800);
    QCoreApplication::processEvents();
    QVERIFY(s.screen->findChild<QWidget *>("loginFormColumn")->width() <= 420);
}

void TestLoginScreen::brandingAndLogoWithoutToken()
{
    QImage img(8, 8, QImage::Format_ARGB32);
    img.fill(Qt::red);
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");

    Stack s0;  // a first screen without branding data shows the defaults
    QCOMPARE(s0.label("brandingName")->text(), QStringLiteral("Dersova"));
    QVERIFY(!s0.visible("brandingContacts"));

    // A stored token must never travel with the public logo request.
    Stack s;
    s.store.setValue("dv_auth_token", "secret-token");
    s.server.on("GET", "/branding", FakeResponse::json(200, QJsonObject{{"data", QJsonObject{
        {"center_name", "Zirvə Akademiyası"}, {"phones", QJsonArray{"+994 12 555 55 55"}}, {"has_logo", true}}}}));
    s.server.on("GET", "/branding/logo", FakeResponse::raw(200, png, "image/png"));
    s.screen = std::make_unique<LoginScreen>(s.controller.get(), &s.branding, true);
    s.screen->resize(1280, 800);
    s.screen->show();
    QVERIFY(test::waitUntil([&] { return !s.server.requests("GET", "/branding/logo").isEmpty(); }));
    QCOMPARE(s.label("brandingName")->text(), QStringLiteral("Zirvə Akademiyası"));
    QVERIFY(s.visible("brandingContacts"));
    const auto logoReq = s.server.requests("GET", "/branding/logo").first();
    QVERIFY(!logoReq.hasHeader("Authorization"));
    QVERIFY(logoReq.query.hasQueryItem("t"));
}

void TestLoginScreen::sessionNoteWhenNotPersistent()
{
    Stack persistent(true);
    QVERIFY(!persistent.visible("sessionNote"));
    Stack memoryOnly(false);
    QVERIFY(memoryOnly.visible("sessionNote"));
    QCOMPARE(memoryOnly.label("sessionNote")->text(),
             QStringLiteral("Təhlükəsiz yaddaş əlçatan deyil: sessiya yalnız bu işləmə müddətində saxlanılır."));
}

QTEST_MAIN(TestLoginScreen)
#include "tst_login_screen.moc"
