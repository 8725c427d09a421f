#pragma once
// The rounded status pill of the top bar (colour at 10 %, border at 30 %, mark and label), with
// click and long-press, and the short coloured result bar that the indicators show.
#include <QColor>
#include <QString>
#include <QTimer>
#include <QWidget>

class QHBoxLayout;
class QLabel;

namespace dersova {

class ProgressRing;

class StatusPill : public QWidget {
    Q_OBJECT
public:
    enum class Mark { dot, icon, ring };

    explicit StatusPill(QWidget *parent = nullptr);

    void set(const QColor &color, Mark mark, const QString &iconName, const QString &label, const QString &tooltip);
    QString label() const;
    QColor color() const { return m_color; }
    // Presses shorter than this are clicks; longer ones are long presses.
    static constexpr int longPressMs = 500;

Q_SIGNALS:
    void clicked();
    void longPressed();

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;

private:
    QColor m_color;
    QLabel *m_dot;
    QLabel *m_icon;
    ProgressRing *m_ring;
    QLabel *m_label;
    QTimer m_press;
    bool m_longFired = false;
};

// A bar at the bottom of the window of `anchor`, in `color`, removed after durationMs.
// objectName "statusResultBar"; its text is the label's text.
void showStatusBar(QWidget *anchor, const QString &text, const QColor &color, int durationMs);

} // namespace dersova
