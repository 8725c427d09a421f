/*
 * Holds the local schema as one list of table definitions and derives the rest from it: table
 * names, column lists, nullability answers and the CREATE TABLE text. The list is built on first
 * use and then stays unchanged, so the lookups and the DDL agree with each other. The second part
 * turns database rows, given as maps from column name to value, into the typed records of
 * sync_queue and sync_metadata, filling in defaults where a value is missing or NULL.
 */
#include "data/local/tables.h"

#include <QHash>
#include <QSet>

namespace dersova {
namespace tables {
namespace {

// The definition is raw SQL that goes into the DDL as it stands, and isNullable() searches the
// same text, so its wording matters beyond table creation. Both pointers are kept, not copied;
// string literals live long enough for that.
struct ColumnDef {
    const char *name;
    const char *definition;
};

const QList<ColumnDef> &commonColumns()
{
    // A row inserted without sync_status counts as 'synced', so a local change has to set another
    // status explicitly. AUTOINCREMENT keeps SQLite from giving the id of a deleted row to a new
    // one.
    static const QList<ColumnDef> columns = {
        {"server_id", "INTEGER NULL"},
        {"uuid", "TEXT NOT NULL"},
        {"created_at_ms", "INTEGER NOT NULL"},
        {"updated_at_ms", "INTEGER NOT NULL"},
        {"deleted_at_ms", "INTEGER NULL"},
        {"sync_status", "TEXT NOT NULL DEFAULT 'synced'"},
        {"last_synced_at_ms", "INTEGER NULL"},
        {"id", "INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT"},
    };
    return columns;
}

// The entity flag decides only what isEntityTable() answers; the shared columns come from the
// helper in buildTables(), not from this flag.
struct TableDef {
    QString name;
    bool entity;
    QList<ColumnDef> columns;
    QString tableConstraint;
    // Made once from columns: the names in order and as a set (a row's check asks per column).
    QStringList columnNames = {};
    QSet<QString> columnSet = {};
};

// The order of the append calls is the order in which allTables() and createStatements() return
// the tables.
QList<TableDef> buildTables()
{
    QList<TableDef> out;
    // Puts the shared columns before the table's own: rooms gets 8 shared plus 4 own, so
    // columnsOf("rooms") returns 12 names with server_id first and is_active last.
    auto entity = [](const QString &name, QList<ColumnDef> own) {
        QList<ColumnDef> all = commonColumns();
        all.append(own);
        return TableDef{name, true, all, QString()};
    };
    out.append(entity(QStringLiteral("settings"), {
        {"center_name", "TEXT NOT NULL"},
        {"address", "TEXT NULL"},
        {"phones_json", "TEXT NULL"},
        {"email", "TEXT NULL"},
        {"logo_path", "TEXT NULL"},
        {"social_links_json", "TEXT NULL"},
        {"working_hours_json", "TEXT NULL"},
        {"holidays_json", "TEXT NULL"},
        {"currency", "TEXT NOT NULL DEFAULT 'AZN'"},
        {"tax_id", "TEXT NULL"},
        {"callmebot_admin_phone", "TEXT NULL"},
        {"has_callmebot_apikey", "INTEGER NOT NULL DEFAULT 0 CHECK (\"has_callmebot_apikey\" IN (0, 1))"},
    }));
    // Calendar dates are TEXT, matching the "yyyy-MM-dd" form the QDate codec in record_spec.h
    // stores, while the shared *_ms columns are INTEGER milliseconds.
    out.append(entity(QStringLiteral("students"), {
        {"user_id", "INTEGER NULL"},
        {"first_name", "TEXT NOT NULL"},
        {"last_name", "TEXT NOT NULL"},
        {"father_name", "TEXT NULL"},
        {"birth_date", "TEXT NULL"},
        {"gender", "TEXT NULL"},
        {"phone", "TEXT NULL"},
        {"email", "TEXT NULL"},
        {"address", "TEXT NULL"},
        {"photo_path", "TEXT NULL"},
        {"parent_name", "TEXT NULL"},
        {"parent_phone", "TEXT NULL"},
        {"parent_relation", "TEXT NULL"},
        {"school_name", "TEXT NULL"},
        {"school_grade", "TEXT NULL"},
        {"status", "TEXT NOT NULL DEFAULT 'active'"},
        {"registration_date", "TEXT NULL"},
        {"leave_date", "TEXT NULL"},
        {"leave_reason", "TEXT NULL"},
        {"id_card_number", "TEXT NULL"},
        {"discount_percent", "REAL NOT NULL DEFAULT 0.0"},
        {"discount_reason", "TEXT NULL"},
        {"whatsapp_phone", "TEXT NULL"},
        {"notify_parent", "INTEGER NOT NULL DEFAULT 1 CHECK (\"notify_parent\" IN (0, 1))"},
    }));
    out.append(entity(QStringLiteral("teachers"), {
        {"user_id", "INTEGER NULL"},
        {"first_name", "TEXT NOT NULL"},
        {"last_name", "TEXT NOT NULL"},
        {"father_name", "TEXT NULL"},
        {"birth_date", "TEXT NULL"},
        {"gender", "TEXT NULL"},
        {"phone", "TEXT NULL"},
        {"email", "TEXT NULL"},
        {"address", "TEXT NULL"},
        {"photo_path", "TEXT NULL"},
        {"hire_date", "TEXT NULL"},
        {"status", "TEXT NOT NULL DEFAULT 'active'"},
        {"leave_date", "TEXT NULL"},
        {"salary_type", "TEXT NOT NULL DEFAULT 'hourly'"},
        {"hourly_rate", "REAL NOT NULL DEFAULT 0.0"},
        {"monthly_salary", "REAL NOT NULL DEFAULT 0.0"},
        {"bank_card", "TEXT NULL"},
        {"id_card_number", "TEXT NULL"},
        {"cv_path", "TEXT NULL"},
        {"whatsapp_phone", "TEXT NULL"},
        {"rating", "REAL NULL"},
        {"subject_ids_json", "TEXT NULL"},
    }));
    // subject_id, teacher_id and monthly_fee are NOT NULL without a default, so an insert that
    // leaves one out fails. The ids carry no REFERENCES clause; the database does not check that
    // the subject or teacher exists.
    out.append(entity(QStringLiteral("groups"), {
        {"name", "TEXT NOT NULL"},
        {"subject_id", "INTEGER NOT NULL"},
        {"teacher_id", "INTEGER NOT NULL"},
        {"room_id", "INTEGER NULL"},
        {"level", "TEXT NULL"},
        {"max_capacity", "INTEGER NOT NULL DEFAULT 15"},
        {"start_date", "TEXT NULL"},
        {"end_date", "TEXT NULL"},
        {"monthly_fee", "REAL NOT NULL"},
        {"status", "TEXT NOT NULL DEFAULT 'active'"},
        {"description", "TEXT NULL"},
    }));
    out.append(entity(QStringLiteral("subjects"), {
        {"name", "TEXT NOT NULL UNIQUE"},
        {"description", "TEXT NULL"},
    }));
    // The CHECK admits just 0 and 1, the two values the bool codec in record_spec.h writes.
    out.append(entity(QStringLiteral("rooms"), {
        {"name", "TEXT NOT NULL"},
        {"capacity", "INTEGER NOT NULL DEFAULT 20"},
        {"description", "TEXT NULL"},
        {"is_active", "INTEGER NOT NULL DEFAULT 1 CHECK (\"is_active\" IN (0, 1))"},
    }));
    // Built directly rather than through the helper, so it has none of the shared columns and must
    // declare its own id and created_at_ms.
    out.append(TableDef{QStringLiteral("sync_queue"), false, {
        {"id", "INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT"},
        {"table_name", "TEXT NOT NULL"},
        {"record_uuid", "TEXT NOT NULL"},
        {"operation", "TEXT NOT NULL"},
        {"payload", "TEXT NOT NULL"},
        {"retry_count", "INTEGER NOT NULL DEFAULT 0"},
        {"max_retries", "INTEGER NOT NULL DEFAULT 5"},
        {"last_attempt_at_ms", "INTEGER NULL"},
        {"last_error", "TEXT NULL"},
        {"status", "TEXT NOT NULL DEFAULT 'pending'"},
        {"created_at_ms", "INTEGER NOT NULL"},
    }, QString()});
    // The table name is the primary key, so there is at most one bookkeeping row per table and a
    // second plain insert for the same name fails.
    out.append(TableDef{QStringLiteral("sync_metadata"), false, {
        {"table_name", "TEXT NOT NULL"},
        {"last_pull_at_ms", "INTEGER NOT NULL DEFAULT 0"},
        {"last_push_at_ms", "INTEGER NOT NULL DEFAULT 0"},
        {"pending_count", "INTEGER NOT NULL DEFAULT 0"},
    }, QStringLiteral("PRIMARY KEY (\"table_name\")")});
    return out;
}

const QList<TableDef> &definitions()
{
    // A function-local static is initialised once, even with concurrent first calls. Since the
    // list does not change afterwards, the pointers find() returns into it stay valid.
    static const QList<TableDef> defs = [] {
        QList<TableDef> out = buildTables();
        for (TableDef &def : out) {
            for (const ColumnDef &column : def.columns)
                def.columnNames.append(QString::fromLatin1(column.name));
            def.columnSet = QSet<QString>(def.columnNames.cbegin(), def.columnNames.cend());
        }
        return out;
    }();
    return defs;
}

// Compares names exactly, including case, and returns null for an unknown table; callers turn that
// null into an empty list or false.
const TableDef *find(const QString &table)
{
    for (const TableDef &def : definitions())
        if (def.name == table)
            return &def;
    return nullptr;
}

} // namespace

QStringList allTables()
{
    QStringList out;
    for (const TableDef &def : definitions())
        out.append(def.name);
    return out;
}

QStringList columnsOf(const QString &table)
{
    const TableDef *def = find(table);
    return def ? def->columnNames : QStringList();
}

bool hasColumn(const QString &table, const QString &column)
{
    const TableDef *def = find(table);
    return def && def->columnSet.contains(column);
}

bool isEntityTable(const QString &table)
{
    const TableDef *def = find(table);
    return def && def->entity;
}

// Decides from the definition text: "TEXT NULL" gives true, "INTEGER NOT NULL DEFAULT 15" gives
// false. The search is case-sensitive, so a new column must spell NOT NULL in capitals. An unknown
// table or column also gives false.
bool isNullable(const QString &table, const QString &column)
{
    if (const TableDef *def = find(table)) {
        for (const ColumnDef &c : def->columns) {
            if (QLatin1String(c.name) == column)
                return !QByteArray(c.definition).contains("NOT NULL");
        }
    }
    return false;
}

// IF NOT EXISTS leaves an existing table as it is, so a column added to the list does not reach a
// database that already has the table.
QStringList createStatements()
{
    QStringList out;
    for (const TableDef &def : definitions()) {
        QStringList parts;
        // The two-argument arg() substitutes both places in one pass, so a percent sign in a
        // definition would not be taken for a placeholder.
        for (const ColumnDef &column : def.columns)
            parts.append(QStringLiteral("\"%1\" %2").arg(QString::fromLatin1(column.name), QString::fromLatin1(column.definition)));
        // SQLite accepts table constraints only after the last column definition, hence this comes
        // after the loop.
        if (!def.tableConstraint.isEmpty())
            parts.append(def.tableConstraint);
        out.append(QStringLiteral("CREATE TABLE IF NOT EXISTS \"%1\" (%2)").arg(def.name, parts.join(QStringLiteral(", "))));
    }
    return out;
}

} // namespace tables

namespace {

// Keeps "no value" apart from a stored 0: a missing key and a NULL both give nullopt, while 0
// comes back as 0.
std::optional<qint64> optInt(const QVariantMap &row, const char *key)
{
    const QVariant v = row.value(QString::fromLatin1(key));
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return v.toLongLong();
}

std::optional<QString> optText(const QVariantMap &row, const char *key)
{
    const QVariant v = row.value(QString::fromLatin1(key));
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return v.toString();
}

// The fallback replaces only a missing or NULL value; an empty text that was stored stays empty.
QString text(const QVariantMap &row, const char *key, const QString &fallback = QString())
{
    const QVariant v = row.value(QString::fromLatin1(key));
    if (!v.isValid() || v.isNull())
        return fallback;
    return v.toString();
}

qint64 integer(const QVariantMap &row, const char *key, qint64 fallback = 0)
{
    const QVariant v = row.value(QString::fromLatin1(key));
    if (!v.isValid() || v.isNull())
        return fallback;
    return v.toLongLong();
}

} // namespace

SyncQueueRow SyncQueueRow::fromColumns(const QVariantMap &r)
{
    SyncQueueRow q;
    q.id = integer(r, "id");
    q.tableName = text(r, "table_name");
    q.recordUuid = text(r, "record_uuid");
    q.operation = text(r, "operation");
    q.payload = text(r, "payload");
    q.retryCount = int(integer(r, "retry_count"));
    // The fallbacks for max_retries and status repeat the column defaults in the schema and the
    // member defaults in SyncQueueRow; change all three together.
    q.maxRetries = int(integer(r, "max_retries", 5));
    q.lastAttemptAtMs = optInt(r, "last_attempt_at_ms");
    q.lastError = optText(r, "last_error");
    q.status = text(r, "status", QStringLiteral("pending"));
    q.createdAtMs = integer(r, "created_at_ms");
    return q;
}

// A map without these keys yields an empty name and zeros, the same as a default-constructed
// record.
SyncMetadataRow SyncMetadataRow::fromColumns(const QVariantMap &r)
{
    SyncMetadataRow m;
    m.tableName = text(r, "table_name");
    m.lastPullAtMs = integer(r, "last_pull_at_ms");
    m.lastPushAtMs = integer(r, "last_push_at_ms");
    m.pendingCount = int(integer(r, "pending_count"));
    return m;
}

} // namespace dersova
