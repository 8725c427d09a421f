#pragma once
// The program's local store: one SQLite file, one connection owned by one background worker
// thread. Every operation returns a task that the UI thread awaits; errors arrive as
// DatabaseError (or whatever the caller's own function threw) when the task is awaited.
//
// Durability: the file uses SQLite's rollback journal (journal_mode=DELETE) with
// synchronous=FULL. A commit returns only after the journal and the database pages have reached
// the disk, so the queue and the caches survive the process being killed (and a power cut) at any
// moment; a transaction cut off half-way is rolled back from the journal on the next open. We do
// not use WAL because its shared-memory index does not work when the documents folder is
// redirected to a network share, which is common on office machines; our writes are few and small,
// so the extra sync per commit costs nothing the user can notice.
#include "core/errors/settled.h"
#include "data/local/sqlite_handle.h"
#include "data/local/tables.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

namespace dersova {

// Synchronous operations on the open connection. Lives on the worker thread only: reach it
// through AppDatabase::run() or AppDatabase::transaction(). The statements of the record tables
// (students, settings, ...) are in RecordTable (record_table.h).
class DatabaseSession {
public:
    explicit DatabaseSession(SqliteConnection &connection) : m_connection(connection) {}

    SqliteConnection &connection() { return m_connection; }

    // Plain statements; parameters are always bound ("?" placeholders).
    QList<QVariantMap> select(const QString &sql, const QVariantList &params = {});
    qint64 execute(const QString &sql, const QVariantList &params = {});

    // Inserts one row; returns its rowid. Column names are checked against the table, and an
    // entity table's uuid must be exactly 36 characters.
    qint64 insert(const QString &table, const Columns &columns);
    // Updates the rows matching `where` (with its own bound parameters); returns the change count.
    qint64 update(const QString &table, const Columns &columns, const QString &where, const QVariantList &whereParams);

    // Throws DatabaseError when a column is not the table's, or an entity table's uuid is not
    // 36 characters (insert() and update() check the same).
    void checkRow(const QString &table, const Columns &columns) const;

    // The outbound queue.
    qint64 queueOperation(const QString &tableName, const QString &recordUuid, const QString &operation, const QString &payload);
    QList<SyncQueueRow> pendingOperations(int limit = 50);
    QList<SyncQueueRow> allQueueRows();
    // Records an attempt's outcome; spendsRetry false leaves the retry count as it is (the
    // server did not judge the change: no session, or a role that may not make it).
    void markSyncQueueItem(qint64 id, const QString &status, const std::optional<QString> &error, bool spendsRetry = true);
    void removeSyncQueueItem(qint64 id);
    int pendingCount();

    // Pull bookkeeping.
    qint64 getLastPullAt(const QString &tableName);
    void setLastPullAt(const QString &tableName, qint64 timeMs);

private:
    SqliteConnection &m_connection;
};

// Announces every write to the outbound queue (on the thread that awaited it), so that the
// pending count shown to the user follows the queue at once.
class QueueNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
Q_SIGNALS:
    void queueChanged();
};

class AppDatabase {
public:
    static constexpr int schemaVersion = tables::kSchemaVersion;
    static QString defaultFileName() { return QStringLiteral("dersova_local.sqlite"); }
    // The file in the user's documents directory.
    static QString defaultPath();

    AppDatabase();                             // defaultPath()
    explicit AppDatabase(QString path);
    ~AppDatabase();                            // closes the connection after pending work
    AppDatabase(const AppDatabase &) = delete;
    AppDatabase &operator=(const AppDatabase &) = delete;

    QString path() const;

    // Runs f(DatabaseSession&) on the worker (opening the file first if needed) and gives its
    // result. An exception thrown by f or by the database is rethrown to the awaiting caller.
    template<typename F>
    auto run(F f) -> QCoro::Task<std::invoke_result_t<F &, DatabaseSession &>>;
    // As run(), inside one transaction: committed when f returns, rolled back when anything throws.
    template<typename F>
    auto transaction(F f) -> QCoro::Task<std::invoke_result_t<F &, DatabaseSession &>>;

    // Opens (and creates) the file now; otherwise the first statement does it.
    QCoro::Task<void> open();
    // Closes the connection; the next statement opens it again.
    QCoro::Task<void> close();

    // The outbound queue, one statement each.
    QCoro::Task<qint64> queueOperation(QString tableName, QString recordUuid, QString operation, QString payload);
    QCoro::Task<QList<SyncQueueRow>> pendingOperations();
    QCoro::Task<QList<SyncQueueRow>> allQueueRows();
    QCoro::Task<void> markSyncQueueItem(qint64 id, QString status, std::optional<QString> error, bool spendsRetry = true);
    QCoro::Task<void> removeSyncQueueItem(qint64 id);
    QCoro::Task<int> pendingCount();
    // Emits queueChanged() after each of the three queue writes above has been done.
    QueueNotifier *queueNotifier() const { return m_queueNotifier.get(); }

    QCoro::Task<qint64> getLastPullAt(QString tableName);
    QCoro::Task<void> setLastPullAt(QString tableName, qint64 timeMs);

    // Tests: the n-th statement from now on fails with DatabaseError (0 = off).
    QCoro::Task<void> injectFaultAtStatement(int n);

    struct State;

private:
    static DatabaseSession &sessionOf(State &state);  // opens lazily; worker thread only

    std::shared_ptr<State> m_state;
    std::unique_ptr<QThreadPool> m_pool;
    std::unique_ptr<QueueNotifier> m_queueNotifier = std::make_unique<QueueNotifier>();
};

template<typename F>
auto AppDatabase::run(F f) -> QCoro::Task<std::invoke_result_t<F &, DatabaseSession &>>
{
    using R = std::invoke_result_t<F &, DatabaseSession &>;
    std::shared_ptr<State> state = m_state;
    QFuture<Settled<R>> future = QtConcurrent::run(m_pool.get(), [state, f = std::move(f)]() mutable {
        Settled<R> out;
        try {
            DatabaseSession &session = sessionOf(*state);
            if constexpr (std::is_void_v<R>)
                f(session);
            else
                out.value.emplace(f(session));
        } catch (...) {
            out.error = std::current_exception();
        }
        return out;
    });
    Settled<R> out = co_await future;
    if (out.error)
        std::rethrow_exception(out.error);
    if constexpr (!std::is_void_v<R>)
        co_return std::move(*out.value);
}

template<typename F>
auto AppDatabase::transaction(F f) -> QCoro::Task<std::invoke_result_t<F &, DatabaseSession &>>
{
    using R = std::invoke_result_t<F &, DatabaseSession &>;
    auto inTransaction = [f = std::move(f)](DatabaseSession &session) mutable -> R {
        SqliteTransaction guard(session.connection());
        if constexpr (std::is_void_v<R>) {
            f(session);
            guard.commit();
        } else {
            R result = f(session);
            guard.commit();
            return result;
        }
    };
    // Not a coroutine itself: the work travels by value into run()'s frame.
    return run(std::move(inTransaction));
}

} // namespace dersova
