#include "sync/sync_tables.h"

#include "core/utils/wire.h"
#include "data/local/record_cache.h"
#include "data/local/record_table.h"
#include "data/remote/dto/setting_dto.h"
#include "data/remote/dto/student_dto.h"
#include "data/repositories/settings_repository_impl.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>

namespace dersova {

namespace {

// A pulled record's row: written now, and its deletion stamp left as the row has it.
template<typename T>
Columns pulledRow(const RecordSpec<T> &decl, const T &record)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    Columns row = RecordCache<T>::rowOf(decl, record);
    row.insert(QStringLiteral("created_at_ms"), now);
    row.insert(QStringLiteral("updated_at_ms"), now);
    row.remove(QStringLiteral("deleted_at_ms"));
    return row;
}

// Records kept one row per uuid. A record with a local change not yet pushed ("pending") wins
// over the server's change and over its deletion. A changed object without a uuid is skipped.
template<typename T>
void applyRecords(DatabaseSession &session, const RecordSpec<T> &decl, const PulledRows &changed,
                  const QStringList &deleted)
{
    const RecordTable &table = RecordTable::of(decl.table());
    for (const QString &uuid : deleted) {
        if (!table.hasPendingChange(session, uuid))
            table.deleteByUuid(session, uuid);
    }
    RecordTable::UpsertWriter writer(table, session, RecordTable::UpsertWriter::Pending::spare);
    for (qsizetype i = 0; i < changed.count; ++i) {
        const QJsonObject object = changed.at(i);
        const QString uuid = wire::text(object, QStringLiteral("uuid")).value_or(QString());
        if (uuid.isEmpty())
            continue;
        std::optional<T> record;
        try {
            record = decl.fromJson(object);
        } catch (...) {
            // A malformed record fails the pull, unless its local change wins anyway.
            if (table.hasPendingChange(session, uuid))
                continue;
            throw;
        }
        writer.write(pulledRow(decl, *record));
    }
}

// The one-row table: the first changed object replaces the row. A member the object does not
// carry keeps the old row's value (NULL in a nullable column when there was no row), so a pull
// that sends part of the record never blanks the rest; the identity always comes from the object.
template<typename T>
void applySingle(DatabaseSession &session, const RecordSpec<T> &decl, const PulledRows &changed)
{
    if (changed.isEmpty())
        return;
    const QJsonObject object = changed.at(0);
    const RecordTable &table = RecordTable::of(decl.table());
    Columns row = pulledRow(decl, decl.fromJson(object));
    const std::optional<QVariantMap> previous = table.latest(session);
    for (const FieldSpec<T> &f : decl.fields()) {
        if (f.column.isEmpty() || f.key.isEmpty() || !f.readable || f.column == QLatin1String("uuid")
            || object.contains(f.key))
            continue;
        if (previous)
            row.insert(f.column, previous->value(f.column));
        else if (table.isNullable(f.column))
            row.insert(f.column, QVariant());
    }
    table.replaceWith(session, row);
}

const QHash<QString, SyncTable> &registered()
{
    static const QHash<QString, SyncTable> tables = [] {
        QHash<QString, SyncTable> out;
        SyncTable students;
        students.name = students.resource = QStringLiteral("students");
        students.applyPull = [](DatabaseSession &s, const PulledRows &changed, const QStringList &deleted) {
            applyRecords(s, StudentDto::record(), changed, deleted);
        };
        out.insert(students.name, students);

        SyncTable settings;
        settings.name = QStringLiteral("settings");
        settings.resource = QStringLiteral("settings/center");
        settings.applyPull = [](DatabaseSession &s, const PulledRows &changed, const QStringList &) {
            applySingle(s, SettingDto::record(), changed);
        };
        settings.pendingSecret = SyncTable::PendingSecret{QStringLiteral("update"),
                                                          QString::fromLatin1(SettingsRepositoryImpl::kPendingApiKeyKey),
                                                          QStringLiteral("callmebot_admin_apikey"),
                                                          QString::fromLatin1(SettingsRepositoryImpl::kPendingApiKeyMarker)};
        out.insert(settings.name, settings);
        return out;
    }();
    return tables;
}

} // namespace

PulledRows PulledRows::of(const QJsonArray &array)
{
    return PulledRows{array.size(), [array](qsizetype i) { return array.at(i).toObject(); }};
}

SyncTable syncTable(const QString &name)
{
    if (const auto it = registered().constFind(name); it != registered().constEnd())
        return *it;
    SyncTable other;
    other.name = other.resource = name;
    return other;
}

} // namespace dersova
