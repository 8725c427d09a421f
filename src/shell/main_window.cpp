#include "shell/main_window.h"

#include "ui/theme/app_theme.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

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

void MainWindow::applyWindowOptions()
{
    // The system's normal title bar with its window buttons.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    setWindowState(windowState() & ~(Qt::WindowFullScreen | Qt::WindowMaximized | Qt::WindowMinimized));
    resize(initialWidth, initialHeight);
    QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(initialWidth / 2, initialHeight / 2));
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
