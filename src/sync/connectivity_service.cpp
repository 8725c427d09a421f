/*
 * Keeps a connectivity status up to date through checks that run as coroutines and may overlap.
 * Timer ticks, network changes and direct calls lead to checkNow(), which numbers its runs so that
 * an older one finishing late cannot replace a newer result. start() completes a first check
 * before it subscribes to anything, and stop() silences the service without cancelling a check
 * under way.
 */
#include "sync/connectivity_service.h"

#include "data/remote/api_client.h"

#include <QNetworkInformation>
#include <QPointer>

namespace dersova {

ConnectivityService::ConnectivityService(ApiClient *apiClient, QObject *parent)
    : QObject(parent)
    , m_apiClient(apiClient)
{
    m_timer.setInterval(std::chrono::seconds(30));
    connect(&m_timer, &QTimer::timeout, this, [this] { checkNow(); });
}

ConnectivityService::~ConnectivityService() = default;

void ConnectivityService::setCheckInterval(std::chrono::milliseconds interval)
{
    m_timer.setInterval(interval);
}

void ConnectivityService::setNetworkProbe(std::function<bool()> hasNetwork)
{
    m_networkProbe = std::move(hasNetwork);
}

bool ConnectivityService::machineHasNetwork() const
{
    if (m_networkProbe)
        return m_networkProbe();
    const QNetworkInformation *info = QNetworkInformation::instance();
    if (!info)
        return true;
    // Unknown: the backend cannot tell, so the health check decides.
    return info->reachability() != QNetworkInformation::Reachability::Disconnected;
}

QCoro::Task<ConnectivityStatus> ConnectivityService::checkNow()
{
    // The service may be destroyed during the health check; this pointer is then null and no
    // member may be touched.
    QPointer<ConnectivityService> self(this);
    const quint64 generation = ++m_startedChecks;
    ConnectivityStatus found = ConnectivityStatus::offline;
    if (machineHasNetwork()) {
        bool healthy = false;
        try {
            healthy = co_await m_apiClient->healthCheck();
        } catch (...) {
            healthy = false;
        }
        if (!self)
            co_return ConnectivityStatus::serverUnreachable;
        found = healthy ? ConnectivityStatus::online : ConnectivityStatus::serverUnreachable;
    }
    // Checks overlap (timer, network events, the indicator's tap); one that started before the
    // last applied check is stale and only reports what it found.
    if (generation < m_appliedCheck)
        co_return found;
    // If check 2 finishes before check 1, this becomes 2, and check 1 then leaves the status
    // alone.
    m_appliedCheck = generation;
    if (found != m_status) {
        m_status = found;
        // After stop() the status is still recorded, only the signal is held back.
        if (!m_stopped)
            emit statusChanged(found);
    }
    co_return found;
}

QCoro::Task<void> ConnectivityService::start()
{
    QPointer<ConnectivityService> self(this);
    m_running = true;
    m_stopped = false;
    if (!m_networkProbe && !QNetworkInformation::instance())
        QNetworkInformation::loadDefaultBackend();
    co_await checkNow();
    // stop() may have come during the first check; going on would start the timer again.
    if (!self || !m_running)
        co_return;
    if (const QNetworkInformation *info = QNetworkInformation::instance())
        m_networkSubscription = connect(info, &QNetworkInformation::reachabilityChanged, this,
                                        &ConnectivityService::onNetworkChanged);
    m_timer.start();
}

void ConnectivityService::stop()
{
    m_running = false;
    m_stopped = true;
    m_timer.stop();
    disconnect(m_networkSubscription);
}

void ConnectivityService::onNetworkChanged()
{
    if (m_running)
        checkNow();
}

} // namespace dersova
