#pragma once
// A circular progress indicator, painted: spinning (indeterminate) or showing a fraction.
#include "ui/widgets/animated_widget.h"

#include <QColor>

#include <optional>

class QPainter;

namespace dersova {

class ProgressRing : public AnimatedWidget
{
    Q_OBJECT
public:
    explicit ProgressRing(int diameter = 36, QWidget *parent = nullptr);

    int diameter() const { return m_diameter; }
    void setDiameter(int diameter);
    qreal strokeWidth() const { return m_stroke; }
    void setStrokeWidth(qreal width);

    // nullopt: the current theme's brand colour (follows theme changes).
    void setColor(std::optional<QColor> color);
    QColor effectiveColor() const;

    // A fraction 0..1 shows a determinate ring; nullopt spins.
    void setValue(std::optional<qreal> value);
    std::optional<qreal> value() const { return m_value; }

    // Draws the indeterminate arc into `box` as it stands `seconds` into its animation (shared
    // with the spinner drawn inside busy buttons).
    static void paintSpinner(QPainter &painter, const QRectF &box, qreal stroke, const QColor &color, qreal seconds);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    // Spins only while indeterminate.
    bool wantsFrames() const override { return !m_value; }

private:
    int m_diameter;
    qreal m_stroke;
    std::optional<QColor> m_color;
    std::optional<qreal> m_value;
};

} // namespace dersova
