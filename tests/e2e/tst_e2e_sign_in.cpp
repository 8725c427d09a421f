// Sign-in against the real development server through the program's own window: the sign-in
// page, the dashboard with the role's menu, a refused password, sign-out, and another role.
#include "shell/router.h"
#include "data/local/memory_secure_store.h"
#include "features/auth/login_screen.h"
#include "features/dashboard/dashboard_screen.h"
#include "support/app_harness.h"
#include "support/await.h"
#include "support/dev_server_process.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace dersova;
using dersova::test::AppHarness;
using dersova::test::DevServerProcess;

namespace {

const QString kTokenKey = QStringLiteral("dv_auth_token");

QStringList sidebarLabels(DashboardScreen *d)
{
    QStringList out;
    for (const MenuItem &item : d->currentMenu()) {
        auto *entry = d->findChild<QPushButton *>(QStringLiteral("sidebarEntry:") + item.label);
        if (entry && entry->isVisible())
            out << entry->text();
    }
    return out;
}

QStringList labelsOf(const QList<MenuItem> &menu)
{
    QStringList out;
    for (const MenuItem &item : menu)
        out << item.label;
    return out;
}

} // namespace

class TestE2eSignIn : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void adminSignsInRefusedPasswordSignsOutStudentSignsIn();
    void cleanupTestCase();

private:
    std::unique_ptr<DevServerProcess> m_server;
};

void TestE2eSignIn::initTestCase()
{
    if (DevServerProcess::executable().isEmpty())
        QSKIP("DERSOVA_DEVSERVER is not set");
    m_server = std::make_unique<DevServerProcess>();
    QVERIFY2(m_server->start(), qPrintable(m_server->lastError()));
}

void TestE2eSignIn::cleanupTestCase()
{
    m_server.reset();
}

void TestE2eSignIn::adminSignsInRefusedPasswordSignsOutStudentSignsIn()
{
    AppHarness app(m_server->baseUrl());
    QVERIFY(app.waitForRoute(loginRoute));
    LoginScreen *login = app.loginScreen();
    QVERIFY(login);
    // The branding comes from the server's /branding.
    auto *brandName = login->findChild<QLabel *>(QStringLiteral("brandingName"));
    QVERIFY(brandName);
    QVERIFY(test::waitUntil([&] { return brandName->text() == QStringLiteral("Dersova Təhsil Mərkəzi"); }));

    // A wrong password: back on the sign-in page with the server's refusal in the error box.
    app.submitSignIn(QStringLiteral("admin@demo.dersova"), QStringLiteral("yanlis-sifre"));
    QVERIFY(test::waitUntil([&] {
        LoginScreen *s = app.loginScreen();
        auto *box = s ? s->findChild<QWidget *>(QStringLiteral("errorBox")) : nullptr;
        return app.at(loginRoute) && box && box->isVisibleTo(s);
    }, 15000));
    login = app.loginScreen();
    const QString refusal = login->findChild<QLabel *>(QStringLiteral("errorText"))->text();
    QVERIFY2(refusal.contains(QStringLiteral("Giriş məlumatları yanlışdır")), qPrintable(refusal));
    QVERIFY(!app.secureStore().contains(kTokenKey));

    // The right password: the dashboard with the administrator's menu.
    QVERIFY(app.signIn(QStringLiteral("admin@demo.dersova"), DevServerProcess::demoPassword()));
    QVERIFY(app.at(dashboardRoute));
    DashboardScreen *dash = app.dashboard();
    const QStringList adminMenu{"Dashboard", "Tələbələr", "Müəllimlər", "Fənlər", "Otaqlar", "Qruplar", "Cədvəl",
                                "Davamiyyət", "İmtahanlar", "Ödənişlər", "Maaşlar", "Hesabatlar", "Elanlar",
                                "Tapşırıqlar", "Materiallar", "Xərc-Gəlir", "Toplu İdxal", "Bildirişlər",
                                "Tənzimləmələr"};
    QCOMPARE(labelsOf(dash->currentMenu()), adminMenu);
    QCOMPARE(sidebarLabels(dash), adminMenu);
    QCOMPARE(dash->findChild<QLabel *>(QStringLiteral("sidebarUserRole"))->text(), userRoleLabel(UserRole::admin));
    QCOMPARE(dash->findChild<QLabel *>(QStringLiteral("sectionTitle"))->text(), adminMenu.first());

    // The stored token is the one the server issued: it answers /auth/me as the administrator.
    const std::optional<QString> adminToken = app.secureStore().value(kTokenKey);
    QVERIFY(adminToken && !adminToken->isEmpty());
    auto me = m_server->request("GET", QStringLiteral("/auth/me"), *adminToken);
    QCOMPARE(me.status, 200);
    QCOMPARE(me.json().value("user").toObject().value("role").toString(), QStringLiteral("admin"));
    QCOMPARE(dash->findChild<QLabel *>(QStringLiteral("sidebarUserName"))->toolTip(),
             me.json().value("user").toObject().value("full_name").toString());

    // Sign-out: back on the sign-in page, the token gone here and revoked on the server.
    QVERIFY(app.signOut());
    QVERIFY(!app.secureStore().contains(kTokenKey));
    QVERIFY(test::waitUntil([&] { return m_server->request("GET", QStringLiteral("/auth/me"), *adminToken).status == 401; }));
    auto *box = app.loginScreen()->findChild<QWidget *>(QStringLiteral("errorBox"));
    QVERIFY(!box->isVisibleTo(app.loginScreen()));

    // A student signs in by phone in a local form and sees the student's menu, no admin entries.
    QVERIFY(app.signIn(QStringLiteral("050 100 00 21"), DevServerProcess::demoPassword()));
    dash = app.dashboard();
    const QStringList studentMenu{"Ana səhifə", "Cədvəlim", "Qiymətlərim", "Davamiyyət", "Ödənişlərim",
                                  "Tapşırıqlarım", "Materiallar", "Elanlar"};
    QCOMPARE(labelsOf(dash->currentMenu()), studentMenu);
    QCOMPARE(sidebarLabels(dash), studentMenu);
    QVERIFY(!dash->findChild<QPushButton *>(QStringLiteral("sidebarEntry:Tələbələr")));
    QCOMPARE(dash->findChild<QLabel *>(QStringLiteral("sidebarUserRole"))->text(), userRoleLabel(UserRole::student));
    const std::optional<QString> studentToken = app.secureStore().value(kTokenKey);
    QVERIFY(studentToken && *studentToken != *adminToken);
    me = m_server->request("GET", QStringLiteral("/auth/me"), *studentToken);
    QCOMPARE(me.json().value("user").toObject().value("email").toString(), QStringLiteral("student1@demo.dersova"));
}

QTEST_MAIN(TestE2eSignIn)
#include "tst_e2e_sign_in.moc"
