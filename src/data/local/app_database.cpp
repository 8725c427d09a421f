/*
 * Keeps one SQLite file open on a single worker thread and runs its statements there. An operation
 * such as pendingOperations() hands a lambda to run(), which lets sessionOf() open and prepare the
 * file if it is closed and then passes the lambda the DatabaseSession that does the SQL. State,
 * held by shared pointer, carries the path, connection and session, so queued work keeps them
 * alive. Queue writes made through AppDatabase also emit queueChanged() after they succeed.
 */
#include "data/local/app_database.h"

#include <QPointer>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <mutex>
#include <sqlite3.h>

namespace dersova {

namespace {

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// Does not escape a quote inside the name, so callers pass only names that checkRow() has matched
// against the schema.
QString quoted(const QString &identifier)
{
    return QLatin1Char('"') + identifier + QLatin1Char('"');
}

// SQLite's own temporary files go to the platform's temporary directory; set once per process,
// before the first connection is opened.
void setTemporaryDirectoryOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const QByteArray dir = QDir::toNativeSeparators(QDir::tempPath()).toUtf8();
#ifdef _WIN32
        sqlite3_win32_set_directory8(SQLITE_WIN32_TEMP_DIRECTORY_TYPE, dir.constData());
#else
        // SQLite expects this pointer to come from its own allocator; dir.constData() would also
        // dangle once the lambda returns.
        sqlite3_temp_directory = sqlite3_mprintf("%s", dir.constData());
#endif
    });
}

const QString kUuidIndex = QStringLiteral(
    "CREATE UNIQUE INDEX IF NOT EXISTS \"students_uuid_unique\" ON \"students\" (\"uuid\")");

// The file holds personal data: it is made readable by its owner only before SQLite first writes
// to it (SQLite gives its journal the database file's permissions), and an older file made with
// wider permissions is narrowed as well, with any journal left beside it.
void restrictToOwner(const QString &path)
{
    constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // Neither value names a file on disk: SQLite opens a private temporary database for an empty
    // path and an in-memory one for :memory:.
    if (path.isEmpty() || path == QLatin1String(":memory:"))
        return;
    QFile file(path);
    // Giving the permissions at creation avoids a span in which the file exists with wider ones.
    // The empty file is a valid new database to SQLite.
    if (!file.exists() && file.open(QIODevice::ReadWrite, kOwnerOnly))
        file.close();
    for (const QString &name : {path, path + QStringLiteral("-journal"), path + QStringLiteral("-wal")}) {
        if (QFile::exists(name))
            QFile::setPermissions(name, kOwnerOnly);
    }
}

// A failure after the open closes the connection again, so sessionOf() finds it closed and repeats
// the whole sequence at the next operation.
void openAndPrepare(SqliteConnection &connection, const QString &path)
{
    setTemporaryDirectoryOnce();
    restrictToOwner(path);
    connection.open(path);
    try {
        connection.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
        connection.exec(QStringLiteral("PRAGMA synchronous=FULL"));
        const qint64 version = connection.scalar(QStringLiteral("PRAGMA user_version")).toLongLong();
        // SQLite reports 0 while user_version has never been set, so 0 marks a new file.
        if (version == 0) {
            SqliteTransaction guard(connection);
            for (const QString &statement : tables::createStatements())
                connection.exec(statement);
            // One row per student uuid: the lookup of the upsert goes through this index.
            connection.exec(kUuidIndex);
            // The version is stored in the database file and commits or rolls back together with
            // the tables. A process killed before commit() leaves 0, and the next open creates the
            // schema from the start instead of finding half of it marked complete.
            connection.exec(QStringLiteral("PRAGMA user_version = %1").arg(tables::kSchemaVersion));
            guard.commit();
        } else if (version == tables::kSchemaVersion) {
            // A file made without the index still works (the lookup is then a scan); the index
            // cannot be added when the file already breaks the one-row-per-uuid rule.
            try {
                connection.exec(kUuidIndex);
            } catch (const DatabaseError &) {
            }
        } else {
            throw DatabaseError(QStringLiteral(
                "Verilənlər bazasının sxem versiyası dəyişib (%1), yeniləmə yolu yoxdur").arg(version));
        }
    } catch (...) {
        connection.close();
        throw;
    }
}

} // namespace

// The connection is declared before the session because members are built in declaration order and
// the session binds a reference to it.
struct AppDatabase::State {
    QString path;
    SqliteConnection connection;
    DatabaseSession session{connection};
};

DatabaseSession &AppDatabase::sessionOf(State &state)
{
    if (!state.connection.isOpen())
        openAndPrepare(state.connection, state.path);
    return state.session;
}

QString AppDatabase::defaultPath()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (dir.isEmpty())
        dir = QDir::homePath();
    // SQLite creates a missing file but not a missing directory.
    QDir().mkpath(dir);
    return QDir(dir).filePath(defaultFileName());
}

AppDatabase::AppDatabase()
    : AppDatabase(defaultPath())
{
}

// Only stores the path; the file is first touched when an operation reaches sessionOf() on the
// worker.
AppDatabase::AppDatabase(QString path)
    : m_state(std::make_shared<State>())
    , m_pool(std::make_unique<QThreadPool>())
{
    m_state->path = std::move(path);
    // One thread means that jobs run one after another in the order queued, so a transaction is
    // never interleaved with another operation, and the session needs no lock.
    m_pool->setMaxThreadCount(1);
    m_pool->setExpiryTimeout(-1);  // keep the one worker thread for the whole run
}

// The close is queued behind earlier jobs and runs on the worker like other use of the connection.
// waitForDone() blocks the destroying thread until all of that has finished.
AppDatabase::~AppDatabase()
{
    std::shared_ptr<State> state = m_state;
    QThreadPool *pool = m_pool.get();
    (void)QtConcurrent::run(pool, [state] { state->connection.close(); });
    pool->waitForDone();
}

QString AppDatabase::path() const
{
    return m_state->path;
}

// The empty function is enough: run() opens the file before calling it, and a failure to open
// reaches the awaiting caller.
QCoro::Task<void> AppDatabase::open()
{
    return run([](DatabaseSession &) {});
}

namespace {
// Takes the future by value so that it lives in the coroutine frame for the whole wait.
QCoro::Task<void> awaitFuture(QFuture<void> future)
{
    co_await future;
}
} // namespace

// Bypasses run(), which would first open a closed file just to close it again. Work queued earlier
// still completes first.
QCoro::Task<void> AppDatabase::close()
{
    std::shared_ptr<State> state = m_state;
    return awaitFuture(QtConcurrent::run(m_pool.get(), [state] { state->connection.close(); }));
}

// The arguments are taken by value and copied into the lambda, since the caller's strings may be
// gone while the coroutine is suspended.
QCoro::Task<qint64> AppDatabase::queueOperation(QString tableName, QString recordUuid, QString operation, QString payload)
{
    // The database may be destroyed during the wait; the QPointer then turns null and the signal
    // is skipped, without touching this after the wait.
    QPointer<QueueNotifier> notifier(m_queueNotifier.get());
    // A named task: g++ 12 destroys a temporary inside co_await twice.
    QCoro::Task<qint64> queued = run([=](DatabaseSession &s) {
        return s.queueOperation(tableName, recordUuid, operation, payload);
    });
    // A failed insert is rethrown here, so queueChanged() is not emitted for it.
    const qint64 id = co_await std::move(queued);
    if (notifier)
        Q_EMIT notifier->queueChanged();
    co_return id;
}

QCoro::Task<QList<SyncQueueRow>> AppDatabase::pendingOperations()
{
    return run([](DatabaseSession &s) { return s.pendingOperations(); });
}

QCoro::Task<QList<SyncQueueRow>> AppDatabase::allQueueRows()
{
    return run([](DatabaseSession &s) { return s.allQueueRows(); });
}

QCoro::Task<void> AppDatabase::markSyncQueueItem(qint64 id, QString status, std::optional<QString> error, bool spendsRetry)
{
    QPointer<QueueNotifier> notifier(m_queueNotifier.get());
    QCoro::Task<void> marked = run([=](DatabaseSession &s) { s.markSyncQueueItem(id, status, error, spendsRetry); });
    co_await std::move(marked);
    if (notifier)
        Q_EMIT notifier->queueChanged();
}

QCoro::Task<void> AppDatabase::removeSyncQueueItem(qint64 id)
{
    QPointer<QueueNotifier> notifier(m_queueNotifier.get());
    QCoro::Task<void> removed = run([id](DatabaseSession &s) { s.removeSyncQueueItem(id); });
    co_await std::move(removed);
    if (notifier)
        Q_EMIT notifier->queueChanged();
}

QCoro::Task<int> AppDatabase::pendingCount()
{
    return run([](DatabaseSession &s) { return s.pendingCount(); });
}

QCoro::Task<qint64> AppDatabase::getLastPullAt(QString tableName)
{
    return run([tableName](DatabaseSession &s) { return s.getLastPullAt(tableName); });
}

QCoro::Task<void> AppDatabase::setLastPullAt(QString tableName, qint64 timeMs)
{
    return run([tableName, timeMs](DatabaseSession &s) { s.setLastPullAt(tableName, timeMs); });
}

// run() opens a closed file before calling the lambda, so the statements of that opening are not
// counted towards n.
QCoro::Task<void> AppDatabase::injectFaultAtStatement(int n)
{
    return run([n](DatabaseSession &s) { s.connection().failNthStatement(n); });
}

// ---------------------------------------------------------------------------------------------

QList<QVariantMap> DatabaseSession::select(const QString &sql, const QVariantList &params)
{
    return m_connection.select(sql, params);
}

qint64 DatabaseSession::execute(const QString &sql, const QVariantList &params)
{
    return m_connection.execute(sql, params);
}

// Throws before any SQL is built, which is what lets insert() and update() place the table and
// column names in the statement text.
void DatabaseSession::checkRow(const QString &table, const Columns &columns) const
{
    if (tables::columnsOf(table).isEmpty())
        throw DatabaseError(QStringLiteral("Naməlum cədvəl: ") + table);
    // An empty set would produce an INSERT or UPDATE without columns, which is not valid in this
    // form.
    if (columns.isEmpty())
        throw DatabaseError(QStringLiteral("Boş yazı: ") + table);
    for (auto it = columns.cbegin(); it != columns.cend(); ++it)
        if (!tables::hasColumn(table, it.key()))
            throw DatabaseError(QStringLiteral("Naməlum sütun: %1.%2").arg(table, it.key()));
    // A row without a uuid column passes, so update() can change a few columns of an entity
    // without repeating its uuid.
    if (!tables::isEntityTable(table) || !columns.contains(QStringLiteral("uuid")))
        return;
    const QVariant uuid = columns.value(QStringLiteral("uuid"));
    // Only the length is tested: 32 hexadecimal digits and 4 hyphens make 36, while the same uuid
    // without hyphens has 32 and is refused.
    if (uuid.isNull() || uuid.toString().length() != 36)
        throw DatabaseError(QStringLiteral("Yanlış uuid (%1): 36 simvol olmalıdır").arg(table));
}

// Names, marks and values grow in the same loop, so the n-th mark belongs to the n-th name.
// Columns a = 1 and b = 2 give ("a", "b") VALUES (?, ?) with 1 and 2 bound.
qint64 DatabaseSession::insert(const QString &table, const Columns &columns)
{
    checkRow(table, columns);
    QStringList names;
    QStringList marks;
    QVariantList values;
    for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
        names.append(quoted(it.key()));
        marks.append(QStringLiteral("?"));
        values.append(it.value());
    }
    m_connection.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                             .arg(quoted(table), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                         values);
    // The connection remembers only its latest insert, so this has to follow the INSERT with no
    // other between them.
    return m_connection.lastInsertRowId();
}

// The where text goes into the SQL as it stands; changing values belong in whereParams.
qint64 DatabaseSession::update(const QString &table, const Columns &columns, const QString &where, const QVariantList &whereParams)
{
    checkRow(table, columns);
    QStringList sets;
    QVariantList values;
    for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
        sets.append(quoted(it.key()) + QStringLiteral(" = ?"));
        values.append(it.value());
    }
    // SET comes before WHERE in the text, so its values are bound first. Two columns and the
    // condition id = ? use marks 1 and 2 for the columns and mark 3 for the id.
    values.append(whereParams);
    // The three-argument arg() fills all places in one pass, so a %1 inside the where text is not
    // replaced again.
    return m_connection.execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                                    .arg(quoted(table), sets.join(QStringLiteral(", ")), where),
                                values);
}

// Columns not named here, such as status and retry_count, take the table's defaults. Called
// directly on a session, for instance inside transaction(), this emits no queueChanged().
qint64 DatabaseSession::queueOperation(const QString &tableName, const QString &recordUuid, const QString &operation, const QString &payload)
{
    return insert(QStringLiteral("sync_queue"), Columns{
        {QStringLiteral("table_name"), tableName},
        {QStringLiteral("record_uuid"), recordUuid},
        {QStringLiteral("operation"), operation},
        {QStringLiteral("payload"), payload},
        {QStringLiteral("created_at_ms"), nowMs()},
    });
}

// Oldest first; the id settles ties within one millisecond. Rows 7 and 8 both created at 1000 come
// out as 7, then 8.
QList<SyncQueueRow> DatabaseSession::pendingOperations(int limit)
{
    QList<SyncQueueRow> out;
    const auto rows = m_connection.select(
        QStringLiteral("SELECT * FROM \"sync_queue\" WHERE \"status\" = 'pending' "
                       "ORDER BY \"created_at_ms\" ASC, \"id\" ASC LIMIT ?"),
        {limit});
    for (const QVariantMap &row : rows)
        out.append(SyncQueueRow::fromColumns(row));
    return out;
}

QList<SyncQueueRow> DatabaseSession::allQueueRows()
{
    QList<SyncQueueRow> out;
    for (const QVariantMap &row : m_connection.select(QStringLiteral("SELECT * FROM \"sync_queue\" ORDER BY \"id\"")))
        out.append(SyncQueueRow::fromColumns(row));
    return out;
}

// A missing error stores NULL and so clears the message of an earlier attempt. With a retry_count
// of 2, spendsRetry true gives 3 and false leaves 2. An unknown id changes no row and raises no
// error.
void DatabaseSession::markSyncQueueItem(qint64 id, const QString &status, const std::optional<QString> &error,
                                        bool spendsRetry)
{
    m_connection.execute(
        QStringLiteral("UPDATE \"sync_queue\" SET \"status\" = ?, \"last_error\" = ?, \"last_attempt_at_ms\" = ?, "
                       "\"retry_count\" = \"retry_count\" + ? WHERE \"id\" = ?"),
        {status, error ? QVariant(*error) : QVariant(), nowMs(), spendsRetry ? 1 : 0, id});
}

void DatabaseSession::removeSyncQueueItem(qint64 id)
{
    m_connection.execute(QStringLiteral("DELETE FROM \"sync_queue\" WHERE \"id\" = ?"), {id});
}

int DatabaseSession::pendingCount()
{
    return int(m_connection.scalar(QStringLiteral("SELECT COUNT(*) FROM \"sync_queue\"")).toLongLong());
}

// An invalid value from the query is answered as 0, the start of the epoch.
qint64 DatabaseSession::getLastPullAt(const QString &tableName)
{
    const QVariant value = m_connection.scalar(
        QStringLiteral("SELECT \"last_pull_at_ms\" FROM \"sync_metadata\" WHERE \"table_name\" = ?"), {tableName});
    return value.isValid() ? value.toLongLong() : 0;
}

// Inserts the table's row or, when table_name already has one, overwrites its time; excluded
// refers to the row that could not be inserted. Times are not compared, so an earlier one replaces
// a later one.
void DatabaseSession::setLastPullAt(const QString &tableName, qint64 timeMs)
{
    m_connection.execute(
        QStringLiteral("INSERT INTO \"sync_metadata\" (\"table_name\", \"last_pull_at_ms\") VALUES (?, ?) "
                       "ON CONFLICT (\"table_name\") DO UPDATE SET \"last_pull_at_ms\" = excluded.\"last_pull_at_ms\""),
        {tableName, timeMs});
}

} // namespace dersova
