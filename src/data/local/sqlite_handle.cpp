/*
 * Wraps an SQLite connection, its prepared statements and its transactions so that each is
 * released by a destructor and failures surface as DatabaseError. A statement borrows its handle
 * from the connection's cache by SQL text and gives it back when destroyed, so the connection must
 * outlive it. execute(), select() and scalar() all follow the same path: acquire, bind, step,
 * release. Transactions use exec(), which bypasses the cache. Statement creation and exec() also
 * advance a countdown that can inject a fault.
 */
#include "data/local/sqlite_handle.h"

#include <sqlite3.h>

namespace dersova {

SqliteStatement::SqliteStatement(SqliteConnection &connection, const QString &sql)
    : m_connection(connection)
    , m_sql(sql)
{
    if (!connection.isOpen())
        throw DatabaseError(QStringLiteral("Verilənlər bazası açıq deyil"));
    // Counted before acquiring: a throw from a constructor skips the destructor, so a handle taken
    // earlier would never be released.
    connection.countStatement();
    m_stmt = connection.acquire(sql);
}

SqliteStatement::~SqliteStatement()
{
    m_connection.release(m_sql, m_stmt);
}

// Parameter indexes start at 1, whereas the columns read by value() start at 0. Invalid and null
// variants are stored as NULL.
void SqliteStatement::bind(int index, const QVariant &value)
{
    int rc = SQLITE_OK;
    if (!value.isValid() || value.isNull()) {
        rc = sqlite3_bind_null(m_stmt, index);
    } else {
        switch (value.typeId()) {
        case QMetaType::Bool:
            rc = sqlite3_bind_int64(m_stmt, index, value.toBool() ? 1 : 0);
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::ULong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            rc = sqlite3_bind_int64(m_stmt, index, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(m_stmt, index, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            // The bytes are kept until the statement is reset, so SQLite need not copy them.
            const QByteArray &bytes = m_bound.emplace_back(value.toByteArray());
            rc = sqlite3_bind_blob64(m_stmt, index, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_STATIC);
            break;
        }
        // Strings land here, as does anything else toString() can convert; a QDate is stored as
        // text such as 2024-03-05. SQLITE_STATIC means SQLite keeps only the pointer, so m_bound
        // has to own the bytes.
        default: {
            const QByteArray &text = m_bound.emplace_back(value.toString().toUtf8());
            rc = sqlite3_bind_text64(m_stmt, index, text.constData(), sqlite3_uint64(text.size()), SQLITE_STATIC, SQLITE_UTF8);
            break;
        }
        }
    }
    if (rc != SQLITE_OK)
        m_connection.fail(QStringLiteral("bind"));
}

void SqliteStatement::bindAll(const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values.at(i));
}

bool SqliteStatement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    m_connection.fail(QStringLiteral("step"));
}

// The bindings are cleared before m_bound, so SQLite never holds pointers to freed bytes.
void SqliteStatement::reset()
{
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    m_bound.clear();
}

int SqliteStatement::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}

QString SqliteStatement::columnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(m_stmt, column));
}

QVariant SqliteStatement::value(int column) const
{
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(m_stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, column));
    case SQLITE_TEXT: {
        // The text is fetched before its byte count, as the fetch may convert the value and so
        // change the length. QString copies it, because SQLite's buffer lasts only until the next
        // step or reset.
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
        return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, column)));
    }
    case SQLITE_BLOB: {
        const auto *data = static_cast<const char *>(sqlite3_column_blob(m_stmt, column));
        return QVariant(QByteArray(data, sqlite3_column_bytes(m_stmt, column)));
    }
    default:
        return QVariant();
    }
}

// Columns are keyed by name, so if two result columns share a name the later one wins.
QVariantMap SqliteStatement::row() const
{
    QVariantMap out;
    const int n = columnCount();
    for (int i = 0; i < n; ++i)
        out.insert(columnName(i), value(i));
    return out;
}

SqliteConnection::~SqliteConnection()
{
    close();
}

void SqliteConnection::open(const QString &path)
{
    close();
    const QByteArray utf8 = path.toUtf8();
    sqlite3 *db = nullptr;
    // No per-call locking inside SQLite: one thread at a time uses a connection (the worker).
    const int rc = sqlite3_open_v2(utf8.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                   nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails; the message is copied before
        // that handle is closed. m_db stays null, so the connection still counts as closed.
        const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
        sqlite3_close(db);
        throw DatabaseError(QStringLiteral("Verilənlər bazası açılmadı: ") + message);
    }
    m_db = db;
    sqlite3_extended_result_codes(m_db, 1);
}

sqlite3_stmt *SqliteConnection::acquire(const QString &sql)
{
    // Taking the statement out of the cache gives it one user at a time. A nested use of the same
    // SQL finds nothing and prepares its own.
    if (sqlite3_stmt *cached = m_cache.take(sql))
        return cached;
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v3(m_db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        fail(QStringLiteral("prepare"));
    }
    return stmt;
}

void SqliteConnection::release(const QString &sql, sqlite3_stmt *stmt)
{
    if (!stmt)
        return;
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    // Only one statement per text is kept, and at most 64 in all; a 65th text is finalized
    // instead. After close() m_db is null, so a statement still out at that time is finalized here
    // too.
    if (!m_db || m_cache.contains(sql) || m_cache.size() >= 64) {
        sqlite3_finalize(stmt);
        return;
    }
    m_cache.insert(sql, stmt);
}

void SqliteConnection::clearCache()
{
    for (sqlite3_stmt *stmt : std::as_const(m_cache))
        sqlite3_finalize(stmt);
    m_cache.clear();
}

void SqliteConnection::close()
{
    clearCache();
    if (m_db) {
        // With statements still out, close_v2 defers freeing the connection until the last of them
        // is finalized, which release() does.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

void SqliteConnection::exec(const QString &sql)
{
    if (!m_db)
        throw DatabaseError(QStringLiteral("Verilənlər bazası açıq deyil"));
    countStatement();
    char *error = nullptr;
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const QString message = error ? QString::fromUtf8(error) : QStringLiteral("exec");
        // The message was allocated by SQLite, so it is copied first and then freed with SQLite's
        // own function.
        sqlite3_free(error);
        throw DatabaseError(QStringLiteral("Verilənlər bazası xətası: ") + message);
    }
}

qint64 SqliteConnection::execute(const QString &sql, const QVariantList &params)
{
    SqliteStatement statement(*this, sql);
    statement.bindAll(params);
    // Any rows are discarded, but the statement must run to its end to take full effect.
    while (statement.step()) {
    }
    // Counts the latest INSERT, UPDATE or DELETE; after another kind of statement the earlier
    // number remains.
    return sqlite3_changes64(m_db);
}

QList<QVariantMap> SqliteConnection::select(const QString &sql, const QVariantList &params)
{
    SqliteStatement statement(*this, sql);
    statement.bindAll(params);
    QList<QVariantMap> rows;
    while (statement.step())
        rows.append(statement.row());
    return rows;
}

// Reads only the first column of the first row. No row and a NULL value look the same to the
// caller: an invalid QVariant.
QVariant SqliteConnection::scalar(const QString &sql, const QVariantList &params)
{
    SqliteStatement statement(*this, sql);
    statement.bindAll(params);
    if (statement.step())
        return statement.value(0);
    return QVariant();
}

qint64 SqliteConnection::lastInsertRowId() const
{
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

void SqliteConnection::fail(const QString &what) const
{
    const QString message = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : what;
    throw DatabaseError(QStringLiteral("Verilənlər bazası xətası: ") + message);
}

void SqliteConnection::countStatement()
{
    // Zero means off. Set to 3, the first two calls pass and the third throws, leaving 0, so later
    // calls pass again.
    if (m_faultCountdown > 0 && --m_faultCountdown == 0)
        throw DatabaseError(QStringLiteral("Verilənlər bazası xətası: injected fault"));
}

SqliteTransaction::SqliteTransaction(SqliteConnection &connection)
    : m_connection(connection)
{
    // IMMEDIATE takes the write lock now, so a competing writer shows up here and not halfway
    // through the work. If this throws, the destructor does not run and no ROLLBACK is sent.
    m_connection.exec(QStringLiteral("BEGIN IMMEDIATE"));
}

SqliteTransaction::~SqliteTransaction()
{
    if (!m_done) {
        // Never throws from a destructor: a failed rollback leaves SQLite to undo the
        // transaction itself when the connection is closed.
        sqlite3_exec(m_connection.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

void SqliteTransaction::commit()
{
    m_connection.exec(QStringLiteral("COMMIT"));
    // Set only after COMMIT succeeds, so a failed commit is still rolled back by the destructor.
    m_done = true;
}

} // namespace dersova
