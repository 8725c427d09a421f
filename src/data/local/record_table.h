#pragma once
// The statements of one record table (students, settings, subjects, rooms, ...), made once per
// table from its column list and run inside a DatabaseSession on the database worker. The
// connection keeps every statement prepared by its text, so each runs prepared after its first use.
//
// Column names never come from outside unchecked: filters, search columns and the order must be
// columns of the table, and values are always bound.
#include "data/local/sqlite_handle.h"
#include "data/local/tables.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>

namespace dersova {

class DatabaseSession;

// A bound, filtered read of a record table.
struct CacheQuery {
    QList<QPair<QString, QVariant>> equal;  // column = value, all of them
    // Rows where any of searchColumns contains the text; "%", "_" and "\" in it match only
    // themselves. None or an empty text: no search.
    std::optional<QString> search;
    QStringList searchColumns;
    QString orderBy = QStringLiteral("updated_at_ms");
    bool descending = true;
    int limit = 0;                // 0: no limit
    bool includeDeleted = false;  // rows with deleted_at_ms are left out unless asked for
};

class RecordTable {
public:
    // The statements of a record table; throws DatabaseError for a table that is not one.
    static const RecordTable &of(const QString &table);

    const QString &name() const { return m_name; }
    const QStringList &columns() const { return m_columns; }
    // Whether the column may hold NULL (as the schema says).
    bool isNullable(const QString &column) const { return m_nullable.contains(column); }

    // Updates the row carrying columns["uuid"] with the given columns (its local id and the
    // columns not given stay) or inserts a new row; answers the local id. One row per uuid.
    qint64 upsertByUuid(DatabaseSession &session, Columns columns) const;
    std::optional<QVariantMap> findByUuid(DatabaseSession &session, const QString &uuid) const;
    // Whether the row with that uuid holds a local change not yet pushed (sync_status "pending").
    bool hasPendingChange(DatabaseSession &session, const QString &uuid) const;

    // Writes many rows inside the caller's transaction, as upsertByUuid() does each: inserted, or
    // updating the row with its uuid (its local id and the columns not given stay), checked the
    // same way. With Pending::spare a row holding a local change not yet pushed is left alone (a
    // pull). Where the table keeps one row per uuid by a unique index, each row is one prepared
    // UPSERT, made once for the writer's column set; otherwise the row is looked up first.
    class UpsertWriter {
    public:
        enum class Pending { overwrite, spare };
        UpsertWriter(const RecordTable &table, DatabaseSession &session, Pending pending);
        // False when the row was left alone for its local change.
        bool write(Columns row);

    private:
        const RecordTable &m_table;
        DatabaseSession &m_session;
        Pending m_pending;
        bool m_uniqueUuid = false;
        QStringList m_columns;  // of m_statement, in the rows' (sorted) order
        std::unique_ptr<SqliteStatement> m_statement;  // kept for every row of the column set
    };
    qint64 deleteByUuid(DatabaseSession &session, const QString &uuid) const;
    void deleteAll(DatabaseSession &session) const;
    // For the one-row tables: every row is deleted, then the given one inserted. The row is
    // checked first, so a rejected row leaves the old one in place.
    void replaceWith(DatabaseSession &session, Columns columns) const;
    // The most recently inserted row.
    std::optional<QVariantMap> latest(DatabaseSession &session) const;
    QList<QVariantMap> select(DatabaseSession &session, const CacheQuery &query) const;

    // LIKE pattern for "contains text" with the escape character "\".
    static QString likeContains(const QString &text);

private:
    explicit RecordTable(QString name);
    void requireColumn(const QString &column) const;

    QString m_name;
    QStringList m_columns;
    QStringList m_nullable;
    QString m_quoted;
    QString m_idByUuid;
    QString m_rowByUuid;
    QString m_deleteByUuid;
    QString m_deleteAll;
    QString m_latest;
    QString m_pendingByUuid;
    QString m_uniqueUuidIndex;
};

} // namespace dersova
