#pragma once
// The outlined Material icons compiled into the program, tinted to any colour at any size.
#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringList>

class QToolButton;

namespace dersova {

class Icons
{
public:
    // True when ":/icons/<name>.svg" exists.
    static bool has(const QString &name);
    // Every icon name available (sorted).
    static QStringList names();

    // The icon rendered at size x size logical pixels in the colour, for the given device pixel
    // ratio (0 = the application's). Cached; an unknown name gives a null pixmap.
    static QPixmap pixmap(const QString &name, const QColor &color, int size, qreal devicePixelRatio = 0);
    // The icon in its colour on a round badge of that colour at 12 % (e.g. a ledger line's arrow),
    // size x size logical pixels, the icon at a little over half of it. Cached; an unknown name
    // gives the badge alone.
    static QPixmap badge(const QString &name, const QColor &color, int size, qreal devicePixelRatio = 0);
    // A QIcon holding the tinted pixmap (normal) and a faded one (disabled), at 1x and 2x.
    static QIcon icon(const QString &name, const QColor &color, int size = 20);

    // A tinted copy of the SVG written to a private temporary folder, for stylesheet url(...).
    // Returns an empty string for an unknown name.
    static QString tintedSvgFile(const QString &name, const QColor &color);

    // A flat square button showing only the icon (hand cursor, the tooltip, the object name).
    static QToolButton *button(const QString &name, const QColor &color, const QString &toolTip, const QString &objectName,
                               int iconSize = 20, int buttonSize = 36);
};

} // namespace dersova
