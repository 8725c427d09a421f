/*
 * Draws a small rounded status pill and tells a click from a long press, and also offers a
 * short-lived message bar. set() stores the colour and updates the child widgets, while
 * paintEvent() draws the background from that colour. A left press starts a timer: if it runs out,
 * longPressed is emitted, and an earlier release inside the pill emits clicked.
 */
#include "features/dashboard/status_pill.h"

#include "ui/icons/icons.h"
#include "ui/widgets/progress_ring.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace dersova {

StatusPill::StatusPill(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("statusPill"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *h = new QHBoxLayout(this);
    h->setContentsMargins(10, 5, 12, 5);
    h->setSpacing(6);
    m_dot = new QLabel;
    m_dot->setFixedSize(8, 8);
    m_icon = new QLabel;
    m_icon->setFixedSize(14, 14);
    m_ring = new ProgressRing(12);
    m_ring->setStrokeWidth(2);
    m_label = new QLabel;
    m_label->setObjectName(QStringLiteral("statusPillLabel"));
    QFont f = m_label->font();
    f.setPixelSize(11);
    f.setWeight(QFont::DemiBold);
    m_label->setFont(f);
    h->addWidget(m_dot);
    h->addWidget(m_icon);
    h->addWidget(m_ring);
    h->addWidget(m_label);
    m_press.setSingleShot(true);
    m_press.setInterval(longPressMs);
    connect(&m_press, &QTimer::timeout, this, [this] {
        m_longFired = true;
        Q_EMIT longPressed();
    });
}

void StatusPill::set(const QColor &color, Mark mark, const QString &iconName, const QString &label, const QString &tooltip)
{
    m_color = color;
    // One of the three marks is shown at a time; the hidden ones take no room in the layout.
    m_dot->setVisible(mark == Mark::dot);
    m_dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;").arg(color.name()));
    m_icon->setVisible(mark == Mark::icon);
    if (mark == Mark::icon)
        m_icon->setPixmap(Icons::pixmap(iconName, color, 14));
    m_ring->setVisible(mark == Mark::ring);
    m_ring->setColor(color);
    m_label->setText(label);
    m_label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name()));
    setToolTip(tooltip);
    // The child widgets redraw themselves, but the fill and border come from m_color in
    // paintEvent() and need this request.
    update();
}

QString StatusPill::label() const { return m_label->text(); }

void StatusPill::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = m_color;
    fill.setAlphaF(0.10);
    QColor border = m_color;
    border.setAlphaF(0.30);
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    // The half-pixel inset keeps the 1-pixel border inside the widget. A pill 24 high gives a
    // rectangle of 23 and a radius of 11.5, so its ends are fully round.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.drawRoundedRect(r, qMin(20.0, r.height() / 2), qMin(20.0, r.height() / 2));
}

void StatusPill::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    m_longFired = false;
    m_press.start();
}

void StatusPill::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    // Read before stop(), which would make it false. A timer that has already run out is inactive
    // too, so a long press is not followed by a click.
    const bool wasPressing = m_press.isActive();
    m_press.stop();
    if (wasPressing && !m_longFired && rect().contains(e->position().toPoint()))
        Q_EMIT clicked();
}

void showStatusBar(QWidget *anchor, const QString &text, const QColor &color, int durationMs)
{
    if (!anchor)
        return;
    QWidget *win = anchor->window();
    auto *bar = new QLabel(text, win);
    bar->setObjectName(QStringLiteral("statusResultBar"));
    bar->setStyleSheet(QStringLiteral("QLabel#statusResultBar { background: %1; color: white; border-radius: 8px; padding: 10px 18px; font-weight: 600; }")
                           .arg(color.name()));
    bar->adjustSize();
    // Centred, 24 above the bottom edge: in an 800 by 600 window a 200 by 40 bar goes to 300, 536.
    // The place is worked out once and does not follow a resize.
    bar->move((win->width() - bar->width()) / 2, win->height() - bar->height() - 24);
    bar->show();
    bar->raise();
    QPointer<QLabel> guard(bar);
    // With the bar as context object, the timer's call is dropped if the window destroys the bar
    // first.
    QTimer::singleShot(durationMs, bar, [guard] {
        if (guard)
            guard->deleteLater();
    });
}

} // namespace dersova
