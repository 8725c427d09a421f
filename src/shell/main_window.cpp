#include "shell/main_window.h"

#include "ui/theme/app_theme.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

namespace dersova {

MainWindow::MainWindow(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("mainWindow"));
    setAttribute(Qt::WA_StyledBackground, true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

void MainWindow::setContent(QWidget *content)
{
    if (m_content) {
        layout()->removeWidget(m_content);
        m_content->deleteLater();
    }
    m_content = content;
    if (content)
        layout()->addWidget(content);
}

QRect MainWindow::startGeometry(const QRect &available)
{
    // What a system's title bar and borders usually add (Windows 10/11: about 31 + 8 px).
    constexpr int frameWidth = 16;
    constexpr int frameHeight = 40;
    const int width = std::max(minimumWidth, std::min(initialWidth, available.width() - frameWidth));
    const int height = std::max(minimumHeight, std::min(initialHeight, available.height() - frameHeight));
    const int x = available.left() + std::max(0, (available.width() - width - frameWidth) / 2);
    const int y = available.top() + std::max(0, (available.height() - height - frameHeight) / 2);
    return QRect(x, y, width, height);
}

void MainWindow::applyWindowOptions()
{
    // The system's normal title bar with its window buttons.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    setWindowState(windowState() & ~(Qt::WindowFullScreen | Qt::WindowMaximized | Qt::WindowMinimized));
    QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect start = startGeometry(screen->availableGeometry());
        resize(start.size());
        move(start.topLeft());
    } else {
        resize(initialWidth, initialHeight);
    }
    setMinimumSize(minimumWidth, minimumHeight);
    // The light page background until the stylesheet paints the chosen theme.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, AppTheme::light().bgColor);
    setPalette(pal);
    setAutoFillBackground(true);
    setWindowTitle(QStringLiteral("Dersova"));
}

void MainWindow::showAndFocus()
{
    show();
    raise();
    activateWindow();
    // A page that chose its first field (the sign-in screen's login) keeps it.
    if (!focusWidget())
        setFocus(Qt::ActiveWindowFocusReason);
}

} // namespace dersova
