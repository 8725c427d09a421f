/*
 * Ends the event loop with an exit code that tells how the start-up went. The router's location
 * changes choose the page to watch, an event filter on that page notices its first paint, and a
 * single-shot timer bounds the wait. Whichever outcome comes first goes through finish(), which
 * ignores the later ones.
 */
#include "shell/first_frame_probe.h"

#include "shell/router.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <cstdio>

namespace dersova {

FirstFrameProbe::FirstFrameProbe(Router *router, int timeoutMs, QObject *parent)
    : QObject(parent), m_router(router)
{
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this,
            [this] { finish(1, "dersova: the sign-in screen was not painted in time"); });
    m_deadline.start(timeoutMs);
    connect(router, &Router::locationChanged, this, &FirstFrameProbe::follow);
    // The router may have moved before the connection was made, so its present location is handled
    // as well.
    follow(router->currentLocation());
}

void FirstFrameProbe::follow(const QString &location)
{
    if (m_done || !m_router)
        return;
    if (location == QLatin1String(dashboardRoute)) {
        finish(3, "dersova: a stored sign-in opened the dashboard instead of the sign-in screen");
        return;
    }
    // A repeated report of the page already watched must not install the filter again.
    if (location != QLatin1String(loginRoute) || m_watched == m_router->currentPage())
        return;
    if (m_watched)
        m_watched->removeEventFilter(this);
    m_watched = m_router->currentPage();
    if (m_watched)
        m_watched->installEventFilter(this);
}

bool FirstFrameProbe::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint && watched == m_watched && !m_done) {
        // The page paints first, its children after it: end once this frame is complete and flushed.
        QTimer::singleShot(0, this, [this] { finish(0, "dersova: sign-in screen shown"); });
        // Later paints need not queue another finish().
        m_watched->removeEventFilter(this);
    }
    return QObject::eventFilter(watched, event);
}

void FirstFrameProbe::finish(int code, const char *message)
{
    if (m_done)
        return;
    m_done = true;
    m_deadline.stop();
    std::fprintf(code == 0 ? stdout : stderr, "%s\n", message);
    std::fflush(code == 0 ? stdout : stderr);
    QCoreApplication::exit(code);
}

} // namespace dersova
