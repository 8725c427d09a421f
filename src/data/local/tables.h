#pragma once
// The local tables: their DDL, their column lists and the row records of the queue and the pull
// bookkeeping. The record tables are read and written through RecordTable and RecordCache.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

namespace dersova {

namespace tables {

constexpr int kSchemaVersion = 1;

// Table names, in creation order.
QStringList allTables();
// The columns of a table in declaration order (empty for an unknown table).
QStringList columnsOf(const QString &table);
// Whether the table has the column (false for an unknown table).
bool hasColumn(const QString &table, const QString &column);
// The six record tables (they carry the 36-character uuid rule).
bool isEntityTable(const QString &table);
// Whether the schema lets the column hold NULL.
bool isNullable(const QString &table, const QString &column);
// CREATE TABLE statements, in creation order.
QStringList createStatements();

} // namespace tables

// A change record ("companion"): every column either given (a null QVariant writes NULL) or
// absent. On insert an absent column takes its default; on update it keeps its value.
using Columns = QVariantMap;

struct SyncQueueRow {
    qint64 id = 0;
    QString tableName;
    QString recordUuid;
    QString operation;
    QString payload;
    int retryCount = 0;
    int maxRetries = 5;
    std::optional<qint64> lastAttemptAtMs;
    std::optional<QString> lastError;
    QString status = QStringLiteral("pending");
    qint64 createdAtMs = 0;

    static SyncQueueRow fromColumns(const QVariantMap &row);
    bool operator==(const SyncQueueRow &) const = default;
};

struct SyncMetadataRow {
    QString tableName;
    qint64 lastPullAtMs = 0;
    qint64 lastPushAtMs = 0;
    int pendingCount = 0;

    static SyncMetadataRow fromColumns(const QVariantMap &row);
    bool operator==(const SyncMetadataRow &) const = default;
};

} // namespace dersova
