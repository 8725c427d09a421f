#pragma once
// A painted widget that repaints about 60 times a second while it is visible and wants to move
// (spinners, busy bars); the timer stops while it is hidden.
#include <QBasicTimer>
#include <QElapsedTimer>
#include <QWidget>

namespace dersova {

class AnimatedWidget : public QWidget {
    Q_OBJECT
public:
    explicit AnimatedWidget(QWidget *parent = nullptr);

    // Whether the animation is running now.
    bool isAnimating() const { return m_timer.isActive(); }

protected:
    // Whether the widget wants frames at all (e.g. not while a ring shows a fixed fraction).
    virtual bool wantsFrames() const { return true; }
    // Starts or stops the frames after wantsFrames() may have changed.
    void updateFrames();
    // Seconds since the widget was made, for the animation's phase.
    qreal seconds() const { return m_clock.elapsed() / 1000.0; }

    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    QBasicTimer m_timer;
    QElapsedTimer m_clock;
};

} // namespace dersova
