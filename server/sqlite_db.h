#pragma once
// A thin synchronous wrapper over the SQLite C interface. Every value reaches SQL as a
// bound parameter; statements are prepared per call.

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

struct sqlite3;

namespace dersova::devserver {

// Lower case for comparisons and searches, the same as the ulower() SQL function of every
// open database ("İ" becomes a plain "i").
QString foldCase(const QString &text);

class SqliteDb
{
public:
    SqliteDb() = default;
    ~SqliteDb();
    SqliteDb(const SqliteDb &) = delete;
    SqliteDb &operator=(const SqliteDb &) = delete;

    bool open(const QString &path, QString *error);
    bool isOpen() const { return m_db != nullptr; }

    // Runs one statement with positional parameters (?); answers the number of changed rows,
    // or -1 on an error (see lastError()).
    int exec(const QString &sql, const QVariantList &params = {});
    // Runs a query and answers its rows, each a map of column name to value.
    QList<QVariantMap> query(const QString &sql, const QVariantList &params = {});
    // The first row of query(), or an empty map.
    QVariantMap one(const QString &sql, const QVariantList &params = {});
    // Runs several statements without parameters (schema).
    bool script(const QString &sql);

    qint64 lastInsertId() const;
    QString lastError() const { return m_error; }

    bool begin() { return exec(QStringLiteral("BEGIN IMMEDIATE")) >= 0; }
    bool commit() { return exec(QStringLiteral("COMMIT")) >= 0; }
    void rollback() { exec(QStringLiteral("ROLLBACK")); }

private:
    sqlite3 *m_db = nullptr;
    QString m_error;
};

}  // namespace dersova::devserver
