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

bool hasPendingChange(DatabaseSession &session, const RecordTable &table, const QString &uuid)
{
    const std::optional<QVariantMap> row = table.findByUuid(session, uuid);
    return row && row->value(QStringLiteral("sync_status")).toString() == QLatin1String("pending");
}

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
void applyRecords(DatabaseSession &session, const RecordSpec<T> &decl, const QJsonArray &changed,
                  const QStringList &deleted)
{
    const RecordTable &table = RecordTable::of(decl.table());
    for (const QString &uuid : deleted) {
        if (!hasPendingChange(session, table, uuid))
            table.deleteByUuid(session, uuid);
    }
    for (const QJsonValue &item : changed) {
        const QJsonObject object = item.toObject();
        const QString uuid = wire::text(object, QStringLiteral("uuid")).value_or(QString());
        if (uuid.isEmpty() || hasPendingChange(session, table, uuid))
            continue;
        table.upsertByUuid(session, pulledRow(decl, decl.fromJson(object)));
    }
}

// The one-row table: the first changed object replaces the row. A member the object does not
// carry keeps the old row's value (NULL in a nullable column when there was no row), so a pull
// that sends part of the record never blanks the rest; the identity always comes from the object.
template<typename T>
void applySingle(DatabaseSession &session, const RecordSpec<T> &decl, const QJsonArray &changed)
{
    if (changed.isEmpty())
        return;
    const QJsonObject object = changed.first().toObject();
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
        students.applyPull = [](DatabaseSession &s, const QJsonArray &changed, const QStringList &deleted) {
            applyRecords(s, StudentDto::record(), changed, deleted);
        };
        out.insert(students.name, students);

        SyncTable settings;
        settings.name = QStringLiteral("settings");
        settings.resource = QStringLiteral("settings/center");
        settings.applyPull = [](DatabaseSession &s, const QJsonArray &changed, const QStringList &) {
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

SyncTable syncTable(const QString &name)
{
    if (const auto it = registered().constFind(name); it != registered().constEnd())
        return *it;
    SyncTable other;
    other.name = other.resource = name;
    return other;
}

} // namespace dersova
