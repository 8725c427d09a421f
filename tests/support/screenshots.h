#pragma once
// The pictures of the screenshot tests: written under DERSOVA_SCREENSHOT_DIR as
// "<name>-light.png" / "<name>-dark.png" (into a temporary folder, removed at the end, when it is
// not set: the pictures are drawn and written on every run), and a window with its dialogs over it
// as the user sees them (offscreen, every dialog is a window of its own).
#include <QDir>
#include <QList>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

namespace dersova::test {

inline QString screenshotDir()
{
    static const QString dir = [] {
        const QString named = qEnvironmentVariable("DERSOVA_SCREENSHOT_DIR");
        if (!named.isEmpty())
            return named;
        static QTemporaryDir temporary;
        return temporary.path();
    }();
    return dir;
}

// Checks the picture and writes it.
inline void saveScreenshot(const QPixmap &pm, const QString &name, bool dark)
{
    QVERIFY(!pm.isNull());
    QVERIFY(pm.save(QDir(screenshotDir()).filePath(name + (dark ? "-dark.png" : "-light.png"))));
}

// The window (dimmed when asked) with the dialogs where they stand.
inline QPixmap withDialogs(QWidget *window, const QList<QWidget *> &dialogs, bool dim = false)
{
    QPixmap pm = window->grab();
    QPainter p(&pm);
    if (dim)
        p.fillRect(pm.rect(), QColor(0, 0, 0, 90));
    for (QWidget *d : dialogs)
        p.drawPixmap(d->frameGeometry().topLeft() - window->geometry().topLeft(), d->grab());
    return pm;
}

} // namespace dersova::test
