#pragma once
// The router: three full-window pages ("/", "/login", "/dashboard") and the redirect that
// picks one from the sign-in state. Every move between them is the redirect reacting to a
// change of the state; no page navigates by itself.
#include "app/auth_state_source.h"

#include <QPointer>
#include <QStackedWidget>
#include <QString>

#include <functional>
#include <optional>

class QLabel;

namespace dersova {

inline constexpr const char *splashRoute = "/";
inline constexpr const char *loginRoute = "/login";
inline constexpr const char *dashboardRoute = "/dashboard";

// Where to go from `location` in `state`, or nullopt to stay:
// restoring or signing in (initial, loading) -> "/"; not signed in (unauthenticated, error)
// -> "/login"; signed in -> "/dashboard" from "/" and "/login".
std::optional<QString> redirect(const QString &location, const AuthState &state);

// The plain page shown while the stored sign-in is restored: the school icon and a spinner.
class SplashScreen : public QWidget
{
    Q_OBJECT
public:
    explicit SplashScreen(QWidget *parent = nullptr);

private:
    void refreshIcon();
    QLabel *m_icon;
};

class Router : public QStackedWidget
{
    Q_OBJECT
public:
    using PageFactory = std::function<QWidget *()>;
    static constexpr int redirectLimit = 5;

    // Starts at "/" and applies the redirect at once; follows every notification of `source`.
    Router(AuthStateSource *source, PageFactory loginPage, PageFactory dashboardPage, QWidget *parent = nullptr);

    QString currentLocation() const { return m_location; }
    QWidget *currentPage() const { return currentWidget(); }

    // Runs the redirect again from the current location (at most `redirectLimit` hops).
    void refresh();

signals:
    void locationChanged(const QString &location);

private:
    void go(const QString &location);
    QWidget *makePage(const QString &location);

    QPointer<AuthStateSource> m_source;
    PageFactory m_loginPage;
    PageFactory m_dashboardPage;
    QString m_location;
    bool m_refreshing = false;
    bool m_refreshAgain = false;
};

} // namespace dersova
