// The router follows the sign-in state: splash, sign-in page, dashboard page.
#include "app/auth_state_holder.h"
#include "shell/router.h"
#include "core/errors/failures.h"

#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

using namespace dersova;

namespace {
QWidget *page(const QString &name)
{
    auto *w = new QLabel(name);
    w->setObjectName(name);
    return w;
}

// The same user each time, so setting this state twice models a change that keeps the user signed
// in.
AuthAuthenticated signedIn()
{
    User u;
    u.fullName = QStringLiteral("Nərmin Əliyeva");
    u.role = UserRole::teacher;
    return AuthAuthenticated{u};
}
} // namespace

class TstRouter : public QObject
{
    Q_OBJECT
private slots:
    void startsOnSplashWhileRestoring()
    {
        AuthStateHolder auth;
        Router router(&auth, [] { return page(QStringLiteral("loginPage")); },
                      [] { return page(QStringLiteral("dashboardPage")); });
        QCOMPARE(router.currentLocation(), QStringLiteral("/"));
        QCOMPARE(router.currentPage()->objectName(), QStringLiteral("splashScreen"));
        // One page in the router: the sign-in and dashboard pages are not built ahead of need.
        QCOMPARE(router.count(), 1);
    }

    void followsTheStateThroughASignInAndOut()
    {
        AuthStateHolder auth;
        int dashboardsBuilt = 0;
        Router router(&auth, [] { return page(QStringLiteral("loginPage")); },
                      [&] {
                          // Counts builds through a reference to the local above, which is
                          // declared before the router and so outlives it.
                          ++dashboardsBuilt;
                          return page(QStringLiteral("dashboardPage"));
                      });
        // Attached after construction, so the router's first placement on the splash is not
        // counted.
        QSignalSpy moves(&router, &Router::locationChanged);

        auth.setState(AuthUnauthenticated{});  // restore found no session
        QCOMPARE(router.currentLocation(), QStringLiteral("/login"));
        QCOMPARE(router.currentPage()->objectName(), QStringLiteral("loginPage"));

        auth.setState(AuthLoading{});  // "Daxil ol" pressed: the splash while it runs
        QCOMPARE(router.currentLocation(), QStringLiteral("/"));
        QCOMPARE(router.currentPage()->objectName(), QStringLiteral("splashScreen"));

        auth.setState(AuthError{std::make_shared<AuthFailure>(QStringLiteral("Login və ya şifrə yanlışdır"))});
        QCOMPARE(router.currentLocation(), QStringLiteral("/login"));

        auth.setState(AuthLoading{});
        auth.setState(signedIn());
        QCOMPARE(router.currentLocation(), QStringLiteral("/dashboard"));
        QCOMPARE(router.currentPage()->objectName(), QStringLiteral("dashboardPage"));

        // A change while signed in (profile updated) keeps the dashboard page as it is.
        QWidget *dashboard = router.currentPage();
        auth.setState(signedIn());
        // Compares pointers: the very same widget must survive, not merely a page with the same
        // name.
        QCOMPARE(router.currentPage(), dashboard);

        auth.setState(AuthUnauthenticated{});  // sign-out
        QCOMPARE(router.currentLocation(), QStringLiteral("/login"));

        // A new sign-in builds a new dashboard page.
        auth.setState(signedIn());
        // One build for each sign-in; the repeated signed-in state in between must not add a
        // third.
        QCOMPARE(dashboardsBuilt, 2);
        QCOMPARE(router.count(), 1);  // the old pages are gone
        // The moves are /login, /, /login, /, /dashboard, /login, /dashboard. The repeated
        // signed-in state adds none because the location stays the same.
        QCOMPARE(moves.count(), 7);
    }

    void storedSessionGoesStraightToDashboard()
    {
        AuthStateHolder auth;
        Router router(&auth, [] { return page(QStringLiteral("loginPage")); },
                      [] { return page(QStringLiteral("dashboardPage")); });
        QSignalSpy moves(&router, &Router::locationChanged);
        auth.setState(signedIn());
        // A single move means the sign-in page was not passed through on the way from the splash.
        QCOMPARE(moves.count(), 1);
        QCOMPARE(moves.at(0).at(0).toString(), QStringLiteral("/dashboard"));
    }

    void appliesTheRedirectAtStart()
    {
        AuthStateHolder auth(AuthUnauthenticated{});
        // The start state leads to /login, so this test gives no dashboard builder; the state must
        // not change to signed in here.
        Router router(&auth, [] { return page(QStringLiteral("loginPage")); }, nullptr);
        QCOMPARE(router.currentLocation(), QStringLiteral("/login"));
        QCOMPARE(router.currentPage()->objectName(), QStringLiteral("loginPage"));
    }
};

QTEST_MAIN(TstRouter)
#include "tst_router.moc"
