/*
 * Pairs one push run with one pull run, so local changes go out before the server's are read. The
 * delayed timer, the connectivity signal and direct callers all enter through runFullCycle(),
 * where m_running admits one cycle at a time.
 */
#include "sync/sync_coordinator.h"

#include <QPointer>

namespace dersova {

SyncCoordinator::SyncCoordinator(SyncEngine *syncEngine, PullEngine *pullEngine, ConnectivityService *connectivity, QObject *parent)
    : QObject(parent)
    , m_syncEngine(syncEngine)
    , m_pullEngine(pullEngine)
    , m_connectivity(connectivity)
{
    m_pullEngine->setPushEngine(m_syncEngine);
    m_startTimer.setSingleShot(true);
    m_startTimer.setInterval(std::chrono::seconds(2));
    connect(&m_startTimer, &QTimer::timeout, this, [this] { runFullCycle(); });
}

void SyncCoordinator::setStartDelay(std::chrono::milliseconds delay)
{
    m_startTimer.setInterval(delay);
}

void SyncCoordinator::start()
{
    // Dropping the earlier connection first keeps a repeated start() from leaving two, which would
    // ask for two cycles on each online event.
    disconnect(m_subscription);
    m_subscription = connect(m_connectivity, &ConnectivityService::statusChanged, this, [this](ConnectivityStatus s) {
        if (s == ConnectivityStatus::online)
            runFullCycle();
    });
    if (m_connectivity->status() == ConnectivityStatus::online)
        m_startTimer.start();
}

void SyncCoordinator::stop()
{
    disconnect(m_subscription);
    m_startTimer.stop();
}

QCoro::Task<SyncCycleResult> SyncCoordinator::runFullCycle()
{
    if (m_running || m_connectivity->status() != ConnectivityStatus::online)
        co_return SyncCycleResult{};
    QPointer<SyncCoordinator> self(this);
    m_running = true;
    SyncCycleResult result;
    try {
        result.push = co_await m_syncEngine->syncNow();
        result.pull = co_await m_pullEngine->pullNow();
    } catch (...) {
        // The flag is cleared before the exception goes on; left set, it would make each later
        // cycle return empty.
        if (self)
            m_running = false;
        throw;
    }
    if (self) {
        m_running = false;
        emit cycleFinished();
    }
    co_return result;
}

} // namespace dersova
