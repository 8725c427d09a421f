#pragma once
// Runs a push followed by a pull as one cycle whenever the server becomes reachable, and once
// shortly after start when it is reachable then.
#include "sync/pull_engine.h"
#include "sync/sync_engine.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <optional>

namespace dersova {

struct SyncCycleResult {
    std::optional<SyncResult> push;  // none when the cycle did not run
    std::optional<PullResult> pull;
};

class SyncCoordinator : public QObject {
    Q_OBJECT
public:
    SyncCoordinator(SyncEngine *syncEngine, PullEngine *pullEngine, ConnectivityService *connectivity, QObject *parent = nullptr);

    void start();
    void stop();
    // Push, then pull. Returns an empty result when a cycle is running or the server is not online.
    QCoro::Task<SyncCycleResult> runFullCycle();

    bool isRunning() const { return m_running; }
    void setStartDelay(std::chrono::milliseconds delay);  // tests; 2 s by default

signals:
    void cycleFinished();

private:
    SyncEngine *m_syncEngine;
    PullEngine *m_pullEngine;
    ConnectivityService *m_connectivity;
    QTimer m_startTimer;
    QMetaObject::Connection m_subscription;
    bool m_running = false;
};

} // namespace dersova
