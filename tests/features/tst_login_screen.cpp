// The sign-in screen on the offscreen platform, over the real controller and a scripted server.
#include "support/quick_retries.h"
#include "data/local/memory_secure_store.h"
#include "data/local/token_storage.h"
#include "data/remote/api_client.h"
#include "data/remote/endpoints/auth_api.h"
#include "data/remote/endpoints/branding_api.h"
#include "data/repositories/auth_repository_impl.h"
#include "features/auth/auth_controller.h"
#include "features/auth/login_screen.h"
#include "ui/widgets/form_field.h"
#include "ui/widgets/snack_bar.h"
#include "ui/widgets/support_footer.h"
#include "ui/theme/stylesheet.h"

#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include "support/await.h"
#include "support/fake_server.h"
#include "support/screenshots.h"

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

// The sign-in screen on top of the real controller, repository and API classes, with a scripted
// server and a store in memory. Each member takes pointers to earlier ones, so the declaration
// order matters: construction runs from the server up, and destruction removes the screen and the
// controller before anything they use.
struct Stack {
    FakeServer server;
    MemorySecureStore store;
    TokenStorage tokens{&store};
    dersova::test::QuickRetryApiClient client{server.baseUrl(), &tokens};
    AuthApi api{&client};
    BrandingApi branding{&client};
    AuthRepositoryImpl repo{&api, &tokens};
    std::unique_ptr<AuthController> controller;
    std::unique_ptr<LoginScreen> screen;

    // The screen is built only after the controller has reported that nobody is signed in, so a
    // test starts from the idle form. The flag goes to the screen alone; the store is in memory
    // either way.
    explicit Stack(bool persistent = true)
    {
        controller = std::make_unique<AuthController>(&repo);
        test::waitUntil([&] { return std::holds_alternative<AuthUnauthenticated>(controller->state()); });
        screen = std::make_unique<LoginScreen>(controller.get(), &branding, persistent);
        // Above the 880 px limit, so tests begin in the wide layout unless they resize.
        screen->resize(1280, 800);
        screen->show();
    }
    // The lookups go by object name through the current screen. They stay right after a test
    // replaces the screen, but a pointer fetched earlier does not, and renaming an object in the
    // screen breaks them.
    FormField *loginField() const { return screen->findChild<FormField *>("loginField"); }
    FormField *passwordField() const { return screen->findChild<FormField *>("passwordField"); }
    QLineEdit *login() const { return loginField()->lineEdit(); }
    QLineEdit *password() const { return passwordField()->lineEdit(); }
    QPushButton *button() const { return screen->findChild<QPushButton *>("loginButton"); }
    QWidget *errorBox() const { return screen->findChild<QWidget *>("errorBox"); }
    QLabel *label(const char *name) const { return screen->findChild<QLabel *>(name); }
    // isVisibleTo() ignores whether the window itself is on display and asks only whether
    // something between the widget and the screen is hidden. A name that finds no widget also
    // gives false.
    bool visible(const char *name) const
    {
        auto *w = screen->findChild<QWidget *>(name);
        return w && w->isVisibleTo(screen.get());
    }
};

// The user part of a successful login answer, shared by the tests that sign in.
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
    void screensDestroyedWhileLogoHangs();
    void sessionNoteWhenNotPersistent();
    void supportFooterCopiesOnLongPress();
    void screenshots_data();
    void screenshots();
};

// An empty message column means that the field must be accepted.
void TestLoginScreen::validationMessages_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("loginMessage");
    QTest::addColumn<QString>("passwordMessage");
    QTest::newRow("both empty") << "" << "" << "Login daxil edin" << "Şifrə mütləqdir";
    // Four blanks trim to nothing, so this is reported as a missing login and not as one that is
    // too short.
    QTest::newRow("blank login") << "    " << "secret1" << "Login daxil edin" << "";
    // Six characters as typed but two after trimming, which is below the minimum of 3: the length
    // is taken from the trimmed text.
    QTest::newRow("two letters in blanks") << "  ab  " << "secret1" << "Login ən az 3 simvol olmalıdır" << "";
    QTest::newRow("short password") << "abc" << "12345" << "" << "Şifrə minimum 6 simvol olmalıdır";
    // The password is not trimmed, so six blanks reach the minimum of 6. This is the one row that
    // is valid and sends a request.
    QTest::newRow("blank password counts") << "abc" << "      " << "" << "";
}

void TestLoginScreen::validationMessages()
{
    QFETCH(QString, login);
    QFETCH(QString, password);
    QFETCH(QString, loginMessage);
    QFETCH(QString, passwordMessage);
    Stack s;
    // Answers the valid row; the refusal keeps the controller from signing in.
    s.server.on("POST", "/auth/login", FakeResponse::error(401, "x"));
    s.login()->setText(login);
    s.password()->setText(password);
    // Nothing is validated while typing.
    QVERIFY(!s.loginField()->hasError());
    QVERIFY(!s.passwordField()->hasError());
    QTest::mouseClick(s.button(), Qt::LeftButton);
    // A field without an error holds no value, which is turned into the empty string that the data
    // rows use for it.
    QCOMPARE(s.loginField()->error().value_or(QString()), loginMessage);
    QCOMPARE(s.passwordField()->error().value_or(QString()), passwordMessage);
    // The form is sent only if both fields pass; one message on either side must keep the request
    // back.
    const bool valid = loginMessage.isEmpty() && passwordMessage.isEmpty();
    if (valid)
        QVERIFY(s.server.waitForRequests(1));
    else
        QCOMPARE(s.server.requestCount(), 0);
}

// The login loses its outer blanks, while the password keeps all 10 of its characters, since
// blanks may belong to it.
void TestLoginScreen::sendsTrimmedLoginAndPasswordAsTyped()
{
    Stack s;
    s.server.on("POST", "/auth/login", FakeResponse::json(200, QJsonObject{{"token", "t"}, {"user", user()}}));
    s.login()->setText("  abc  ");
    s.password()->setText("  pass 12 ");
    QTest::mouseClick(s.button(), Qt::LeftButton);
    // Once the controller is signed in, the server must have recorded the request, so first()
    // below has an entry to read.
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
    // Return in the login field only moves on, even though the password is still empty: no message
    // is asked for and nothing is sent.
    QTest::keyClick(s.login(), Qt::Key_Return);
    // focusWidget() of a window names the child that holds its focus even while the window is not
    // active, so the check does not depend on the platform activating it.
    QCOMPARE(s.screen->focusWidget(), static_cast<QWidget *>(s.password()));
    QCOMPARE(s.server.requestCount(), 0);
    s.password()->setText("secret1");
    QTest::keyClick(s.password(), Qt::Key_Return);
    QVERIFY(s.server.waitForRequests(1));
}

void TestLoginScreen::loadingDisablesForm()
{
    Stack s;
    // The delay keeps the login under way while the disabled form is examined.
    s.server.on("POST", "/auth/login", FakeResponse::error(401, "x").withDelay(400));
    s.login()->setText("abcd");
    s.password()->setText("secret1");
    QTest::mouseClick(s.button(), Qt::LeftButton);
    // Read straight after the click with no waiting: the controller has to enter the loading state
    // within the click itself, or a quick second press could slip through.
    QVERIFY(std::holds_alternative<AuthLoading>(s.controller->state()));
    QVERIFY(!s.button()->isEnabled());
    QVERIFY(!s.login()->isEnabled());
    QVERIFY(!s.password()->isEnabled());
    QVERIFY(s.button()->text().isEmpty());
    QVERIFY(s.visible("loginProgress"));
    // A second press while loading sends nothing more.
    s.screen->submit();
    QVERIFY(test::waitUntil([&] { return std::holds_alternative<AuthError>(s.controller->state()); }));
    // Counted after the answer has come back. submit() was called directly, past the disabled
    // button, so it is the screen or the controller that has to drop the second attempt.
    QCOMPARE(s.server.requests("POST", "/auth/login").size(), 1);
    QVERIFY(s.button()->isEnabled());
    QCOMPARE(s.button()->text(), QStringLiteral("Daxil ol"));
    QVERIFY(!s.visible("loginProgress"));
}

void TestLoginScreen::errorBoxOnlyInErrorState()
{
    Stack s;
    QVERIFY(!s.visible("errorBox"));
    // The answer carries no message, so the text expected below is the application's own wording.
    s.server.on("POST", "/auth/login", FakeResponse::empty(401));
    s.login()->setText("abcd");
    s.password()->setText("secret1");
    QTest::mouseClick(s.button(), Qt::LeftButton);
    QVERIFY(test::waitUntil([&] { return std::holds_alternative<AuthError>(s.controller->state()); }));
    QVERIFY(s.visible("errorBox"));
    QCOMPARE(s.label("errorText")->text(), QStringLiteral("Giriş məlumatları yanlışdır."));

    // Replaces the refusal scripted above for the same route. The delay leaves time to see the
    // loading state before the sign-in succeeds.
    s.server.on("POST", "/auth/login", FakeResponse::json(200, QJsonObject{{"token", "t"}, {"user", user()}}).withDelay(200));
    QTest::mouseClick(s.button(), Qt::LeftButton);
    QVERIFY(!s.visible("errorBox"));  // hidden as soon as loading starts
    QVERIFY(test::waitUntil([&] { return isAuthenticated(s.controller->state()); }));
    QVERIFY(!s.visible("errorBox"));
}

// Triggers the eye's action directly, without a mouse position, and goes there and back, so that a
// toggle that works only once is caught.
void TestLoginScreen::passwordToggle()
{
    Stack s;
    auto *eye = s.passwordField()->findChild<QAction *>("formFieldEye");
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
    // 880 is the narrowest wide layout and 879 the widest compact one; testing both sides pins the
    // comparison as "at least 880". The layout is read right after resize(), so the switch has to
    // happen while the resize event is handled.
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
    // Layout work may be posted, so it is carried out before the width is measured. At 700 px
    // there is room for more than 420, which makes the limit itself the thing under test.
    QCoreApplication::processEvents();
    QVERIFY(s.screen->findChild<QWidget *>("loginFormColumn")->width() <= 420);
}

void TestLoginScreen::brandingAndLogoWithoutToken()
{
    // A small picture encoded in memory, so the server can answer with a real PNG without a file
    // on disk.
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
    // Stored after the controller has settled as signed out, so the screen still shows the form
    // while a token lies in the store.
    s.store.setValue("dv_auth_token", "secret-token");
    s.server.on("GET", "/branding", FakeResponse::json(200, QJsonObject{{"data", QJsonObject{
        {"center_name", "Zirvə Akademiyası"}, {"phones", QJsonArray{"+994 12 555 55 55"}}, {"has_logo", true}}}}));
    s.server.on("GET", "/branding/logo", FakeResponse::raw(200, png, "image/png"));
    // The constructor's screen was made before these routes were scripted, so a new one is built
    // to load the branding from them.
    s.screen = std::make_unique<LoginScreen>(s.controller.get(), &s.branding, true);
    s.screen->resize(1280, 800);
    s.screen->show();
    // The logo is asked for on the strength of has_logo in the branding answer. Once that request
    // is in, the name and contacts can be compared without a wait of their own.
    QVERIFY(test::waitUntil([&] { return !s.server.requests("GET", "/branding/logo").isEmpty(); }));
    QCOMPARE(s.label("brandingName")->text(), QStringLiteral("Zirvə Akademiyası"));
    QVERIFY(s.visible("brandingContacts"));
    const auto logoReq = s.server.requests("GET", "/branding/logo").first();
    QVERIFY(!logoReq.hasHeader("Authorization"));
    // Only the presence of the item is checked, as its value is not fixed by the test.
    QVERIFY(logoReq.query.hasQueryItem("t"));
}

// Screens destroyed while their logo request hangs: each request ends as cancelled with its
// screen, so nothing is left waiting (LeakSanitizer reports any coroutine frame left behind).
void TestLoginScreen::screensDestroyedWhileLogoHangs()
{
    Stack s;
    s.server.on("GET", "/branding", FakeResponse::json(200, QJsonObject{{"data", QJsonObject{
        {"center_name", "Zirvə Akademiyası"}, {"has_logo", true}}}}));
    s.server.on("GET", "/branding/logo", FakeResponse::hang());
    // The server's list grows over the rounds, so in round i it must hold exactly i logo requests:
    // one from each screen. Waiting for it makes sure that the request is really hanging when
    // reset() destroys the screen.
    for (int i = 1; i <= 20; ++i) {
        s.screen = std::make_unique<LoginScreen>(s.controller.get(), &s.branding, true);
        QVERIFY(test::waitUntil([&] { return s.server.requests("GET", "/branding/logo").size() == i; }));
        s.screen.reset();
    }
}

// Two stacks that differ only in the flag, so the note can depend on nothing else.
void TestLoginScreen::sessionNoteWhenNotPersistent()
{
    Stack persistent(true);
    QVERIFY(!persistent.visible("sessionNote"));
    Stack memoryOnly(false);
    QVERIFY(memoryOnly.visible("sessionNote"));
    QCOMPARE(memoryOnly.label("sessionNote")->text(),
             QStringLiteral("Təhlükəsiz yaddaş əlçatan deyil: sessiya yalnız bu işləmə müddətində saxlanılır."));
}

void TestLoginScreen::supportFooterCopiesOnLongPress()
{
    QWidget window;
    // The window is the parent and deletes the footer at the end of the test.
    auto *footer = new SupportFooter(QStringLiteral("+994 50 123 45 67"), QStringLiteral("help@example.az"),
                                     QStringLiteral("Nərmin Quliyeva"), &window);
    window.resize(420, 200);
    window.show();
    // The number is shown with blanks, but the link and the copied text go without them: "+994 50
    // 123 45 67" becomes +994501234567.
    QCOMPARE(footer->phoneUrl(), QUrl(QStringLiteral("tel:+994501234567")));
    QCOMPARE(footer->emailUrl(), QUrl(QStringLiteral("mailto:help@example.az")));
    QSignalSpy spy(footer, &SupportFooter::copied);

    auto *phone = footer->findChild<QWidget *>("supportPhone");
    QVERIFY(phone);
    // A short press is a click, not a copy: the copy comes only once the press has lasted.
    // (releasing early would open the system's dialler, so the test only holds on)
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    // Started before the press, so the measured time can never be shorter than the time the button
    // was really held.
    QElapsedTimer held;
    held.start();
    QTest::mousePress(phone, Qt::LeftButton);
    QCOMPARE(spy.count(), 0);
    QVERIFY(spy.wait(10000));
    // A tenth is allowed for because Qt's coarse timers may fire up to 5% early; an interval of
    // 500 ms, for example, would have to last at least 450.
    QVERIFY2(held.elapsed() >= SupportFooter::longPressMs * 9 / 10, qPrintable(QString::number(held.elapsed())));
    QTest::mouseRelease(phone, Qt::LeftButton);
    // The release that ends a long press must not copy a second time.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.first().first().toString(), QStringLiteral("Telefon kopyalandı"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("+994501234567"));
    // lastShown() is shared by the whole program, not tied to this footer, so it is read before
    // the email press below can replace it.
    QVERIFY(SnackBar::lastShown().has_value());
    QCOMPARE(SnackBar::lastShown()->text, QStringLiteral("Telefon kopyalandı"));
    QCOMPARE(SnackBar::lastShown()->kind, SnackKind::success);
    QCOMPARE(SnackBar::lastShown()->durationMs, 2000);

    auto *email = footer->findChild<QWidget *>("supportEmail");
    QTest::mousePress(email, Qt::LeftButton);
    QVERIFY(spy.wait(10000));
    QTest::mouseRelease(email, Qt::LeftButton);
    // The same spy keeps counting, so the second copy makes it 2 and last() is the email's
    // message.
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.last().first().toString(), QStringLiteral("Email kopyalandı"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("help@example.az"));
}

// Writes the sign-in screen's pictures (see support/screenshots.h for the folder).
void TestLoginScreen::screenshots_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("file");
    // 1280 and 700 lie on either side of the layout switch, so each theme is drawn once wide and
    // once compact.
    QTest::newRow("wide light") << false << 1280 << "login-wide-light.png";
    QTest::newRow("wide dark") << true << 1280 << "login-wide-dark.png";
    QTest::newRow("narrow light") << false << 700 << "login-narrow-light.png";
    QTest::newRow("narrow dark") << true << 700 << "login-narrow-dark.png";
}

void TestLoginScreen::screenshots()
{
    QFETCH(bool, dark);
    QFETCH(int, width);
    QFETCH(QString, file);
    // Fonts and theme are set before the stack exists, so the screen is built with them.
    loadAppFonts();
    applyTheme(dark ? AppTheme::dark() : AppTheme::light());
    Stack s;
    s.server.on("GET", "/branding", FakeResponse::json(200, QJsonObject{{"data", QJsonObject{
        {"center_name", "Zirvə Tədris Mərkəzi"}, {"phones", QJsonArray{"+994 12 555 55 55"}},
        {"email", "info@zirve.az"}, {"has_logo", false}}}}));
    s.server.on("POST", "/auth/login", FakeResponse::empty(401));
    s.screen = std::make_unique<LoginScreen>(s.controller.get(), &s.branding, true);
    s.screen->resize(width, 800);
    s.screen->show();
    // The default name gives way only when the branding answer has been taken over; a picture
    // taken earlier would show the defaults.
    QVERIFY(test::waitUntil([&] { return s.label("brandingName")->text() != QStringLiteral("Dersova"); }));
    // Only has to tell 700 from 1280; it is not the width at which the layout switches.
    if (width < 1000) {
        // The narrow picture shows the failed attempt with its error box.
        s.login()->setText("admin");
        s.password()->setText("secret1");
        QTest::mouseClick(s.button(), Qt::LeftButton);
        QVERIFY(test::waitUntil([&] { return std::holds_alternative<AuthError>(s.controller->state()); }));
    }
    // The picture is taken only after the screen has settled, so that it does not catch a
    // half-finished state.
    QVERIFY(test::settled(s.screen.get()));
    const QDir dir(test::screenshotDir());
    QVERIFY(s.screen->grab().save(dir.filePath(file)));
    // The theme belongs to the application and not to the screen, so it is put back for whatever
    // runs next.
    applyTheme(AppTheme::light());
}

QTEST_MAIN(TestLoginScreen)
#include "tst_login_screen.moc"
