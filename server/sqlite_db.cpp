#include "sqlite_db.h"

#include <sqlite3.h>

namespace dersova::devserver {

namespace {

bool bindAll(sqlite3_stmt *stmt, const QVariantList &params)
{
    for (int i = 0; i < params.size(); ++i) {
        const QVariant &v = params[i];
        // SQLite numbers parameters from 1, so params[0] fills the first "?".
        const int idx = i + 1;
        int rc = SQLITE_OK;
        // An empty string is not a null variant in Qt 6, so it goes on to the text branch and is
        // not stored as NULL.
        if (v.isNull() || !v.isValid()) {
            rc = sqlite3_bind_null(stmt, idx);
        } else {
            switch (v.typeId()) {
            case QMetaType::Bool:
                rc = sqlite3_bind_int(stmt, idx, v.toBool() ? 1 : 0);
                break;
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Long:
                rc = sqlite3_bind_int64(stmt, idx, v.toLongLong());
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(stmt, idx, v.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray b = v.toByteArray();
                // SQLITE_TRANSIENT makes SQLite take its own copy. It is needed because `b` is
                // gone before the statement is stepped; the text branch below does the same for
                // `s`.
                rc = sqlite3_bind_blob64(stmt, idx, b.constData(), b.size(), SQLITE_TRANSIENT);
                break;
            }
            // Types not listed above are stored in their toString() form, so a type without a
            // string conversion ends up as empty text.
            default: {
                const QByteArray s = v.toString().toUtf8();
                rc = sqlite3_bind_text64(stmt, idx, s.constData(), s.size(), SQLITE_TRANSIENT,
                                         SQLITE_UTF8);
                break;
            }
            }
        }
        if (rc != SQLITE_OK)
            return false;
    }
    return true;
}

}  // namespace

QString foldCase(const QString &text)
{
    // "İ" lowers to "i" with a combining dot above; without the dot "İsmayılov" is found by
    // "ismayılov".
    return text.toLower().remove(QChar(0x0307));
}

namespace {

// Unicode-aware lower case, so that searches match "Ə" with "ə".
void unicodeLower(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    // NULL stays NULL, as with SQLite's own lower().
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    const QByteArray lower = foldCase(QString::fromUtf8(text, sqlite3_value_bytes(argv[0]))).toUtf8();
    sqlite3_result_text64(ctx, lower.constData(), lower.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

}  // namespace

SqliteDb::~SqliteDb()
{
    // sqlite3_close() refuses while statements are still open, which is why exec() and query()
    // finalize theirs before returning.
    if (m_db)
        sqlite3_close(m_db);
}

bool SqliteDb::open(const QString &path, QString *error)
{
    const QByteArray p = path.toUtf8();
    if (sqlite3_open_v2(p.constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
        != SQLITE_OK) {
        // SQLite normally hands out a handle even when opening fails. The message is read from it
        // before it is closed, and m_db goes back to null so that isOpen() is false.
        if (error)
            *error = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_close(m_db);
        m_db = nullptr;
        return false;
    }
    // A statement that meets another connection's lock retries for up to 5000 ms, that is 5
    // seconds, before it fails as busy.
    sqlite3_busy_timeout(m_db, 5000);
    // Functions belong to the connection, so this is repeated on each open. SQLITE_DETERMINISTIC
    // lets SQLite use ulower() in indexes too.
    sqlite3_create_function_v2(m_db, "ulower", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               &unicodeLower, nullptr, nullptr, nullptr);
    // Foreign key checks are a setting of the connection and must be turned on each time, while
    // WAL mode stays with the database file.
    script(QStringLiteral("PRAGMA foreign_keys = ON; PRAGMA journal_mode = WAL;"));
    return true;
}

int SqliteDb::exec(const QString &sql, const QVariantList &params)
{
    if (!m_db)
        return -1;
    sqlite3_stmt *stmt = nullptr;
    const QByteArray s = sql.toUtf8();
    // Only the first statement of `sql` is compiled and the rest is ignored; use script() for
    // several.
    if (sqlite3_prepare_v2(m_db, s.constData(), int(s.size()), &stmt, nullptr) != SQLITE_OK) {
        m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
        return -1;
    }
    int result = -1;
    if (bindAll(stmt, params)) {
        int rc;
        // Rows are thrown away, but stepping has to reach SQLITE_DONE for the statement to finish
        // its work.
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        }
        // sqlite3_changes() is not reset by statements such as BEGIN, which is why begin() and
        // commit() test only for a result of 0 or more.
        if (rc == SQLITE_DONE)
            result = sqlite3_changes(m_db);
        else
            m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
    } else {
        m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
    }
    sqlite3_finalize(stmt);
    return result;
}

QList<QVariantMap> SqliteDb::query(const QString &sql, const QVariantList &params)
{
    QList<QVariantMap> rows;
    if (!m_db)
        return rows;
    sqlite3_stmt *stmt = nullptr;
    const QByteArray s = sql.toUtf8();
    if (sqlite3_prepare_v2(m_db, s.constData(), int(s.size()), &stmt, nullptr) != SQLITE_OK) {
        m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
        return rows;
    }
    if (bindAll(stmt, params)) {
        const int cols = sqlite3_column_count(stmt);
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            QVariantMap row;
            for (int c = 0; c < cols; ++c) {
                // Columns are keyed by name, so of two columns with the same name the later one
                // wins; give them aliases in joins.
                const QString name = QString::fromUtf8(sqlite3_column_name(stmt, c));
                switch (sqlite3_column_type(stmt, c)) {
                case SQLITE_INTEGER:
                    row.insert(name, qlonglong(sqlite3_column_int64(stmt, c)));
                    break;
                case SQLITE_FLOAT:
                    row.insert(name, sqlite3_column_double(stmt, c));
                    break;
                case SQLITE_TEXT:
                    row.insert(name, QString::fromUtf8(
                                         reinterpret_cast<const char *>(sqlite3_column_text(stmt, c)),
                                         sqlite3_column_bytes(stmt, c)));
                    break;
                case SQLITE_BLOB:
                    // The bytes are copied because SQLite's pointer lasts only until the next
                    // step.
                    row.insert(name, QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, c)),
                                                sqlite3_column_bytes(stmt, c)));
                    break;
                default:
                    // NULL keeps its key with an invalid QVariant, which bindAll() would turn back
                    // into NULL.
                    row.insert(name, QVariant());
                }
            }
            rows.append(row);
        }
        // An error halfway still returns the rows read before it, so a non-empty list does not
        // prove success.
        if (rc != SQLITE_DONE)
            m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
    }
    sqlite3_finalize(stmt);
    return rows;
}

QVariantMap SqliteDb::one(const QString &sql, const QVariantList &params)
{
    // All rows are fetched before the first is taken, so a LIMIT 1 in the SQL saves work.
    const auto rows = query(sql, params);
    return rows.isEmpty() ? QVariantMap() : rows.first();
}

bool SqliteDb::script(const QString &sql)
{
    if (!m_db)
        return false;
    char *err = nullptr;
    const QByteArray s = sql.toUtf8();
    // Statements run in order up to the first failure; earlier ones stay in effect unless the
    // script opened a transaction.
    if (sqlite3_exec(m_db, s.constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        m_error = QString::fromUtf8(err ? err : "sqlite error");
        // SQLite allocated the message, so it is freed here, after the copy into m_error.
        sqlite3_free(err);
        return false;
    }
    return true;
}

qint64 SqliteDb::lastInsertId() const
{
    // Any later insert on this connection replaces the value, so read it right after exec().
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

}  // namespace dersova::devserver
