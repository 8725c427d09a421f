#pragma once
// The pull engine: fetches the server's changes since the last pull ("/sync/pull") and applies
// the students and the centre's settings to the local database, one transaction per table. The
// answer is read and applied on the database worker; the UI thread only receives its bytes.
#include "sync/connectivity_service.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <optional>

namespace dersova {

class ApiClient;
class SyncEngine;
class AppDatabase;
class DatabaseSession;
struct PulledRows;

enum class PullStatus { idle, pulling, error };

struct PullResult {
    bool success = false;            // true only when a pull completed
    int changed = 0;                 // changed records received, all tables together
    int deleted = 0;                 // deleted record ids received
    std::optional<QString> message;  // "skipped", "offline", "signedOut", or the reason of a failure
};

class PullEngine : public QObject {
    Q_OBJECT
public:
    // The tables whose pull times make up the `since` of the next pull, in reading order.
    static QStringList trackedTables();

    PullEngine(ApiClient *apiClient, ConnectivityService *connectivity, AppDatabase *database, QObject *parent = nullptr);

    // Follows the connectivity status (online -> pullNow()), pulls every 60 s while online, and
    // pulls at once (waiting for it) when online now.
    QCoro::Task<void> start();
    void stop();
    // One pull; never throws: every failure is a result with success false.
    QCoro::Task<PullResult> pullNow();

    PullStatus status() const { return m_status; }
    bool isBusy() const { return m_busy; }

    void setPullInterval(std::chrono::milliseconds interval);  // tests; 60 s by default
    // A pull then waits for a push run that is in progress or starts on the same event (the
    // first "online"), so the server's older copy never overwrites a change still being sent.
    void setPushEngine(SyncEngine *pushEngine);

    // Applies one table's changes inside the caller's transaction by the table's entry in the
    // sync table registry (public for tests of the data rules; pullNow() is the one caller).
    static void applyChanges(DatabaseSession &session, const QString &tableName, const QJsonArray &changed, const QStringList &deleted);
    static void applyChanges(DatabaseSession &session, const QString &tableName, const PulledRows &changed, const QStringList &deleted);

    // The largest pull answer read (every record of every table since the first pull): 256 MB,
    // about 300,000 fully filled students.
    static constexpr qint64 kMaxAnswerBytes = 256LL * 1024 * 1024;
    // The keys of the answer's "tables" object in the order its text lists them; empty when the
    // text cannot be scanned (the tables then go in QJsonObject's order).
    static QStringList tableOrder(const QByteArray &answer);
    // Applies a whole "/sync/pull" answer on the database worker (pullNow() runs it there): the
    // text is checked first, then each table goes in its own transaction with its new pull time.
    // A table that fails is rolled back and the failure thrown; the tables before it stay applied.
    static PullResult applyAnswer(DatabaseSession &session, const QByteArray &answer);

signals:
    void statusChanged(dersova::PullStatus status);

private:
    QCoro::Task<qint64> minPullTime();
    // One pull, throwing on any failure.
    QCoro::Task<PullResult> pullOnce();
    void setStatus(PullStatus status);

    ApiClient *m_apiClient;
    ConnectivityService *m_connectivity;
    AppDatabase *m_database;
    QTimer m_timer;
    PullStatus m_status = PullStatus::idle;
    bool m_busy = false;
    QMetaObject::Connection m_subscription;
    QPointer<SyncEngine> m_pushEngine;
};

} // namespace dersova
