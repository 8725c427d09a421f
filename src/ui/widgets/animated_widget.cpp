/*
 * Runs a repaint timer only while the widget is visible and wantsFrames() agrees: show and hide
 * events re-check this through updateFrames(), and each tick asks for a repaint.
 */
#include "ui/widgets/animated_widget.h"

#include <QTimerEvent>

namespace dersova {

AnimatedWidget::AnimatedWidget(QWidget *parent) : QWidget(parent) { m_clock.start(); }

void AnimatedWidget::updateFrames()
{
    const bool run = isVisible() && wantsFrames();
    // A timer that already runs is left alone, so repeated calls do not restart its interval.
    if (run && !m_timer.isActive())
        m_timer.start(16, Qt::PreciseTimer, this);
    else if (!run)
        m_timer.stop();
}

void AnimatedWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    updateFrames();
}

void AnimatedWidget::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    updateFrames();
}

void AnimatedWidget::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_timer.timerId())
        update();
    else
        QWidget::timerEvent(event);
}

} // namespace dersova
