/*
 * Draws a round avatar: a tinted disc covered by the photo once the loader has it, or else by the
 * name's initial. Most setters store a value and ask for a repaint; setPhoto() instead hands a URL
 * to the loader, whose changed signal brings the repaint. All drawing is in the static paint(),
 * which serves both the widget and render().
 */
#include "ui/widgets/avatar_with_fallback.h"

#include <QLocale>

#include "ui/theme/app_theme.h"

#include <QPainter>

namespace dersova {

// An invalid color, which is the default argument, becomes the theme's brand color once, here;
// setColor() has no such fallback.
AvatarWithFallback::AvatarWithFallback(const QString &name, const std::optional<QString> &photoPath,
                                       const QUrl &baseUrl, int radius, const QColor &color, QWidget *parent)
    : QWidget(parent), m_name(name), m_baseUrl(baseUrl), m_radius(radius),
      m_color(color.isValid() ? color : AppTheme::current().brandColor), m_loader(new NetworkImageLoader(this))
{
    setObjectName(QStringLiteral("avatarWithFallback"));
    setFixedSize(2 * radius, 2 * radius);
    connect(m_loader, &NetworkImageLoader::changed, this, qOverload<>(&QWidget::update));
    setPhoto(photoPath);
}

QString AvatarWithFallback::initialOf(const QString &name)
{
    const QString t = name.trimmed();
    if (t.isEmpty())
        return QStringLiteral("?");
    // A character outside the basic plane takes two UTF-16 units, and cutting after the first
    // would leave half a pair.
    const int len = (t.at(0).isHighSurrogate() && t.size() > 1) ? 2 : 1;
    // Azerbaijani capitals: "ə" → "Ə", "i" → "İ".
    static const QLocale az(QLocale::Azerbaijani, QLocale::Azerbaijan);
    return az.toUpper(t.left(len));
}

void AvatarWithFallback::setName(const QString &name)
{
    m_name = name;
    update();
}

void AvatarWithFallback::setPhoto(const std::optional<QString> &photoPath, std::optional<qint64> cacheBust)
{
    if (photoPath && !photoPath->trimmed().isEmpty())
        m_loader->setUrl(storagePhotoUrl(m_baseUrl, *photoPath, cacheBust));
    else
        m_loader->setUrl(QUrl());
}

void AvatarWithFallback::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void AvatarWithFallback::setTint(qreal alpha)
{
    m_tint = alpha;
    update();
}

void AvatarWithFallback::setInitialPixelSize(int px)
{
    m_initialPx = px;
    update();
}

void AvatarWithFallback::paint(QPainter &p, const QRectF &circle, const QString &name, const QImage &photo,
                               const QColor &color, qreal tint, int initialPixelSize, QFont font)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The alpha goes on a copy, so the initial is still written in the full color.
    QColor fill = color;
    fill.setAlphaF(tint);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(circle);
    if (!photo.isNull()) {
        NetworkImageLoader::drawCover(p, circle, photo, true);
    } else {
        font.setPixelSize(initialPixelSize);
        font.setWeight(QFont::DemiBold);
        p.setFont(font);
        p.setPen(color);
        p.drawText(circle, Qt::AlignCenter, initialOf(name));
    }
    p.restore();
}

QPixmap AvatarWithFallback::render(const QString &name, const QImage &photo, int radius, const QColor &color,
                                   qreal devicePixelRatio)
{
    // Radius 16 at a ratio of 1.5 gives 48 x 48 device pixels, which the painter still addresses
    // as 32 x 32.
    QPixmap pm(QSize(2 * radius, 2 * radius) * devicePixelRatio);
    pm.setDevicePixelRatio(devicePixelRatio);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    paint(p, QRectF(0, 0, 2 * radius, 2 * radius), name, photo, color);
    return pm;
}

void AvatarWithFallback::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // In every state but Loaded a null image goes to paint(), which then draws the initial.
    const bool loaded = m_loader->state() == NetworkImageLoader::State::Loaded;
    paint(p, QRectF(0, 0, 2 * m_radius, 2 * m_radius), m_name, loaded ? m_loader->image() : QImage(), m_color, m_tint,
          m_initialPx, font());
}

} // namespace dersova
