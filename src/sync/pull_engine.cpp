#include "sync/pull_engine.h"

#include "core/errors/outcome.h"
#include "core/utils/json_helpers.h"
#include "core/utils/wire.h"
#include "data/local/app_database.h"
#include "data/remote/api_client.h"
#include "data/remote/failure_mapping.h"
#include "sync/sync_engine.h"
#include "sync/sync_tables.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QUrlQuery>
#include <stdexcept>

namespace dersova {

namespace {

// A pull answer that does not have the expected shape or types.
class PullFormatError : public std::runtime_error {
public:
    explicit PullFormatError(const QString &message)
        : std::runtime_error((QStringLiteral("Yanlış sinxronizasiya cavabı: ") + message).toStdString()) {}
};

QString typeError(const QString &key, const char *expected)
{
    return QStringLiteral("\"%1\" %2 olmalıdır").arg(key, QString::fromLatin1(expected));
}

bool absent(const QJsonValue &v)
{
    return v.isUndefined() || v.isNull();
}

// The keys of the top-level member `member` (an object) in the order the text gives them.
// Empty when the text cannot be scanned; the caller then falls back to QJsonObject's order.
QStringList memberKeysInOrder(const QByteArray &json, const QString &member)
{
    QStringList keys;
    int depth = 0;
    int targetDepth = -1;
    bool expectKey = false;
    QByteArray lastString;
    bool lastWasKeyAtDepth1 = false;
    QByteArray pendingKey;
    for (qsizetype i = 0; i < json.size(); ++i) {
        const char c = json.at(i);
        if (c == '"') {
            QByteArray raw;
            ++i;
            while (i < json.size() && json.at(i) != '"') {
                if (json.at(i) == '\\' && i + 1 < json.size()) {
                    raw.append(json.at(i));
                    ++i;
                }
                raw.append(json.at(i));
                ++i;
            }
            // Decode escapes through the JSON parser itself.
            const QJsonDocument doc = QJsonDocument::fromJson("[\"" + raw + "\"]");
            const QString decoded = doc.array().at(0).toString();
            if (expectKey) {
                if (depth == 1) {
                    pendingKey = decoded.toUtf8();
                    lastWasKeyAtDepth1 = true;
                } else if (depth == targetDepth) {
                    keys.append(decoded);
                }
                expectKey = false;
            }
            lastString = raw;
            continue;
        }
        if (c == '{') {
            ++depth;
            if (depth == 2 && lastWasKeyAtDepth1 && QString::fromUtf8(pendingKey) == member)
                targetDepth = 2;
            lastWasKeyAtDepth1 = false;
            expectKey = true;
        } else if (c == '[') {
            ++depth;
            lastWasKeyAtDepth1 = false;
        } else if (c == '}' || c == ']') {
            if (depth == targetDepth)
                return keys;
            --depth;
        } else if (c == ',') {
            // A comma inside an object introduces the next key; inside an array it does not.
            qsizetype j = i + 1;
            while (j < json.size() && QChar::isSpace(uchar(json.at(j))))
                ++j;
            expectKey = j < json.size() && json.at(j) == '"' && (depth == 1 || depth == targetDepth);
            if (depth == 1)
                lastWasKeyAtDepth1 = false;
        } else if (c == ':') {
            expectKey = false;
        } else if (!QChar::isSpace(uchar(c)) && depth == 1) {
            lastWasKeyAtDepth1 = false;
        }
    }
    return {};
}

} // namespace

QStringList PullEngine::tableOrder(const QByteArray &answer)
{
    return memberKeysInOrder(answer, QStringLiteral("tables"));
}

QStringList PullEngine::trackedTables()
{
    return {QStringLiteral("settings"), QStringLiteral("subjects"), QStringLiteral("rooms"),
            QStringLiteral("students"), QStringLiteral("teachers"), QStringLiteral("groups")};
}

PullEngine::PullEngine(ApiClient *apiClient, ConnectivityService *connectivity, AppDatabase *database, QObject *parent)
    : QObject(parent)
    , m_apiClient(apiClient)
    , m_connectivity(connectivity)
    , m_database(database)
{
    m_timer.setInterval(std::chrono::seconds(60));
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (m_connectivity->status() == ConnectivityStatus::online)
            pullNow();
    });
}

void PullEngine::setPushEngine(SyncEngine *pushEngine)
{
    m_pushEngine = pushEngine;
}

void PullEngine::setPullInterval(std::chrono::milliseconds interval)
{
    m_timer.setInterval(interval);
}

QCoro::Task<void> PullEngine::start()
{
    disconnect(m_subscription);
    m_subscription = connect(m_connectivity, &ConnectivityService::statusChanged, this, [this](ConnectivityStatus s) {
        if (s == ConnectivityStatus::online)
            pullNow();
    });
    m_timer.start();
    if (m_connectivity->status() == ConnectivityStatus::online)
        co_await pullNow();
}

void PullEngine::stop()
{
    m_timer.stop();
    disconnect(m_subscription);
}

void PullEngine::setStatus(PullStatus status)
{
    if (status != m_status) {
        m_status = status;
        emit statusChanged(status);
    }
}

QCoro::Task<qint64> PullEngine::minPullTime()
{
    const QStringList names = trackedTables();
    return m_database->run([names](DatabaseSession &s) {
        qint64 least = 0;
        bool first = true;
        for (const QString &name : names) {
            const qint64 t = s.getLastPullAt(name);
            least = first ? t : std::min(least, t);
            first = false;
        }
        return least;
    });
}

QCoro::Task<PullResult> PullEngine::pullNow()
{
    if (m_busy)
        co_return PullResult{false, 0, 0, QStringLiteral("skipped")};
    if (m_connectivity->status() != ConnectivityStatus::online)
        co_return PullResult{false, 0, 0, QStringLiteral("offline")};
    QPointer<PullEngine> self(this);
    m_busy = true;
    // Signed out: nothing to pull (the server would refuse it), and the engine stays idle.
    QCoro::Task<bool> checking = m_apiClient->hasToken();
    const Settled<bool> signedIn = co_await settle(std::move(checking));
    if (!self)
        co_return PullResult{false, 0, 0, QStringLiteral("signedOut")};
    if (!signedIn.ok() || !*signedIn.value) {
        m_busy = false;
        co_return PullResult{false, 0, 0, QStringLiteral("signedOut")};
    }
    setStatus(PullStatus::pulling);

    if (m_pushEngine) {
        // Handlers of the same event (the push engine's own, the coordinator's) run first.
        QTimer turn;
        turn.setSingleShot(true);
        turn.start(0);
        co_await turn;
        while (self && m_pushEngine && m_pushEngine->isBusy()) {
            SyncEngine *push = m_pushEngine.data();
            co_await qCoro(push, &SyncEngine::busyChanged);
        }
        if (!self)
            co_return PullResult{false, 0, 0, QStringLiteral("skipped")};
    }

    QCoro::Task<PullResult> pull = pullOnce();
    const Settled<PullResult> done = co_await settle(std::move(pull));
    QString failure;
    if (const std::optional<TransportError> e = transportError(done.error))
        failure = QStringLiteral("Pull xətası: ") + transportErrorText(*e);
    else if (done.error)
        failure = errorTextForm(done.error);
    if (!self)
        co_return done.ok() ? *done.value : PullResult{false, 0, 0, failure};
    m_busy = false;
    if (!done.ok()) {
        setStatus(PullStatus::error);
        co_return PullResult{false, 0, 0, failure};
    }
    setStatus(PullStatus::idle);
    co_return *done.value;
}

QCoro::Task<PullResult> PullEngine::pullOnce()
{
    const qint64 since = co_await minPullTime();
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("since"), QDateTime::fromMSecsSinceEpoch(since, Qt::UTC).toString(Qt::ISODateWithMs));
    const QString path = QStringLiteral("/sync/pull");
    HttpResponse response = co_await m_apiClient->get(path, query);
    ensureSuccess(response);

    if (!response.body.isObject())
        throw PullFormatError(QStringLiteral("JSON obyekt deyil"));
    // Only the table order is read from the text; it is released before anything is applied, so
    // a large pull is held once as text (while parsed) and then once as parsed values.
    QStringList order = tableOrder(response.rawBody);
    response.rawBody = QByteArray();
    const QJsonObject body = response.body.toObject();
    response.body = QJsonValue();
    const QJsonValue serverTimeValue = body.value(QStringLiteral("server_time"));
    const std::optional<QDateTime> serverTime = serverTimeValue.isString() ? parseDateTime(serverTimeValue.toString()) : std::nullopt;
    if (!serverTime)
        throw PullFormatError(typeError(QStringLiteral("server_time"), "tarix-vaxt"));
    const qint64 serverTimeMs = serverTime->toMSecsSinceEpoch();
    const QJsonValue tablesValue = body.value(QStringLiteral("tables"));
    if (!tablesValue.isObject())
        throw PullFormatError(typeError(QStringLiteral("tables"), "obyekt"));
    const QJsonObject tables = tablesValue.toObject();

    // Tables are applied in the order the server lists them.
    for (const QString &key : tables.keys())
        if (!order.contains(key))
            order.append(key);

    PullResult result;
    for (const QString &name : order) {
        if (!tables.contains(name))
            continue;
        const QJsonValue entry = tables.value(name);
        if (!entry.isObject())
            throw PullFormatError(typeError(QStringLiteral("tables.") + name, "obyekt"));
        const QJsonObject table = entry.toObject();
        const QJsonValue changedValue = table.value(QStringLiteral("changed"));
        const QJsonValue deletedValue = table.value(QStringLiteral("deleted"));
        if (!absent(changedValue) && !changedValue.isArray())
            throw PullFormatError(typeError(name + QStringLiteral(".changed"), "massiv"));
        if (!absent(deletedValue) && !deletedValue.isArray())
            throw PullFormatError(typeError(name + QStringLiteral(".deleted"), "massiv"));
        const QJsonArray changed = changedValue.toArray();
        for (const QJsonValue &item : changed)
            if (!item.isObject())
                throw PullFormatError(typeError(name + QStringLiteral(".changed[]"), "obyekt"));
        QStringList deleted;
        for (const QJsonValue &item : deletedValue.toArray())
            deleted.append(wire::asText(item));

        // The table's changes and its new pull time are committed together or not at all.
        // (A named task: g++ 12 mishandles lambda temporaries inside co_await expressions.)
        auto apply = [name, changed, deleted, serverTimeMs](DatabaseSession &s) {
            applyChanges(s, name, changed, deleted);
            s.setLastPullAt(name, serverTimeMs);
        };
        QCoro::Task<void> applied = m_database->transaction(std::move(apply));
        co_await std::move(applied);
        result.changed += int(changed.size());
        result.deleted += int(deleted.size());
    }
    result.success = true;
    co_return result;
}

void PullEngine::applyChanges(DatabaseSession &session, const QString &tableName, const QJsonArray &changed, const QStringList &deleted)
{
    if (changed.isEmpty() && deleted.isEmpty())
        return;
    if (const SyncTable table = syncTable(tableName); table.applyPull)
        table.applyPull(session, changed, deleted);
}

} // namespace dersova
