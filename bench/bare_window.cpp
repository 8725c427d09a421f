// The floor of the start-up benchmark: a bare Qt Widgets window that quits once its first frame
// has been painted, the least any Qt Widgets program does to show a window.
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {

class FirstPaintQuits : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!m_seen) {
            m_seen = true;
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
    }

private:
    bool m_seen = false;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    FirstPaintQuits window;
    window.resize(1280, 800);
    window.show();
    QTimer::singleShot(60000, &app, [] { QCoreApplication::exit(1); });
    return app.exec();
}
