#pragma once
// The one program window: start size fitted to the screen, centred, normal title bar, holding the
// router.
#include <QWidget>

class QScreen;

namespace dersova {

class MainWindow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int initialWidth = 1280;
    static constexpr int initialHeight = 800;
    static constexpr int minimumWidth = 960;
    static constexpr int minimumHeight = 600;

    explicit MainWindow(QWidget *parent = nullptr);

    // Puts `content` (the router) in the window; the window takes ownership.
    void setContent(QWidget *content);

    // Applies the window options: normal state (not maximised, full-screen or minimised),
    // the start geometry on the window's screen, minimum 960 x 600, page background, title.
    void applyWindowOptions();
    // Where the window starts on a screen whose free area is `available`: 1280 x 800 centred when
    // it fits with the system's title bar and borders around it, else as much as fits (never below
    // 960 x 600), and never above or left of the area, so the title bar can always be reached (a
    // 1366 x 768 laptop). The rectangle's corner is the frame's, its size the window's own.
    static QRect startGeometry(const QRect &available);
    // Shows the window active and gives it the keyboard focus.
    void showAndFocus();

private:
    QWidget *m_content = nullptr;
};

} // namespace dersova
