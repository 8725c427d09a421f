#pragma once
// The pictures of the screenshot tests: written under DERSOVA_SCREENSHOT_DIR as
// "<name>-light.png" / "<name>-dark.png", and a window with its dialogs over it as the user sees
// them (offscreen, every dialog is a window of its own).
#include <QDir>
#include <QList>
#include <QPainter>
#include <QPixmap>
#include <QTest>
#include <QWidget>

namespace dersova::test {

inline QString screenshotDir() { return qEnvironmentVariable("DERSOVA_SCREENSHOT_DIR"); }

// Checks the picture, and writes it when a folder is named.
inline void saveScreenshot(const QPixmap &pm, const QString &name, bool dark)
{
    QVERIFY(!pm.isNull());
    if (!screenshotDir().isEmpty())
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
