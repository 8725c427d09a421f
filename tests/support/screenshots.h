#pragma once
// The pictures of the screenshot tests: written under DERSOVA_SCREENSHOT_DIR as
// "<name>-light.png" / "<name>-dark.png" (into a temporary folder, removed at the end, when it is
// not set: the pictures are drawn and written on every run), and a window with its dialogs over it
// as the user sees them (offscreen, every dialog is a window of its own).
#include <QApplication>
#include <QDir>
#include <QList>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <algorithm>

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

// The visible direct parts of a toolbar overlap nowhere and stay inside it.
inline bool partsApart(QWidget *toolbar, QString *why)
{
    QList<QWidget *> parts;
    for (QWidget *w : toolbar->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (w->isVisible())
            parts << w;
    }
    for (int i = 0; i < parts.size(); ++i) {
        if (!toolbar->rect().contains(parts[i]->geometry())) {
            *why = parts[i]->objectName() + " outside";
            return false;
        }
        for (int j = i + 1; j < parts.size(); ++j) {
            if (parts[i]->geometry().intersects(parts[j]->geometry())) {
                *why = parts[i]->objectName() + " / " + parts[j]->objectName();
                return false;
            }
        }
    }
    return true;
}

// Checks the picture and writes it.
inline void saveScreenshot(const QPixmap &pm, const QString &name, bool dark)
{
    QVERIFY(!pm.isNull());
    QVERIFY(pm.save(QDir(screenshotDir()).filePath(name + (dark ? "-dark.png" : "-light.png"))));
}

// Ready to be grabbed: the window exposed, the theme's cross-fade over (its veil gone) and what
// the show and the layouts posted handled.
[[nodiscard]] inline bool settled(QWidget *window)
{
    if (!QTest::qWaitForWindowExposed(window, 10000))
        return false;
    const bool fadeOver = QTest::qWaitFor([] {
        const auto all = QApplication::allWidgets();
        return std::none_of(all.begin(), all.end(), [](QWidget *w) { return w->objectName() == QLatin1String("themeCrossFade"); });
    }, 10000);
    QCoreApplication::processEvents();
    return fadeOver;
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
