/*
 * Turns changes of the sign-in state into page changes. A notification reaches refresh(), which
 * follows redirect() to a final location and then calls go() once; go() has makePage() build the
 * page, swaps it in and announces the move. Building a page can call refresh() again, and two
 * flags turn such a nested call into another pass of the outer loop.
 */
#include "shell/router.h"

#include "ui/icons/icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/progress_ring.h"

#include <QLabel>
#include <QVBoxLayout>

namespace dersova {

std::optional<QString> redirect(const QString &location, const AuthState &state)
{
    const QString splash = QLatin1String(splashRoute);
    const QString login = QLatin1String(loginRoute);
    const QString dashboard = QLatin1String(dashboardRoute);

    // 1. Restoring the stored sign-in or signing in: only the splash.
    if (std::holds_alternative<AuthInitial>(state) || std::holds_alternative<AuthLoading>(state))
        return location == splash ? std::nullopt : std::optional<QString>(splash);
    // 2. Nobody signed in: only the sign-in page.
    if (!std::holds_alternative<AuthAuthenticated>(state))
        return location == login ? std::nullopt : std::optional<QString>(login);
    // 3. Signed in: the splash and the sign-in page lead to the dashboard.
    if (location == login || location == splash)
        return dashboard;
    return std::nullopt;
}

// ---------------------------------------------------------------- SplashScreen

SplashScreen::SplashScreen(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("splashScreen"));
    setProperty("page", true);
    setAttribute(Qt::WA_StyledBackground, true);
    auto *layout = new QVBoxLayout(this);
    layout->addStretch(1);
    m_icon = new QLabel(this);
    m_icon->setObjectName(QStringLiteral("splashIcon"));
    m_icon->setFixedSize(64, 64);
    layout->addWidget(m_icon, 0, Qt::AlignHCenter);
    layout->addSpacing(24);
    auto *ring = new ProgressRing(36, this);
    layout->addWidget(ring, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    refreshIcon();
    connect(AppTheme::notifier(), &ThemeNotifier::changed, this, &SplashScreen::refreshIcon);
}

void SplashScreen::refreshIcon()
{
    m_icon->setPixmap(Icons::pixmap(QStringLiteral("school"), AppTheme::current().brandColor, 64));
}

// ---------------------------------------------------------------- Router

Router::Router(AuthStateSource *source, PageFactory loginPage, PageFactory dashboardPage, QWidget *parent)
    : QStackedWidget(parent)
    , m_source(source)
    , m_loginPage(std::move(loginPage))
    , m_dashboardPage(std::move(dashboardPage))
{
    setObjectName(QStringLiteral("router"));
    // Puts a page in place first: without a source refresh() returns at once and this splash
    // stays.
    go(QLatin1String(splashRoute));
    if (source)
        connect(source, &AuthStateSource::authStateChanged, this, &Router::refresh);
    // The source may already hold a settled state that no later signal would report.
    refresh();
}

void Router::refresh()
{
    if (!m_source)
        return;
    // A page built during a move may change the state again: run once more afterwards.
    if (m_refreshing) {
        m_refreshAgain = true;
        return;
    }
    m_refreshing = true;
    do {
        // Cleared before the state is read, so a change during this pass is not lost.
        m_refreshAgain = false;
        QString location = m_location;
        // Only the location moves here, no page is built between hops. Signed in at "/login", the
        // first hop gives "/dashboard" and the second gives nullopt, which ends the loop.
        for (int hop = 0; hop < redirectLimit; ++hop) {
            const std::optional<QString> target = redirect(location, m_source->authState());
            if (!target || *target == location)
                break;
            location = *target;
        }
        if (location != m_location)
            go(location);
    } while (m_refreshAgain && m_source);
    m_refreshing = false;
}

QWidget *Router::makePage(const QString &location)
{
    QWidget *page = nullptr;
    if (location == QLatin1String(loginRoute) && m_loginPage)
        page = m_loginPage();
    else if (location == QLatin1String(dashboardRoute) && m_dashboardPage)
        page = m_dashboardPage();
    // An unknown location, an empty factory or a factory that returns null ends up here, so go()
    // has a widget to show.
    if (!page)
        page = new SplashScreen();
    return page;
}

void Router::go(const QString &location)
{
    QWidget *old = currentWidget();
    // Each visit builds its page anew.
    QWidget *page = makePage(location);
    m_location = location;
    addWidget(page);
    setCurrentWidget(page);
    if (old) {
        // removeWidget() does not delete the page. Its own code may still be running when it
        // caused this move, so the deletion waits for the event loop.
        removeWidget(old);
        old->deleteLater();
    }
    // Sent last, so that listeners already find the new page in currentPage().
    emit locationChanged(location);
}

} // namespace dersova
