// Start-up time: from the creation of the QApplication to the first painted frame of the main
// window showing the sign-in screen (offscreen platform), in the light and the dark theme, next to
// a bare window for reference. Every run is a fresh process (the parent re-runs this program with
// --once <mode>), so fonts, styles and plugins load cold-in-process as they do at a real start.
// Prints the median of the runs and the median peak resident memory.
#include "data/local/memory_secure_store.h"
#include "data/local/token_storage.h"
#include "data/remote/api_client.h"
#include "data/remote/endpoints/auth_api.h"
#include "data/remote/endpoints/branding_api.h"
#include "data/repositories/auth_repository_impl.h"
#include "shell/main_window.h"
#include "features/auth/auth_controller.h"
#include "features/auth/login_screen.h"
#include "ui/theme/stylesheet.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace dersova;

namespace {

constexpr int kRuns = 7;

// Peak resident memory of this process in MB, or -1 where it cannot be read.
double peakRssMb()
{
#ifdef Q_OS_LINUX
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
#endif
    return -1;
}

// A port on 127.0.0.1 where nothing listens, so the sign-in stack never reaches a server.
quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

// Notes the first paint of any widget in `window`; once the event loop is back (the whole frame
// painted and flushed) it stops the loop.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(QWidget *window) : m_window(window) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_seen && event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->window() == m_window) {
            m_seen = true;
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return false;
    }

private:
    QWidget *m_window;
    bool m_seen = false;
};

int runOnce(int argc, char **argv, const QByteArray &mode)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QElapsedTimer timer;
    timer.start();
    QApplication app(argc, argv);

    std::unique_ptr<QWidget> window;
    MemorySecureStore store;
    TokenStorage tokens(&store);
    std::unique_ptr<ApiClient> client;
    std::unique_ptr<AuthApi> authApi;
    std::unique_ptr<BrandingApi> branding;
    std::unique_ptr<AuthRepositoryImpl> repo;
    std::unique_ptr<AuthController> controller;

    if (mode == "bare") {
        window = std::make_unique<QWidget>();
    } else {
        loadAppFonts();
        applyTheme(mode == "dark" ? AppTheme::dark() : AppTheme::light());
        client = std::make_unique<ApiClient>(
            QUrl(QStringLiteral("http://127.0.0.1:%1/api/v1").arg(closedPort())), &tokens);
        authApi = std::make_unique<AuthApi>(client.get());
        branding = std::make_unique<BrandingApi>(client.get());
        repo = std::make_unique<AuthRepositoryImpl>(authApi.get(), &tokens);
        controller = std::make_unique<AuthController>(repo.get());
        auto main = std::make_unique<MainWindow>();
        main->setContent(new LoginScreen(controller.get(), branding.get(), true));
        window = std::move(main);
    }
    window->resize(1280, 800);
    FirstPaint watcher(window.get());
    app.installEventFilter(&watcher);
    window->show();
    QTimer::singleShot(10000, &app, &QCoreApplication::quit);  // never wait for ever
    app.exec();
    const double ms = timer.nsecsElapsed() / 1e6;
    std::printf("%.3f %.1f\n", ms, peakRssMb());
    std::fflush(stdout);
    return 0;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "--once") == 0)
        return runOnce(argc, argv, QByteArray(argv[2]));

    QCoreApplication app(argc, argv);
    const QString self = QCoreApplication::applicationFilePath();
    std::printf("start-up to the first painted frame (offscreen, %d fresh processes each, median)\n", kRuns);
    for (const char *mode : {"bare", "light", "dark"}) {
        std::vector<double> times, rss;
        for (int i = 0; i < kRuns + 1; ++i) {
            QProcess child;
            child.start(self, {QStringLiteral("--once"), QString::fromLatin1(mode)});
            if (!child.waitForFinished(60000) || child.exitCode() != 0) {
                std::printf("%s: run failed\n", mode);
                return 1;
            }
            const QList<QByteArray> parts = child.readAllStandardOutput().trimmed().split('\n').constLast().split(' ');
            if (i == 0)
                continue;  // the first run warms the disk cache
            times.push_back(parts.value(0).toDouble());
            rss.push_back(parts.value(1).toDouble());
        }
        const double r = median(rss);
        const char *what = std::strcmp(mode, "bare") == 0 ? "bare QWidget window" :
                           std::strcmp(mode, "light") == 0 ? "sign-in screen, light theme" :
                                                              "sign-in screen, dark theme";
        if (r < 0)
            std::printf("%-30s %8.1f ms   peak RSS n/a\n", what, median(times));
        else
            std::printf("%-30s %8.1f ms   peak RSS %.1f MB\n", what, median(times), r);
    }
    return 0;
}
