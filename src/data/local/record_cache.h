#pragma once
// The local copy of one kind of record, over its record table. Rows are made from and read into
// entities by the record's declaration (RecordSpec), so the cache needs no per-table code.
//
//   RecordCache<Student> cache(database, StudentDto::record());
//   co_await cache.replaceAll(page.items);
//   QList<Student> found = co_await cache.select(query);
//
// Every writer marks its rows "synced" with the time of writing. A cache without a database does
// nothing and finds nothing. Errors of the database reach the caller (wrap a best-effort write in
// attempt()).
#include "core/utils/uuid.h"
#include "data/local/app_database.h"
#include "data/local/record_table.h"
#include "data/records/record_spec.h"

#include <QDateTime>
#include <QCoro/QCoroTask>
#include <optional>

namespace dersova {

template<typename T>
class RecordCache {
public:
    // The declaration must outlive the cache (the record declarations are kept for the run).
    RecordCache(AppDatabase *database, const RecordSpec<T> &decl) : m_database(database), m_spec(&decl) {}

    bool isAvailable() const { return m_database != nullptr; }

    // The row a record is written as: its columns, "synced", written now.
    static Columns rowOf(const RecordSpec<T> &decl, const T &record)
    {
        Columns row = decl.toColumns(record);
        row.insert(QStringLiteral("sync_status"), QStringLiteral("synced"));
        row.insert(QStringLiteral("last_synced_at_ms"), QDateTime::currentMSecsSinceEpoch());
        return row;
    }

    // One transaction: inserts each record or updates the row with its uuid. Records whose uuid is
    // not 36 characters cannot be kept and are left out.
    QCoro::Task<void> upsertByUuid(QList<T> records) { return write(std::move(records), false); }
    // One transaction: empties the table, then writes the records as upsertByUuid() does.
    QCoro::Task<void> replaceAll(QList<T> records) { return write(std::move(records), true); }

    QCoro::Task<void> deleteByUuid(QString uuid)
    {
        if (!m_database)
            return noop();
        const QString table = m_spec->table();
        auto work = [table, uuid](DatabaseSession &s) { RecordTable::of(table).deleteByUuid(s, uuid); };
        return m_database->run(std::move(work));
    }

    QCoro::Task<QList<T>> select(CacheQuery query)
    {
        if (!m_database)
            return none<QList<T>>();
        const RecordSpec<T> *decl = m_spec;
        auto work = [decl, query](DatabaseSession &s) {
            QList<T> out;
            for (const QVariantMap &row : RecordTable::of(decl->table()).select(s, query))
                out.append(decl->fromColumns(row));
            return out;
        };
        return m_database->run(std::move(work));
    }

    // For the one-row tables: the row, if there is one.
    QCoro::Task<std::optional<T>> single()
    {
        if (!m_database)
            return none<std::optional<T>>();
        const RecordSpec<T> *decl = m_spec;
        auto work = [decl](DatabaseSession &s) -> std::optional<T> {
            const std::optional<QVariantMap> row = RecordTable::of(decl->table()).latest(s);
            return row ? std::optional<T>(decl->fromColumns(*row)) : std::nullopt;
        };
        return m_database->run(std::move(work));
    }

    // For the one-row tables: the record replaces whatever row there was. A record whose uuid is
    // not 36 characters cannot be kept and changes nothing.
    QCoro::Task<void> replaceSingle(T record)
    {
        if (!m_database || !isUuid36(uuidOf(record)))
            return noop();
        const QString table = m_spec->table();
        const Columns row = rowOf(*m_spec, record);
        auto work = [table, row](DatabaseSession &s) { RecordTable::of(table).replaceWith(s, row); };
        return m_database->run(std::move(work));
    }

private:
    static QString uuidOf(const T &record) { return record.uuid; }

    static QCoro::Task<void> noop() { co_return; }
    template<typename R>
    static QCoro::Task<R> none()
    {
        co_return R{};
    }

    QCoro::Task<void> write(QList<T> records, bool replaceAll)
    {
        if (!m_database)
            return noop();
        // The rows are made on the worker: the caller (often the UI thread) only hands the records over.
        const RecordSpec<T> *decl = m_spec;
        auto work = [decl, records, replaceAll](DatabaseSession &s) {
            const RecordTable &t = RecordTable::of(decl->table());
            if (replaceAll)
                t.deleteAll(s);
            RecordTable::UpsertWriter writer(t, s, RecordTable::UpsertWriter::Pending::overwrite);
            for (const T &record : records) {
                if (isUuid36(uuidOf(record)))
                    writer.write(rowOf(*decl, record));
            }
        };
        return m_database->transaction(std::move(work));
    }

    AppDatabase *m_database;
    const RecordSpec<T> *m_spec;
};

} // namespace dersova
