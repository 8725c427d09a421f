/*
 * Renders SVG resources as single-colour pixmaps, badges, icons, buttons and files for
 * stylesheets. The raw SVG bytes are read once per name and shared by the pixmap and file paths;
 * finished pixmaps go to QPixmapCache under a key holding everything that affects their look.
 * badge() and icon() build on pixmap(), and button() on icon(). A new colour makes a new key, so a
 * theme change needs no clearing, but widgets must ask for their pixmaps again.
 */
#include "ui/icons/icons.h"

#include <QToolButton>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>
#include <QTemporaryDir>

namespace dersova {

namespace {

QString resourcePath(const QString &name) { return QStringLiteral(":/icons/%1.svg").arg(name); }

QByteArray svgBytes(const QString &name)
{
    static QHash<QString, QByteArray> cache;
    auto it = cache.find(name);
    if (it != cache.end())
        return *it;
    QFile f(resourcePath(name));
    QByteArray data;
    if (f.open(QIODevice::ReadOnly))
        data = f.readAll();
    // A name that cannot be read is stored too, as empty bytes, so repeated requests for it do not
    // touch the resource again. Callers take empty bytes as "no such icon".
    cache.insert(name, data);
    return data;
}

} // namespace

bool Icons::has(const QString &name) { return !name.isEmpty() && QFile::exists(resourcePath(name)); }

QStringList Icons::names()
{
    QStringList out;
    QDirIterator it(QStringLiteral(":/icons"), {QStringLiteral("*.svg")}, QDir::Files);
    while (it.hasNext()) {
        it.next();
        out << it.fileInfo().completeBaseName();
    }
    out.sort();
    return out;
}

QPixmap Icons::pixmap(const QString &name, const QColor &color, int size, qreal devicePixelRatio)
{
    if (size <= 0)
        return {};
    if (devicePixelRatio <= 0)
        devicePixelRatio = qApp ? qApp->devicePixelRatio() : 1.0;
    // rgba() includes the alpha, so the faded and the full version of one colour get separate
    // entries.
    const QString key = QStringLiteral("dv-icon|%1|%2|%3|%4").arg(name).arg(color.rgba()).arg(size).arg(devicePixelRatio);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;

    const QByteArray data = svgBytes(name);
    if (data.isEmpty())
        return {};
    QSvgRenderer renderer(data);
    if (!renderer.isValid())
        return {};

    // The image is sized in device pixels: size 20 at ratio 1.5 gives 30 x 30. Setting the ratio
    // on the pixmap below makes it count as 20 logical pixels again. The minimum of 1 avoids a
    // null image when the product rounds to 0.
    const int px = qMax(1, qRound(size * devicePixelRatio));
    QImage img(px, px, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is converted to a pixmap.
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        renderer.render(&p, QRectF(0, 0, px, px));
        // Keep the shape's coverage, replace its colour.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(img.rect(), color);
    }
    QPixmap pm = QPixmap::fromImage(img);
    pm.setDevicePixelRatio(devicePixelRatio);
    QPixmapCache::insert(key, pm);
    return pm;
}

QPixmap Icons::badge(const QString &name, const QColor &color, int size, qreal devicePixelRatio)
{
    if (size <= 0)
        return {};
    if (devicePixelRatio <= 0)
        devicePixelRatio = qApp ? qApp->devicePixelRatio() : 1.0;
    const QString key = QStringLiteral("dv-badge|%1|%2|%3|%4").arg(name).arg(color.rgba()).arg(size).arg(devicePixelRatio);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;
    const int px = qMax(1, qRound(size * devicePixelRatio));
    QImage img(px, px, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        QColor tint = color;
        // The tint scales with the colour's own alpha: an opaque colour gives 0.12, a
        // half-transparent one 0.06.
        tint.setAlphaF(0.12 * color.alphaF());
        p.setPen(Qt::NoPen);
        p.setBrush(tint);
        p.drawEllipse(QRectF(0, 0, px, px));
        // For size 40 at ratio 2 the badge is 80 pixels wide and the icon 22 logical, so 44 device
        // pixels, which leaves an inset of 18 on each side.
        const int iconSize = qMax(1, qRound(size * 0.55));
        const QPixmap icon = pixmap(name, color, iconSize, devicePixelRatio);
        if (!icon.isNull()) {
            // In the image's own pixels: the icon's device pixel ratio is the badge's.
            const qreal inset = (px - icon.width()) / 2.0;
            p.drawPixmap(QRectF(inset, inset, icon.width(), icon.height()), icon, QRectF(icon.rect()));
        }
    }
    QPixmap pm = QPixmap::fromImage(img);
    pm.setDevicePixelRatio(devicePixelRatio);
    QPixmapCache::insert(key, pm);
    return pm;
}

QIcon Icons::icon(const QString &name, const QColor &color, int size)
{
    QIcon ic;
    if (!has(name))
        return ic;
    QColor faded = color;
    // pixmap() carries the colour's alpha into the result, so lowering it here is enough to fade
    // the icon.
    faded.setAlphaF(color.alphaF() * 0.38);
    for (qreal dpr : {1.0, 2.0}) {
        ic.addPixmap(pixmap(name, color, size, dpr), QIcon::Normal);
        ic.addPixmap(pixmap(name, color, size, dpr), QIcon::Active);
        ic.addPixmap(pixmap(name, faded, size, dpr), QIcon::Disabled);
    }
    return ic;
}

QString Icons::tintedSvgFile(const QString &name, const QColor &color)
{
    // One folder serves the whole run and is removed with its files when the static object is
    // destroyed at exit, so returned paths must not be kept for a later run.
    static QTemporaryDir dir;
    if (!dir.isValid())
        return {};
    const QByteArray data = svgBytes(name);
    if (data.isEmpty())
        return {};
    const QString hex = color.name(QColor::HexRgb).mid(1);
    // The name holds colour and alpha, as in close_336699_255.svg, so an existing file already has
    // the right tint and is reused.
    const QString path = dir.filePath(QStringLiteral("%1_%2_%3.svg").arg(name, hex).arg(color.alpha()));
    if (QFile::exists(path))
        return path;
    QByteArray tinted = data;
    const QByteArray fill = QByteArrayLiteral("<svg fill=\"#") + hex.toLatin1() + QByteArrayLiteral("\" fill-opacity=\"")
        + QByteArray::number(color.alphaF(), 'f', 3) + QByteArrayLiteral("\"");
    // The fill goes on the root element, where shapes without a fill of their own inherit it.
    // Opacity is a separate attribute because the hex part holds no alpha.
    tinted.replace("<svg", fill);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(tinted);
    f.close();
    return path;
}

// The button is created without a parent; the caller must put it in a layout or give it one, or it
// is never deleted.
QToolButton *Icons::button(const QString &name, const QColor &color, const QString &toolTip, const QString &objectName,
                           int iconSize, int buttonSize)
{
    auto *b = new QToolButton;
    b->setObjectName(objectName);
    b->setIcon(icon(name, color, iconSize));
    b->setToolTip(toolTip);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setFixedSize(buttonSize, buttonSize);
    return b;
}

} // namespace dersova
