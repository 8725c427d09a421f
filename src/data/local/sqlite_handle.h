#pragma once
// A small RAII layer over the sqlite3 C API. Used only on the database worker thread, which owns
// the one connection; nothing here is thread-safe on its own.
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QHash>
#include <QList>
#include <stdexcept>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace dersova {

// Any failure of the local database: open, schema, constraint, rule of the data layer.
class DatabaseError : public std::runtime_error {
public:
    explicit DatabaseError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

class SqliteConnection;

class SqliteStatement {
public:
    SqliteStatement(SqliteConnection &connection, const QString &sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    // Binds positional parameters 1..n. An invalid or null QVariant binds NULL.
    void bind(int index, const QVariant &value);
    void bindAll(const QVariantList &values);
    // True when a row is available, false when the statement is done. Throws on error.
    bool step();
    void reset();

    int columnCount() const;
    QString columnName(int column) const;
    // INTEGER -> qlonglong, REAL -> double, TEXT -> QString, BLOB -> QByteArray, NULL -> QVariant().
    QVariant value(int column) const;
    QVariantMap row() const;

private:
    SqliteConnection &m_connection;
    QString m_sql;
    sqlite3_stmt *m_stmt = nullptr;
    std::vector<QByteArray> m_bound;  // bound texts and blobs, alive until reset or the end
};

class SqliteConnection {
public:
    SqliteConnection() = default;
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection &) = delete;
    SqliteConnection &operator=(const SqliteConnection &) = delete;

    void open(const QString &path);
    void close();
    bool isOpen() const { return m_db != nullptr; }
    sqlite3 *handle() const { return m_db; }

    // Runs statements without parameters (schema, pragmas, transaction control).
    void exec(const QString &sql);
    // Runs one statement with bound parameters; returns the number of rows it changed.
    qint64 execute(const QString &sql, const QVariantList &params = {});
    QList<QVariantMap> select(const QString &sql, const QVariantList &params = {});
    // The first column of the first row, or an invalid QVariant when there is no row.
    QVariant scalar(const QString &sql, const QVariantList &params = {});
    qint64 lastInsertRowId() const;

    [[noreturn]] void fail(const QString &what) const;

    // Fault injection for tests: the n-th statement prepared from now on (1 = the next) fails.
    // 0 switches it off.
    void failNthStatement(int n) { m_faultCountdown = n; }
    void countStatement();

    // Prepared statements are kept by their SQL text and reused; a statement in use is taken
    // out of the cache and handed back when its SqliteStatement ends.
    sqlite3_stmt *acquire(const QString &sql);
    void release(const QString &sql, sqlite3_stmt *stmt);

private:
    void clearCache();

    sqlite3 *m_db = nullptr;
    QHash<QString, sqlite3_stmt *> m_cache;
    int m_faultCountdown = 0;
};

// Commits on commit(), rolls back when destroyed without it (an exception unwinding through).
class SqliteTransaction {
public:
    explicit SqliteTransaction(SqliteConnection &connection);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction &) = delete;
    SqliteTransaction &operator=(const SqliteTransaction &) = delete;
    void commit();

private:
    SqliteConnection &m_connection;
    bool m_done = false;
};

} // namespace dersova
