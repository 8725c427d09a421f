// The pull of changes since a time: the students the user may see and the settings. The answer
// has no "data" envelope.

#include "routes.h"

#include <QDateTime>

namespace dersova::devserver {

namespace {

HttpResponse syncPull(Ctx &c)
{
    const qint64 serverTime = nowMs();
    qint64 since = 0;
    const QString sinceText = c.query(QStringLiteral("since"));
    if (!sinceText.isEmpty()) {
        QDateTime t = QDateTime::fromString(sinceText, Qt::ISODateWithMs);
        if (!t.isValid())
            t = QDateTime::fromString(sinceText, Qt::ISODate);
        if (!t.isValid())
            return invalidField(QStringLiteral("since"), QStringLiteral("Tarix formatı yanlışdır."));
        since = t.toMSecsSinceEpoch();
    }
    // Students and parents learn only of their own records' removal (links stay after a removal).
    Where changedWhere;
    scopeStudents(c, changedWhere);
    Where deletedWhere = changedWhere;
    changedWhere.add(QStringLiteral("deleted_at IS NULL AND updated_at >= ?"), {since});
    deletedWhere.add(QStringLiteral("deleted_at IS NOT NULL AND deleted_at >= ?"), {since});
    QJsonArray changed;
    for (const QVariantMap &r : c.db.query(QStringLiteral("SELECT * FROM students WHERE ") + changedWhere.sql()
                                               + QStringLiteral(" ORDER BY updated_at, id"),
                                           changedWhere.params))
        changed.append(studentJson(r));
    QJsonArray deleted;
    for (const QVariantMap &r : c.db.query(QStringLiteral("SELECT uuid FROM students WHERE ") + deletedWhere.sql()
                                               + QStringLiteral(" ORDER BY deleted_at"),
                                           deletedWhere.params))
        deleted.append(r.value(QStringLiteral("uuid")).toString());

    QJsonArray settingsChanged;
    const QVariantMap s = settingsRow(c.db);
    if (!s.isEmpty() && s.value(QStringLiteral("updated_at")).toLongLong() >= since)
        settingsChanged.append(settingsJson(s));

    auto table = [](const QJsonArray &changedRecords, const QJsonArray &deletedUuids) {
        return QJsonObject{{QStringLiteral("changed"), changedRecords}, {QStringLiteral("deleted"), deletedUuids}};
    };
    return jsonResponse(200, QJsonObject{
                                 {QStringLiteral("server_time"), isoOrNull(serverTime)},
                                 {QStringLiteral("tables"), QJsonObject{
                                                                {QStringLiteral("students"), table(changed, deleted)},
                                                                {QStringLiteral("settings"), table(settingsChanged, {})},
                                                            }},
                             });
}

}  // namespace

void addSyncRoutes(RouteTable &t)
{
    t.add({{Method::Get, "/sync/pull", Roles::signedIn(), syncPull}});
}

}  // namespace dersova::devserver
