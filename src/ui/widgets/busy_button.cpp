/*
 * Switches a push button between its idle look and a busy look with a turning spinner. setBusy()
 * saves the idle look and starts a timer whose ticks redraw the icon through paintFrame();
 * switching off stops the timer and puts the saved look back.
 */
#include "ui/widgets/busy_button.h"

#include "ui/theme/app_theme.h"
#include "ui/widgets/progress_ring.h"

#include <QPainter>
#include <QTimerEvent>
#include <QWindow>

namespace dersova {

namespace {
constexpr int kSpinnerSize = 16;
}

BusyButton::BusyButton(const QString &text, QWidget *parent) : QPushButton(text, parent) {}

BusyButton::BusyButton(const QIcon &icon, const QString &text, QWidget *parent) : QPushButton(icon, text, parent) {}

void BusyButton::setBusy(bool busy, const QString &busyText)
{
    // A repeated call may only change the busy text: saving again would store the busy look as the
    // idle one.
    if (busy == m_busy) {
        if (busy)
            setText(busyText);
        return;
    }
    m_busy = busy;
    if (busy) {
        m_idleText = text();
        m_idleIcon = icon();
        m_idleEnabled = isEnabled();
        m_idleIconSize = iconSize();
        setEnabled(false);
        setText(busyText);
        setIconSize(QSize(kSpinnerSize, kSpinnerSize));
        m_clock.start();
        // The first frame is drawn at once, or the old icon would stay until the first tick 33 ms
        // later.
        paintFrame();
        m_timer.start(33, this);
    } else {
        m_timer.stop();
        setIcon(m_idleIcon);
        setIconSize(m_idleIconSize);
        setText(m_idleText);
        setEnabled(m_idleEnabled);
    }
}

void BusyButton::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_timer.timerId())
        paintFrame();
    else
        QPushButton::timerEvent(event);
}

// The spinner is drawn into the icon, so the style places it exactly where an icon goes, next
// to the text, inside the button. The same frame serves the disabled look (no greying out).
void BusyButton::paintFrame()
{
    // The native window may not exist yet; the widget's own ratio is used until it does.
    const qreal dpr = window() && window()->windowHandle() ? window()->windowHandle()->devicePixelRatio() : devicePixelRatioF();
    QPixmap frame(QSize(kSpinnerSize, kSpinnerSize) * dpr);
    frame.setDevicePixelRatio(dpr);
    frame.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the pixmap is copied into the icon.
        QPainter p(&frame);
        const qreal stroke = 2.0;
        // The pen is centered on the outline, so the box is inset by half a stroke: from 1 to 15
        // within 16 pixels.
        const QRectF box(stroke / 2, stroke / 2, kSpinnerSize - stroke, kSpinnerSize - stroke);
        ProgressRing::paintSpinner(p, box, stroke, fixedColor(FixedColors::disabledButtonText), m_clock.elapsed() / 1000.0);
    }
    QIcon icon;
    icon.addPixmap(frame, QIcon::Normal);
    icon.addPixmap(frame, QIcon::Disabled);
    setIcon(icon);
}

} // namespace dersova
