#pragma once
// The push engine: replays the outbound queue (sync_queue) against the server, oldest first,
// 50 rows per run, each row with its own retry budget. Every operation is safe to send again:
// a create carries its record's uuid, and a delete answered 404 counts as done.
#include "sync/connectivity_service.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <optional>

namespace dersova {

class ApiClient;
class AppDatabase;
class SecureStore;
struct SyncQueueRow;

// Order matters: the indicator maps them to its icons.
enum class SyncState { idle, syncing, pendingOffline, error };

struct SyncResult {
    int total = 0;      // rows taken from the queue in this run
    int succeeded = 0;  // rows sent and removed
    int failed = 0;     // rows that failed in this run
    bool operator==(const SyncResult &) const = default;
};

class SyncEngine : public QObject {
    Q_OBJECT
public:
    // The pending messaging key of a queued settings update lives in the secure store under this key.
    static QString pendingApiKeyKey();

    SyncEngine(ApiClient *apiClient, ConnectivityService *connectivity, AppDatabase *database,
               SecureStore *secureStore, QObject *parent = nullptr);

    // Refreshes the state, then follows the connectivity status: online -> syncNow(), anything
    // else -> refresh.
    QCoro::Task<void> start();
    void stop();
    // One push run. A second call while a run is in progress returns 0, 0, 0 at once.
    QCoro::Task<SyncResult> syncNow();

    SyncState state() const { return m_state; }
    bool isBusy() const { return m_busy; }
    // The queue size last published (-1 before the first read).
    int pendingCount() const { return m_pendingCount; }

    // The error text of a rejected request's body: its "message" member's text, or "".
    static QString extractError(const QJsonValue &body);

signals:
    void stateChanged(dersova::SyncState state);
    // Emitted after every state update, even when the size did not change.
    void pendingCountChanged(int count);
    // A push run started (true) or ended (false).
    void busyChanged(bool busy);

private:
    void onConnectivity(ConnectivityStatus status);
    void setBusy(bool busy);
    // The run itself: throws on a failure outside the rows' own handling.
    QCoro::Task<SyncResult> runQueue();
    // A failed attempt: its text, and the answer's status when the server gave one.
    struct RowFailure {
        QString text;
        int status = 0;
        // 401 (no valid session) and 403 (a role that may not make this change): the server did
        // not judge the change itself, so the row keeps its retry budget.
        bool spendsRetry() const { return status != 401 && status != 403; }
    };
    // No value on success, else the failed attempt (a payload that is not a JSON object included).
    QCoro::Task<std::optional<RowFailure>> processOperation(SyncQueueRow row);
    // Sends one queued row (by its table's entry in the sync table registry); throws what the
    // request throws.
    QCoro::Task<std::optional<RowFailure>> send(SyncQueueRow row, QJsonObject body);
    QCoro::Task<void> clearSecret(QString storeKey, QString sent);
    // The answers that mean the server refused the change (as opposed to not taking it at all).
    static bool isRefusal(int status);
    QCoro::Task<void> refreshState();
    QCoro::Task<void> setState(SyncState state);
    QCoro::Task<void> publishCount();

    ApiClient *m_apiClient;
    ConnectivityService *m_connectivity;
    AppDatabase *m_database;
    SecureStore *m_secureStore;
    SyncState m_state = SyncState::idle;
    bool m_busy = false;
    int m_pendingCount = -1;
    QMetaObject::Connection m_subscription;
};

} // namespace dersova
