// The redirect rule over every sign-in state and every route.
#include "shell/router.h"
#include "core/errors/failures.h"

#include <QtTest>

using namespace dersova;

// Checks redirect() against a full table: table_data() spells out the expected answer for five
// sign-in states at three routes, and table() hands each row to redirect() and compares.
// stateNamed() turns the name in a row into an AuthState, so the rows can carry plain strings.
// settlesInOneHop() needs no expected routes: it applies redirect() to its own answer and requires
// that the second call has nothing left to change.
Q_DECLARE_METATYPE(dersova::AuthState)

namespace {
// A name that matches none of the tests, "error" included, gives AuthError, so a misspelt state in
// a row would run as an error state rather than stop the test.
AuthState stateNamed(const QString &name)
{
    if (name == QLatin1String("initial"))
        return AuthInitial{};
    if (name == QLatin1String("loading"))
        return AuthLoading{};
    if (name == QLatin1String("authenticated")) {
        User u;
        u.fullName = QStringLiteral("Aysel Məmmədova");
        u.role = UserRole::admin;
        return AuthAuthenticated{u};
    }
    if (name == QLatin1String("unauthenticated"))
        return AuthUnauthenticated{};
    return AuthError{};
}
} // namespace

class TstRedirect : public QObject
{
    Q_OBJECT
private slots:
    void table_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("expected");  // "" = stay

        const struct {
            const char *state;
            const char *atSplash;
            const char *atLogin;
            const char *atDashboard;
        } rows[] = {
            {"initial", "", "/", "/"},
            {"loading", "", "/", "/"},
            {"authenticated", "/dashboard", "/dashboard", ""},
            {"unauthenticated", "/login", "", "/login"},
            {"error", "/login", "", "/login"},
        };
        // Three rows per state, one for each route, make 15 cases from the five entries; "loading"
        // at /login, for example, expects "/".
        for (const auto &r : rows) {
            const QString s = QLatin1String(r.state);
            QTest::newRow(qPrintable(s + QStringLiteral(" at /"))) << s << QStringLiteral("/") << QString::fromLatin1(r.atSplash);
            QTest::newRow(qPrintable(s + QStringLiteral(" at /login"))) << s << QStringLiteral("/login") << QString::fromLatin1(r.atLogin);
            QTest::newRow(qPrintable(s + QStringLiteral(" at /dashboard")))
                << s << QStringLiteral("/dashboard") << QString::fromLatin1(r.atDashboard);
        }
    }

    void table()
    {
        QFETCH(QString, state);
        QFETCH(QString, location);
        QFETCH(QString, expected);
        const std::optional<QString> target = redirect(location, stateNamed(state));
        // Staying is an empty optional, not an empty string. In the other branch "<stay>" takes
        // its place, so a missing redirect fails with a readable value.
        if (expected.isEmpty())
            QVERIFY2(!target, qPrintable(QStringLiteral("expected to stay, got ") + target.value_or(QString())));
        else
            QCOMPARE(target.value_or(QStringLiteral("<stay>")), expected);
    }

    // Following the redirect from anywhere settles within one hop and never loops.
    void settlesInOneHop()
    {
        for (const QString &s : {QStringLiteral("initial"), QStringLiteral("loading"), QStringLiteral("authenticated"),
                                 QStringLiteral("unauthenticated"), QStringLiteral("error")}) {
            for (const QString &loc : {QStringLiteral("/"), QStringLiteral("/login"), QStringLiteral("/dashboard")}) {
                const auto first = redirect(loc, stateNamed(s));
                // Example: "initial" at /login is sent to "/", and asking again from "/" must give
                // no target.
                if (first)
                    QVERIFY2(!redirect(*first, stateNamed(s)), qPrintable(s + QLatin1Char(' ') + loc));
            }
        }
    }
};

QTEST_APPLESS_MAIN(TstRedirect)
#include "tst_redirect.moc"
