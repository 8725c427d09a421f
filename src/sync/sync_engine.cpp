/*
 * Drains the queue of local changes to the server and publishes a state, a busy flag and a pending
 * count. A run goes from syncNow() to runQueue(), which hands each row to processOperation() and
 * send(); the optional failure that comes back decides whether the row is removed or marked for
 * another attempt. m_busy admits one run at a time and also steers refreshState(), so the order in
 * which it is cleared matters. Failures of a row stay with that row, while failures of the queue
 * itself end the run in the error state.
 */
#include "sync/sync_engine.h"

#include "core/errors/outcome.h"
#include "core/utils/wire.h"
#include "data/local/app_database.h"
#include "data/local/secure_store.h"
#include "data/remote/api_client.h"
#include "data/remote/failure_mapping.h"
#include "data/repositories/settings_repository_impl.h"
#include "sync/sync_tables.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <stdexcept>

namespace dersova {

SyncEngine::SyncEngine(ApiClient *apiClient, ConnectivityService *connectivity, AppDatabase *database,
                       SecureStore *secureStore, QObject *parent)
    : QObject(parent)
    , m_apiClient(apiClient)
    , m_connectivity(connectivity)
    , m_database(database)
    , m_secureStore(secureStore)
{
    // A change queued (or sent) anywhere shows in the pending count at once, not only at the next
    // connectivity change. During a push run the run itself decides the state.
    connect(database->queueNotifier(), &QueueNotifier::queueChanged, this, [this] {
        // The pointer is passed as a parameter, not captured: a coroutine copies its parameters
        // into its own frame, whereas the captures would die with this temporary lambda at the
        // first suspension.
        [](QPointer<SyncEngine> self) -> QCoro::Task<void> {
            if (!self)
                co_return;
            QCoro::Task<void> step = self->m_busy ? self->publishCount() : self->refreshState();
            co_await settle(std::move(step));
        }(this);
    });
}

QString SyncEngine::pendingApiKeyKey()
{
    return QString::fromLatin1(SettingsRepositoryImpl::kPendingApiKeyKey);
}

QString SyncEngine::extractError(const QJsonValue &body)
{
    // A body that is not an object is taken as the message itself.
    const QJsonValue taken = body.isObject() ? body.toObject().value(QStringLiteral("message")) : body;
    return wire::asText(taken);
}

QCoro::Task<void> SyncEngine::start()
{
    QPointer<SyncEngine> self(this);
    QCoro::Task<void> refreshing = refreshState();
    // The refresh is settled, so a failed count does not keep the engine from following
    // connectivity. The subscription is made after it, and only if the engine still exists.
    co_await settle(std::move(refreshing));
    if (!self)
        co_return;
    disconnect(m_subscription);
    m_subscription = connect(m_connectivity, &ConnectivityService::statusChanged, this, &SyncEngine::onConnectivity);
}

void SyncEngine::stop()
{
    disconnect(m_subscription);
}

void SyncEngine::onConnectivity(ConnectivityStatus status)
{
    if (status == ConnectivityStatus::online) {
        syncNow();
    } else {
        [](QPointer<SyncEngine> self) -> QCoro::Task<void> {
            if (!self)
                co_return;
            QCoro::Task<void> refreshing = self->refreshState();
            co_await settle(std::move(refreshing));
        }(this);
    }
}

void SyncEngine::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged(busy);
}

QCoro::Task<void> SyncEngine::publishCount()
{
    QPointer<SyncEngine> self(this);
    const int count = co_await m_database->pendingCount();
    if (!self)
        co_return;
    m_pendingCount = count;
    emit pendingCountChanged(count);
}

QCoro::Task<void> SyncEngine::setState(SyncState state)
{
    // The state signal is sent only on a change, but the count is read again each time, because
    // the queue can shrink or grow while the state stays the same.
    if (state != m_state) {
        m_state = state;
        emit stateChanged(state);
    }
    co_await publishCount();
}

QCoro::Task<void> SyncEngine::refreshState()
{
    QPointer<SyncEngine> self(this);
    co_await publishCount();
    if (!self)
        co_return;
    // An empty queue gives idle even when offline, and this also replaces an earlier error state.
    // With 3 rows waiting, offline gives pendingOffline, online gives syncing during a run and
    // idle outside one.
    SyncState next = SyncState::idle;
    if (m_pendingCount > 0) {
        if (m_connectivity->status() == ConnectivityStatus::online)
            next = m_busy ? SyncState::syncing : SyncState::idle;
        else
            next = SyncState::pendingOffline;
    }
    co_await setState(next);
}

QCoro::Task<SyncResult> SyncEngine::syncNow()
{
    if (m_busy)
        co_return SyncResult{};
    QPointer<SyncEngine> self(this);
    if (m_connectivity->status() != ConnectivityStatus::online) {
        QCoro::Task<void> waiting = setState(SyncState::pendingOffline);
        co_await settle(std::move(waiting));
        co_return SyncResult{};
    }
    setBusy(true);  // before any waiting, so that a second call meanwhile returns at once
    QCoro::Task<SyncResult> run = runQueue();
    const Settled<SyncResult> done = co_await settle(std::move(run));
    if (done.ok())
        co_return *done.value;
    // A total of 0 with 1 failed marks a run that broke outside the handling of its rows.
    if (!self)
        co_return SyncResult{0, 0, 1};
    // A run that threw may have left the flag set, and then no later run could start. If it was
    // already cleared, setBusy() does nothing.
    setBusy(false);
    QCoro::Task<void> failed = setState(SyncState::error);
    co_await settle(std::move(failed));
    co_return SyncResult{0, 0, 1};
}

QCoro::Task<SyncResult> SyncEngine::runQueue()
{
    // Only a signed-in session pushes: without a token every row would be refused with a 401.
    const bool signedIn = co_await m_apiClient->hasToken();
    if (!signedIn) {
        // Cleared before the refresh, because refreshState() would otherwise report syncing for
        // waiting rows although nothing is being sent.
        setBusy(false);
        co_await refreshState();
        co_return SyncResult{};
    }
    co_await setState(SyncState::syncing);
    const QList<SyncQueueRow> rows = co_await m_database->pendingOperations();
    if (rows.isEmpty()) {
        co_await setState(SyncState::idle);
        setBusy(false);
        co_return SyncResult{};
    }
    SyncResult result;
    result.total = int(rows.size());
    for (const SyncQueueRow &row : rows) {
        const std::optional<RowFailure> failure = co_await processOperation(row);
        if (!failure) {
            co_await m_database->removeSyncQueueItem(row.id);
            ++result.succeeded;
            continue;
        }
        const bool spends = failure->spendsRetry();
        // The count is the one read before this attempt. With maxRetries 3, a row read with
        // retryCount 2 goes back to pending and one read with 3 becomes failed; a 401 or 403
        // leaves either of them pending.
        const bool exhausted = spends && row.retryCount >= row.maxRetries;
        const QString status = exhausted ? QStringLiteral("failed") : QStringLiteral("pending");
        co_await m_database->markSyncQueueItem(row.id, status, failure->text, spends);
        ++result.failed;
        // After this break succeeded plus failed can be less than total: 5 rows with a 401 on the
        // second give 5, 1, 1.
        if (failure->status == 401)
            break;  // the session is no longer valid: the other rows wait for the next sign-in
    }
    setBusy(false);
    co_await refreshState();
    co_return result;
}

QCoro::Task<std::optional<SyncEngine::RowFailure>> SyncEngine::processOperation(SyncQueueRow row)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(row.payload.toUtf8(), &parseError);
    // A row that cannot be sent is a failed attempt like any other: it spends its budget and the
    // rows behind it still go out.
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        co_return RowFailure{QStringLiteral("Növbədəki yazının məzmunu JSON obyekt deyil")};
    QCoro::Task<std::optional<RowFailure>> sending = send(std::move(row), document.object());
    const Settled<std::optional<RowFailure>> sent = co_await settle(std::move(sending));
    if (sent.ok())
        co_return *sent.value;
    if (const std::optional<TransportError> e = transportError(sent.error)) {
        // Status 0 stands for a request that got no answer. It is not a refusal, so the response
        // is read below only when there was one, and it does spend a retry.
        const int status = e->status().value_or(0);
        if (isRefusal(status))
            co_return RowFailure{QStringLiteral("Server xətası (%1): ").arg(status) + extractError(e->response()->body), status};
        co_return RowFailure{QStringLiteral("Şəbəkə xətası: ") + transportErrorText(*e), status};
    }
    co_return RowFailure{errorTextForm(sent.error)};
}

QCoro::Task<std::optional<SyncEngine::RowFailure>> SyncEngine::send(SyncQueueRow row, QJsonObject body)
{
    const SyncTable table = syncTable(row.tableName);
    const std::optional<SyncTable::PendingSecret> secret = table.pendingSecret;
    std::optional<QString> sentSecret;
    // take() also removes the marker, so this local note never reaches the server.
    const bool needsSecret = secret && body.take(secret->marker).toBool();
    if (secret && row.operation == secret->operation && m_secureStore) {
        sentSecret = co_await m_secureStore->read(secret->storeKey);
        if (sentSecret)
            body.insert(secret->member, *sentSecret);
    }
    // Stops before the request: an update accepted without its key would count as done and leave
    // the queue, though the key never went out.
    if (needsSecret && !sentSecret)
        co_return RowFailure{QStringLiteral("Növbədəki dəyişikliyin API açarı itib: açarı yenidən daxil edib saxlayın")};

    // A row can go out twice (the process may end between the server's answer and the row's
    // removal), so every operation is safe to repeat: a create names its record's uuid (the server
    // answers a repeated create as done), and a delete of a record already gone is done.
    const bool isCreate = row.operation == QLatin1String("create");
    const bool isDelete = row.operation == QLatin1String("delete");
    // A uuid already in the payload wins over the row's own.
    if (isCreate && !row.recordUuid.isEmpty() && !body.contains(QLatin1String("uuid")))
        body.insert(QStringLiteral("uuid"), row.recordUuid);

    // The table's resource gives the path: a students create goes to "/students", a delete to
    // "/students/" plus the uuid, and a settings row starts from "/settings/center".
    const QString path = QLatin1Char('/') + table.resource;
    HttpResponse response;
    if (isCreate)
        response = co_await m_apiClient->post(path, body);
    else if (row.operation == QLatin1String("update"))
        response = co_await m_apiClient->put(path + QLatin1Char('/') + row.recordUuid, body);
    else if (isDelete)
        response = co_await m_apiClient->del(path + QLatin1Char('/') + row.recordUuid);
    else
        co_return RowFailure{QStringLiteral("Naməlum əməliyyat: ") + row.operation};

    const int status = response.status;
    // This test has to come before isRefusal(), which also lists 404; for an update a 404 remains
    // a failure.
    if ((status >= 200 && status <= 299) || (isDelete && status == 404)) {
        if (sentSecret) {
            // Only the secret that went out is cleared; a newer one saved meanwhile stays.
            QCoro::Task<void> clearing = clearSecret(secret->storeKey, *sentSecret);
            co_await attempt(std::move(clearing));
        }
        co_return std::nullopt;
    }
    if (isRefusal(status))
        co_return RowFailure{QStringLiteral("Server xətası (%1): ").arg(status) + extractError(response.body), status};
    co_return RowFailure{QStringLiteral("Şəbəkə xətası: HTTP %1").arg(status), status};
}

// Both strings are taken by value because the coroutine still needs them after its first wait. If
// the store no longer holds a value, the comparison is false and nothing is removed.
QCoro::Task<void> SyncEngine::clearSecret(QString storeKey, QString sent)
{
    const std::optional<QString> current = co_await m_secureStore->read(storeKey);
    if (current == sent)
        co_await m_secureStore->remove(storeKey);
}

// Chooses only the wording of a failure and whether the server's message is added; the retry
// budget is decided separately by spendsRetry(). A 422 is a refusal that spends a retry, a 403 one
// that does not.
bool SyncEngine::isRefusal(int status)
{
    return status == 401 || status == 403 || status == 404 || status == 422;
}

} // namespace dersova
