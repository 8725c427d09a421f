/*
 * Paints a circular indicator that either fills to a fraction or spins. The optional value picks
 * the mode: when it is set, paintEvent draws an arc over a faint track; when it is empty, it
 * passes the animation's seconds to the static paintSpinner, which holds no state and so can draw
 * into another widget's painter. The setters store their value and then request a repaint.
 */
#include "ui/widgets/progress_ring.h"

#include "ui/theme/app_theme.h"

#include <QPainter>
#include <QtMath>

namespace dersova {

ProgressRing::ProgressRing(int diameter, QWidget *parent)
    : AnimatedWidget(parent)
    , m_diameter(qMax(8, diameter))
    , m_stroke(qMax(2.0, diameter / 9.0))
{
    setObjectName(QStringLiteral("progressRing"));
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(AppTheme::notifier(), &ThemeNotifier::changed, this, qOverload<>(&QWidget::update));
}

void ProgressRing::setDiameter(int diameter)
{
    // The stroke keeps its width here; only the constructor derives it from the diameter.
    m_diameter = qMax(8, diameter);
    updateGeometry();
    update();
}

void ProgressRing::setStrokeWidth(qreal width)
{
    m_stroke = qMax(1.0, width);
    update();
}

void ProgressRing::setColor(std::optional<QColor> color)
{
    m_color = color;
    update();
}

QColor ProgressRing::effectiveColor() const { return m_color.value_or(AppTheme::current().brandColor); }

void ProgressRing::setValue(std::optional<qreal> value)
{
    if (value)
        value = qBound(0.0, *value, 1.0);
    m_value = value;
    // wantsFrames() reads m_value, so the new value has to be stored before this call.
    updateFrames();
    update();
}

QSize ProgressRing::sizeHint() const { return {m_diameter, m_diameter}; }

void ProgressRing::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal d = qMin(width(), height());
    // A pen is centred on its path, so the box shrinks by half a stroke on each side to keep the
    // ring inside the widget. Diameter 36 gives stroke 4 and a box from 2 to 34.
    const QRectF box((width() - d) / 2 + m_stroke / 2, (height() - d) / 2 + m_stroke / 2, d - m_stroke, d - m_stroke);
    QPen pen(effectiveColor(), m_stroke, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);

    if (m_value) {
        QColor track = effectiveColor();
        track.setAlphaF(0.15);
        p.setPen(QPen(track, m_stroke));
        p.drawEllipse(box);
        p.setPen(pen);
        // Qt counts in sixteenths of a degree, counter-clockwise from three o'clock. 90 * 16 is
        // the top and a negative span runs clockwise: 0.25 gives -1440, a quarter turn.
        p.drawArc(box, 90 * 16, -int(*m_value * 360 * 16));
        return;
    }
    paintSpinner(p, box, m_stroke, effectiveColor(), seconds());
}

void ProgressRing::paintSpinner(QPainter &painter, const QRectF &box, qreal stroke, const QColor &color, qreal seconds)
{
    // The arc turns steadily while its length grows and shrinks.
    const qreal rotation = std::fmod(seconds * 300.0, 360.0);
    const qreal phase = std::fmod(seconds / 1.4, 1.0);
    // Over each 1.4 s cycle the span goes from 20 degrees up to 270 at phase 0.5 and back to 20.
    const qreal span = 20.0 + 250.0 * (0.5 - 0.5 * std::cos(phase * 2 * M_PI));
    const qreal start = rotation + phase * 360.0 * 0.5;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, stroke, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    painter.drawArc(box, int(-start * 16), int(-span * 16));
    painter.restore();
}

} // namespace dersova
