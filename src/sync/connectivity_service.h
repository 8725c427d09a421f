#pragma once
// Whether the centre's server can be reached: the machine's network state plus the server's
// health check, re-checked every 30 seconds and on every change of the network state.
#include <QCoro/QCoroTask>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>

namespace dersova {

class ApiClient;

// Order matters: the indicators compare against it.
enum class ConnectivityStatus { offline, serverUnreachable, online };

class ConnectivityService : public QObject {
    Q_OBJECT
public:
    explicit ConnectivityService(ApiClient *apiClient, QObject *parent = nullptr);
    ~ConnectivityService() override;

    // Checks once (and waits for it), then follows network changes and the periodic timer.
    QCoro::Task<void> start();
    // Stops the timer and the network subscription; no status is emitted afterwards.
    void stop();
    // One check: no network -> offline; else the health check decides online / serverUnreachable.
    // Emits statusChanged only when the status changes; never throws.
    QCoro::Task<ConnectivityStatus> checkNow();

    ConnectivityStatus status() const { return m_status; }

    // Test hooks: the periodic interval (30 s by default) and the source of "the machine has some
    // network" (by default the platform's network information; where it has no backend, or
    // cannot tell, the machine counts as connected and the health check decides).
    void setCheckInterval(std::chrono::milliseconds interval);
    void setNetworkProbe(std::function<bool()> hasNetwork);

public slots:
    // The machine's network state may have changed: checks again (without waiting).
    void onNetworkChanged();

signals:
    void statusChanged(dersova::ConnectivityStatus status);

private:
    bool machineHasNetwork() const;

    ApiClient *m_apiClient;
    QTimer m_timer;
    ConnectivityStatus m_status = ConnectivityStatus::offline;
    std::function<bool()> m_networkProbe;
    QMetaObject::Connection m_networkSubscription;
    bool m_running = false;
    bool m_stopped = false;
    quint64 m_startedChecks = 0;
    quint64 m_appliedCheck = 0;
};

} // namespace dersova
