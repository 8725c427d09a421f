#pragma once
// The one program window: fixed start size, centred, normal title bar, holding the router.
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
    // 1280 x 800, centred on the screen, minimum 960 x 600, page background, title.
    void applyWindowOptions();
    // Shows the window active and gives it the keyboard focus.
    void showAndFocus();

private:
    QWidget *m_content = nullptr;
};

} // namespace dersova
