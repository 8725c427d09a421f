// Start-up of the real program against the floor, whole processes side by side: the `dersova`
// executable with --quit-at-sign-in (main, container, database, router, sign-in screen; a fresh
// home folder each run, so no stored sign-in, theme or cache; the credential store's bus hidden as
// in scripts/run.sh; the build's server address, which the sign-in screen only asks in the
// background) against `bare_window`, a bare QWidget window that quits on its first paint. Both
// on the offscreen platform. Time from the spawn to the end of the child; peak memory is the
// child's ru_maxrss. The runs alternate; the first pair warms the disk cache. Medians.
#include "bench_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>

namespace {

constexpr double kTimeTarget = 1.5;     // × the bare window
constexpr double kMemoryTargetMb = 15;  // MB above the bare window

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = qEnvironmentVariableIntValue("BENCH_RUNS") > 0 ? qEnvironmentVariableIntValue("BENCH_RUNS") : 10;
    const QString program = QStringLiteral(DERSOVA_EXE);
    const QString bare = QStringLiteral(BARE_WINDOW_EXE);
    QTemporaryDir scratch;

    std::vector<double> realMs, realMb, bareMs, bareMb, realCpu, bareCpu;
    for (int i = 0; i <= runs; ++i) {
        const QString home = scratch.filePath(QStringLiteral("home%1").arg(i));
        QDir().mkpath(home);
        const QStringList env = {QStringLiteral("QT_QPA_PLATFORM=offscreen"), QStringLiteral("HOME=") + home,
                                 QStringLiteral("XDG_CONFIG_HOME=") + home + QStringLiteral("/.config"),
                                 QStringLiteral("XDG_DATA_HOME=") + home + QStringLiteral("/.local/share"),
                                 QStringLiteral("XDG_CACHE_HOME=") + home + QStringLiteral("/.cache"),
                                 QStringLiteral("DBUS_SESSION_BUS_ADDRESS=disabled:")};
        const bench::ChildRun b = bench::runChild(bare, {}, env);
        const bench::ChildRun r = bench::runChild(program, {QStringLiteral("--quit-at-sign-in")}, env);
        if (!b.ok || !r.ok) {
            std::printf("start-up run failed (bare exit %d, program exit %d)\n", b.exitCode, r.exitCode);
            return 1;
        }
        if (i == 0)
            continue;
        bareMs.push_back(b.wallMs);
        bareMb.push_back(b.peakRssMb);
        bareCpu.push_back(b.cpuMs);
        realCpu.push_back(r.cpuMs);
        realMs.push_back(r.wallMs);
        realMb.push_back(r.peakRssMb);
    }
    const double bt = bench::median(bareMs), rt = bench::median(realMs);
    const double bm = bench::median(bareMb), rm = bench::median(realMb);
    std::printf("start-up to the first painted frame of the sign-in screen, then quit (offscreen, %d runs each, medians)\n", runs);
    std::printf("  bare QWidget window        %7.1f ms   peak RSS %6.1f MB   CPU %6.1f ms\n", bt, bm, bench::median(bareCpu));
    std::printf("  dersova --quit-at-sign-in  %7.1f ms   peak RSS %6.1f MB   CPU %6.1f ms\n", rt, rm, bench::median(realCpu));
    bench::result("startup-time", QStringLiteral("%1 ms").arg(rt, 0, 'f', 1), QStringLiteral("%1 ms").arg(bt, 0, 'f', 1),
                  QStringLiteral("%1x").arg(rt / bt, 0, 'f', 2), QStringLiteral("<= %1x").arg(kTimeTarget));
    bench::result("startup-memory", QStringLiteral("%1 MB").arg(rm, 0, 'f', 1), QStringLiteral("%1 MB").arg(bm, 0, 'f', 1),
                  QStringLiteral("+%1 MB").arg(rm - bm, 0, 'f', 1), QStringLiteral("<= +%1 MB").arg(kMemoryTargetMb));
    return 0;
}
