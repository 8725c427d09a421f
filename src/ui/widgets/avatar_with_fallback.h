#pragma once
// A person's photo in a circle, or the initial of the name when there is no photo or it fails.
#include "ui/widgets/network_image.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <optional>

class QPainter;

namespace dersova {

class AvatarWithFallback : public QWidget {
    Q_OBJECT
public:
    // baseUrl: the server's base URL (the photo address is made from it and photoPath).
    AvatarWithFallback(const QString &name, const std::optional<QString> &photoPath, const QUrl &baseUrl,
                       int radius = 16, const QColor &color = QColor(), QWidget *parent = nullptr);

    // First character of the trimmed name in upper case, "?" for an empty name.
    static QString initialOf(const QString &name);

    void setName(const QString &name);
    // An empty or missing path shows the initial only.
    void setPhoto(const std::optional<QString> &photoPath, std::optional<qint64> cacheBust = std::nullopt);
    void setColor(const QColor &color);
    // Fill strength of the circle (0.15 by default) and the initial's pixel size (12 by default).
    void setTint(qreal alpha);
    void setInitialPixelSize(int px);

    QString initial() const { return initialOf(m_name); }
    NetworkImageLoader::State photoState() const { return m_loader->state(); }
    QUrl photoUrl() const { return m_loader->url(); }

    QSize sizeHint() const override { return {2 * m_radius, 2 * m_radius}; }

    // Paints the circle: `photo` cropped into it when not null, else the tinted circle with the
    // name's initial. Shared by this widget and the table cells that show an avatar.
    static void paint(QPainter &p, const QRectF &circle, const QString &name, const QImage &photo, const QColor &color,
                      qreal tint = 0.15, int initialPixelSize = 12, QFont font = QFont());
    // The same as a transparent picture of 2 * radius logical pixels.
    static QPixmap render(const QString &name, const QImage &photo, int radius, const QColor &color, qreal devicePixelRatio);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_name;
    QUrl m_baseUrl;
    int m_radius;
    QColor m_color;
    qreal m_tint = 0.15;
    int m_initialPx = 12;
    NetworkImageLoader *m_loader;
};

} // namespace dersova
