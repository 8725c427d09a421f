#include "sync/sync_engine.h"

#include "core/errors/failures.h"
#include "data/local/app_database.h"
#include "data/local/secure_store.h"
#include "data/remote/api_client.h"
#include "data/remote/http_types.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <stdexcept>

namespace dersova {

namespace {

QString kindName(TransportErrorKind kind)
{
    switch (kind) {
    case TransportErrorKind::ConnectionError: return QStringLiteral("connectionError");
    case TransportErrorKind::ConnectTimeout: return QStringLiteral("connectionTimeout");
    case TransportErrorKind::SendTimeout: return QStringLiteral("sendTimeout");
    case TransportErrorKind::ReceiveTimeout: return QStringLiteral("receiveTimeout");
    case TransportErrorKind::BadResponse: return QStringLiteral("badResponse");
    case TransportErrorKind::Cancelled: return QStringLiteral("cancel");
    case TransportErrorKind::BadCertificate: return QStringLiteral("badCertificate");
    case TransportErrorKind::Other: return QStringLiteral("unknown");
    }
    return QStringLiteral("unknown");
}

QString networkError(const QString &message, TransportErrorKind kind)
{
    return QStringLiteral("Şəbəkə xətası: ") + (message.isEmpty() ? kindName(kind) : message);
}

QString jsonText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String: return value.toString();
    case QJsonValue::Bool: return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: return QJsonValue(value).toVariant().toString();
    case QJsonValue::Object: return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Array: return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    default: return QString();
    }
}

} // namespace

SyncEngine::SyncEngine(ApiClient *apiClient, ConnectivityService *connectivity, AppDatabase *database,
                       SecureStore *secureStore, QObject *parent)
    : QObject(parent)
    , m_apiClient(apiClient)
    , m_connectivity(connectivity)
    , m_database(database)
    , m_secureStore(secureStore)
{
}

QString SyncEngine::extractError(const QJsonValue &body)
{
    const QJsonValue taken = body.isObject() ? body.toObject().value(QStringLiteral("message")) : body;
    return jsonText(taken);
}

QCoro::Task<void> SyncEngine::start()
{
    QPointer<SyncEngine> self(this);
    try {
        co_await refreshState();
    } catch (...) {
    }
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
            try {
                co_await self->refreshState();
            } catch (...) {
            }
        }(this);
    }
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
        try {
            co_await setState(SyncState::pendingOffline);
        } catch (...) {
        }
        co_return SyncResult{};
    }
    m_busy = true;
    SyncResult result;
    try {
        co_await setState(SyncState::syncing);
        const QList<SyncQueueRow> rows = co_await m_database->pendingOperations();
        if (rows.isEmpty()) {
            co_await setState(SyncState::idle);
            m_busy = false;
            co_return SyncResult{};
        }
        result.total = int(rows.size());
        for (const SyncQueueRow &row : rows) {
            const std::optional<QString> error = co_await processOperation(row);
            if (!error) {
                co_await m_database->removeSyncQueueItem(row.id);
                ++result.succeeded;
            } else {
                const QString status = row.retryCount < row.maxRetries ? QStringLiteral("pending") : QStringLiteral("failed");
                co_await m_database->markSyncQueueItem(row.id, status, *error);
                ++result.failed;
            }
        }
        m_busy = false;
        co_await refreshState();
        co_return result;
    } catch (...) {
        if (!self)
            co_return SyncResult{0, 0, 1};
    }
    m_busy = false;
    try {
        co_await setState(SyncState::error);
    } catch (...) {
    }
    co_return SyncResult{0, 0, 1};
}

QCoro::Task<std::optional<QString>> SyncEngine::processOperation(SyncQueueRow row)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(row.payload.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        throw std::runtime_error("Növbədəki yazının məzmunu JSON obyekt deyil");
    QJsonObject body = document.object();

    std::optional<QString> sentKey;
    try {
        if (row.tableName == QLatin1String("settings") && row.operation == QLatin1String("update") && m_secureStore) {
            sentKey = co_await m_secureStore->read(pendingApiKeyKey());
            if (sentKey)
                body.insert(QStringLiteral("callmebot_admin_apikey"), *sentKey);
        }

        const QString resource = row.tableName == QLatin1String("settings") ? QStringLiteral("settings/center") : row.tableName;
        const QString path = QLatin1Char('/') + resource;
        HttpResponse response;
        if (row.operation == QLatin1String("create"))
            response = co_await m_apiClient->post(path, body);
        else if (row.operation == QLatin1String("update"))
            response = co_await m_apiClient->put(path + QLatin1Char('/') + row.recordUuid, body);
        else if (row.operation == QLatin1String("delete"))
            response = co_await m_apiClient->del(path + QLatin1Char('/') + row.recordUuid);
        else
            co_return QStringLiteral("Naməlum əməliyyat: ") + row.operation;

        const int status = response.status;
        if (status >= 200 && status <= 299) {
            if (sentKey) {
                // Only the key that went out is cleared; a newer one saved meanwhile stays.
                try {
                    const std::optional<QString> current = co_await m_secureStore->read(pendingApiKeyKey());
                    if (current == sentKey)
                        co_await m_secureStore->remove(pendingApiKeyKey());
                } catch (...) {
                }
            }
            co_return std::nullopt;
        }
        if (status == 401 || status == 403 || status == 404 || status == 422)
            co_return QStringLiteral("Server xətası (%1): ").arg(status) + extractError(response.body);
        co_return networkError(QStringLiteral("HTTP %1").arg(status), TransportErrorKind::BadResponse);
    } catch (const TransportError &e) {
        if (const auto status = e.status(); status && (*status == 401 || *status == 403 || *status == 404 || *status == 422))
            co_return QStringLiteral("Server xətası (%1): ").arg(*status) + extractError(e.response()->body);
        co_return networkError(e.message(), e.kind());
    } catch (const Failure &f) {
        co_return f.toString();
    } catch (const std::exception &e) {
        co_return QString::fromUtf8(e.what());
    }
}

} // namespace dersova
