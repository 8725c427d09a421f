/*
 * Builds the SQL for record tables and runs it through the caller's session. The texts that depend
 * only on the table are composed once in the constructor and shared through of(), while select()
 * and UpsertWriter compose theirs from the filters or columns they are given. Identifiers cannot
 * be bound as parameters, so they are checked against the schema and quoted, and values go in as
 * parameters. Single upserts look the uuid up first; the bulk writer lets SQLite resolve the
 * conflict when a suitable unique index exists. No transaction is opened here, so grouping several
 * calls is up to the caller.
 */
#include "data/local/record_table.h"

#include "data/local/app_database.h"

#include <QHash>
#include <sqlite3.h>
#include <memory>

namespace dersova {

namespace {

// A quote inside the name is not doubled, so pass only names that come from the schema or have
// been checked against it.
QString quoted(const QString &identifier)
{
    return QLatin1Char('"') + identifier + QLatin1Char('"');
}

} // namespace

const RecordTable &RecordTable::of(const QString &table)
{
    // Every record table's statements, made at the first call (a thread-safe static).
    static const QHash<QString, std::shared_ptr<const RecordTable>> all = [] {
        // Shared pointers because QHash needs copyable values; plain new because make_shared
        // cannot reach the private constructor. The hash is static and constant, so references
        // returned by of() stay valid for the rest of the run.
        QHash<QString, std::shared_ptr<const RecordTable>> out;
        for (const QString &name : tables::allTables()) {
            if (tables::isEntityTable(name))
                out.insert(name, std::shared_ptr<const RecordTable>(new RecordTable(name)));
        }
        return out;
    }();
    const auto it = all.constFind(table);
    if (it == all.constEnd())
        throw DatabaseError(QStringLiteral("Naməlum cədvəl: ") + table);
    return **it;
}

RecordTable::RecordTable(QString name)
    : m_name(std::move(name))
    , m_columns(tables::columnsOf(m_name))
    , m_quoted(quoted(m_name))
{
    for (const QString &column : m_columns) {
        if (tables::isNullable(m_name, column))
            m_nullable.append(column);
    }
    // Should several rows carry the same uuid, the one with the lowest id is picked, the same row
    // for lookup, read and pending check.
    m_idByUuid = QStringLiteral("SELECT \"id\" FROM %1 WHERE \"uuid\" = ? ORDER BY \"id\" LIMIT 1").arg(m_quoted);
    m_rowByUuid = QStringLiteral("SELECT * FROM %1 WHERE \"uuid\" = ? ORDER BY \"id\" LIMIT 1").arg(m_quoted);
    m_deleteByUuid = QStringLiteral("DELETE FROM %1 WHERE \"uuid\" = ?").arg(m_quoted);
    m_deleteAll = QStringLiteral("DELETE FROM %1").arg(m_quoted);
    m_latest = QStringLiteral("SELECT * FROM %1 ORDER BY \"id\" DESC LIMIT 1").arg(m_quoted);
    m_pendingByUuid = QStringLiteral("SELECT \"sync_status\" = 'pending' FROM %1 WHERE \"uuid\" = ? ORDER BY \"id\" LIMIT 1").arg(m_quoted);
    // A unique index on the uuid column alone (what an UPSERT on uuid needs).
    m_uniqueUuidIndex = QStringLiteral(
        "SELECT COUNT(*) FROM pragma_index_list(?) AS l WHERE l.\"unique\" = 1 "
        "AND (SELECT COUNT(*) FROM pragma_index_info(l.\"name\")) = 1 "
        "AND (SELECT \"name\" FROM pragma_index_info(l.\"name\")) = 'uuid'");
}

void RecordTable::requireColumn(const QString &column) const
{
    if (!m_columns.contains(column))
        throw DatabaseError(QStringLiteral("Naməlum sütun: %1.%2").arg(m_name, column));
}

qint64 RecordTable::upsertByUuid(DatabaseSession &session, Columns columns) const
{
    if (!columns.contains(QStringLiteral("uuid")))
        throw DatabaseError(QStringLiteral("Yanlış uuid (%1): 36 simvol olmalıdır").arg(m_name));
    columns.remove(QStringLiteral("id"));  // the local id is never taken from outside
    // An invalid result means no row has this uuid, since a found row yields its id.
    const QVariant existing = session.connection().scalar(m_idByUuid, {columns.value(QStringLiteral("uuid"))});
    if (existing.isValid()) {
        const qint64 id = existing.toLongLong();
        session.update(m_name, columns, QStringLiteral("\"id\" = ?"), {id});
        return id;
    }
    return session.insert(m_name, columns);
}

std::optional<QVariantMap> RecordTable::findByUuid(DatabaseSession &session, const QString &uuid) const
{
    const QList<QVariantMap> rows = session.select(m_rowByUuid, {uuid});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

// A missing row gives an invalid value and a NULL sync_status gives NULL; both convert to 0, so
// neither counts as pending.
bool RecordTable::hasPendingChange(DatabaseSession &session, const QString &uuid) const
{
    return session.connection().scalar(m_pendingByUuid, {uuid}).toLongLong() == 1;
}

// Looks at the indexes once per writer, so a later index change goes unnoticed. The table and
// session are held by reference and must outlive the writer.
RecordTable::UpsertWriter::UpsertWriter(const RecordTable &table, DatabaseSession &session, Pending pending)
    : m_table(table), m_session(session), m_pending(pending)
{
    m_uniqueUuid = session.connection().scalar(table.m_uniqueUuidIndex, {table.m_name}).toLongLong() > 0;
}

bool RecordTable::UpsertWriter::write(Columns columns)
{
    if (!columns.contains(QStringLiteral("uuid")))
        throw DatabaseError(QStringLiteral("Yanlış uuid (%1): 36 simvol olmalıdır").arg(m_table.m_name));
    columns.remove(QStringLiteral("id"));  // the local id is never taken from outside
    if (!m_uniqueUuid) {
        if (m_pending == Pending::spare
            && m_table.hasPendingChange(m_session, columns.value(QStringLiteral("uuid")).toString()))
            return false;
        m_table.upsertByUuid(m_session, columns);
        return true;
    }
    // The column names must match exactly, since values are bound by position. For the first row
    // m_columns is empty while the row has at least uuid, so the sizes differ and a statement is
    // built. The size test also keeps at() within range.
    bool same = m_columns.size() == columns.size();
    qsizetype at = 0;
    for (auto it = columns.cbegin(); same && it != columns.cend(); ++it)
        same = it.key() == m_columns.at(at++);
    if (same) {
        // The names were checked with the first row of this column set; the uuid rule is per row.
        const QVariant uuid = columns.value(QStringLiteral("uuid"));
        if (uuid.isNull() || uuid.toString().length() != 36)
            throw DatabaseError(QStringLiteral("Yanlış uuid (%1): 36 simvol olmalıdır").arg(m_table.m_name));
        m_session.connection().countStatement();  // every row is one statement, as elsewhere
    } else {
        m_session.checkRow(m_table.m_name, columns);
        QStringList names, marks, sets;
        // For first_name and uuid in students this gives INSERT INTO "students" ("first_name",
        // "uuid") VALUES (?, ?) ON CONFLICT ("uuid") DO UPDATE SET "first_name" =
        // excluded."first_name", where excluded is the row that could not be inserted. Columns not
        // named keep their stored values.
        for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
            names.append(quoted(it.key()));
            marks.append(QStringLiteral("?"));
            if (it.key() != QLatin1String("uuid"))
                sets.append(quoted(it.key()) + QStringLiteral(" = excluded.") + quoted(it.key()));
        }
        // DO UPDATE needs at least one assignment, so a row of only a uuid assigns the uuid to
        // itself.
        QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) ON CONFLICT (\"uuid\") DO UPDATE SET %4")
                          .arg(m_table.m_quoted, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")),
                               sets.isEmpty() ? QStringLiteral("\"uuid\" = excluded.\"uuid\"") : sets.join(QStringLiteral(", ")));
        // IS NOT also holds for a NULL sync_status, where <> would yield NULL and skip the update.
        if (m_pending == Pending::spare)
            sql += QStringLiteral(" WHERE %1.\"sync_status\" IS NOT 'pending'").arg(m_table.m_quoted);
        // Emptied before preparing and filled only afterwards: if preparing throws, the next row
        // cannot match and so never reaches the null m_statement.
        m_columns.clear();
        m_statement.reset();
        m_statement = std::make_unique<SqliteStatement>(m_session.connection(), sql);
        m_columns = columns.keys();
    }
    m_statement->reset();
    int index = 1;
    for (auto it = columns.cbegin(); it != columns.cend(); ++it)
        m_statement->bind(index++, it.value());
    while (m_statement->step()) {
    }
    // Zero changes means the WHERE clause held back the update of a pending row.
    return sqlite3_changes(m_session.connection().handle()) > 0;
}

qint64 RecordTable::deleteByUuid(DatabaseSession &session, const QString &uuid) const
{
    return session.execute(m_deleteByUuid, {uuid});
}

void RecordTable::deleteAll(DatabaseSession &session) const
{
    session.execute(m_deleteAll);
}

void RecordTable::replaceWith(DatabaseSession &session, Columns columns) const
{
    columns.remove(QStringLiteral("id"));
    session.checkRow(m_name, columns);
    deleteAll(session);
    session.insert(m_name, columns);
}

std::optional<QVariantMap> RecordTable::latest(DatabaseSession &session) const
{
    const QList<QVariantMap> rows = session.select(m_latest);
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

QString RecordTable::likeContains(const QString &text)
{
    QString escaped = text;
    // The backslash goes first; later it would double the ones added for the wildcards. The text
    // 50%_a becomes %50\%\_a%.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    escaped.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

QList<QVariantMap> RecordTable::select(DatabaseSession &session, const CacheQuery &query) const
{
    // Parameters are appended in the order their question marks appear: equal values, search
    // pattern, limit. One equal filter, two search columns and limit 20 bind value, pattern,
    // pattern, 20.
    QStringList where;
    QVariantList params;
    if (!query.includeDeleted)
        where.append(QStringLiteral("\"deleted_at_ms\" IS NULL"));
    // A null value here matches no row, because = is never true against NULL in SQL.
    for (const auto &[column, value] : query.equal) {
        requireColumn(column);
        where.append(quoted(column) + QStringLiteral(" = ?"));
        params.append(value);
    }
    if (query.search && !query.search->isEmpty() && !query.searchColumns.isEmpty()) {
        const QString pattern = likeContains(*query.search);
        QStringList any;
        for (const QString &column : query.searchColumns) {
            requireColumn(column);
            any.append(quoted(column) + QStringLiteral(" LIKE ? ESCAPE '\\'"));
            params.append(pattern);
        }
        where.append(QLatin1Char('(') + any.join(QStringLiteral(" OR ")) + QLatin1Char(')'));
    }
    QString sql = QStringLiteral("SELECT * FROM ") + m_quoted;
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    requireColumn(query.orderBy);
    sql += QStringLiteral(" ORDER BY ") + quoted(query.orderBy) + (query.descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
    // Breaks ties between equal sort values, so the order is fixed and a limit cuts at a definite
    // row.
    sql += QStringLiteral(", \"id\"") + (query.descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
    if (query.limit > 0) {
        sql += QStringLiteral(" LIMIT ?");
        params.append(query.limit);
    }
    return session.select(sql, params);
}

} // namespace dersova
