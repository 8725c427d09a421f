// The pull of changes since a time: every table a client keeps, each with its records changed
// and removed at or after that time (only what the user may see). The answer has no "data"
// envelope; tables are listed in the order a client applies them.

#include "routes.h"

#include <QDateTime>
#include <QJsonDocument>

namespace dersova::devserver {

namespace {

QJsonObject pullTable(const QJsonArray &changed, const QJsonArray &deleted)
{
    return QJsonObject{{QStringLiteral("changed"), changed}, {QStringLiteral("deleted"), deleted}};
}

// The live records of `table` updated at or after `since` and the uuids of those removed at or
// after it, narrowed by `scope`.
QJsonObject recordChanges(Ctx &c, const QString &table, const std::function<QJsonObject(const QVariantMap &)> &toJson,
                          qint64 since, const Where &scope = {})
{
    Where changedWhere = scope;
    Where deletedWhere = scope;
    changedWhere.add(QStringLiteral("deleted_at IS NULL AND updated_at >= ?"), {since});
    deletedWhere.add(QStringLiteral("deleted_at IS NOT NULL AND deleted_at >= ?"), {since});
    QJsonArray changed;
    for (const QVariantMap &r : c.db.query(QStringLiteral("SELECT * FROM %1 WHERE %2 ORDER BY updated_at, id")
                                               .arg(table, changedWhere.sql()),
                                           changedWhere.params))
        changed.append(toJson(r));
    QJsonArray deleted;
    for (const QVariantMap &r : c.db.query(QStringLiteral("SELECT uuid FROM %1 WHERE %2 ORDER BY deleted_at, id")
                                               .arg(table, deletedWhere.sql()),
                                           deletedWhere.params))
        deleted.append(r.value(QStringLiteral("uuid")).toString());
    return pullTable(changed, deleted);
}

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

    QJsonArray settingsChanged;
    const QVariantMap s = settingsRow(c.db);
    if (!s.isEmpty() && s.value(QStringLiteral("updated_at")).toLongLong() >= since)
        settingsChanged.append(settingsJson(s));

    // Subjects and rooms are read by staff only; other roles get their tables empty.
    const bool staff = c.user.role == QLatin1String("admin") || c.user.role == QLatin1String("teacher");
    const QJsonObject none = pullTable({}, {});
    // Students and parents learn only of their own records' removal (links stay after a removal).
    Where studentScope;
    scopeStudents(c, studentScope);

    // Teachers: administrators all, a teacher his own record, others none.
    Where teacherScope;
    if (c.user.role == QLatin1String("teacher"))
        teacherScope.add(QStringLiteral("user_id = ?"), {c.user.id});
    const auto teacher = [&c](const QVariantMap &row) { return teacherJson(c, row); };
    const QJsonObject teachers = staff ? recordChanges(c, QStringLiteral("teachers"), teacher, since, teacherScope) : none;

    // Groups: those the user may reach (scopeGroups).
    Where groupScope;
    scopeGroups(c, groupScope);
    const auto group = [&c](const QVariantMap &row) { return groupJson(c, row); };

    // The members of "tables" are written in this order (a JSON object would sort them).
    const QList<QPair<QString, QJsonObject>> tables = {
        {QStringLiteral("settings"), pullTable(settingsChanged, {})},
        {QStringLiteral("subjects"), staff ? recordChanges(c, QStringLiteral("subjects"), subjectJson, since) : none},
        {QStringLiteral("rooms"), staff ? recordChanges(c, QStringLiteral("rooms"), roomJson, since) : none},
        {QStringLiteral("students"), recordChanges(c, QStringLiteral("students"), studentJson, since, studentScope)},
        {QStringLiteral("teachers"), teachers},
        {QStringLiteral("groups"), recordChanges(c, QStringLiteral("groups"), group, since, groupScope)},
    };
    QByteArray body = "{\"server_time\":\"" + isoOrNull(serverTime).toString().toLatin1() + "\",\"tables\":{";
    for (qsizetype i = 0; i < tables.size(); ++i) {
        if (i > 0)
            body += ',';
        body += '"' + tables[i].first.toLatin1() + "\":" + QJsonDocument(tables[i].second).toJson(QJsonDocument::Compact);
    }
    body += "}}";
    HttpResponse r;
    r.body = body;
    return r;
}

}  // namespace

void addSyncRoutes(RouteTable &t)
{
    t.add({{Method::Get, "/sync/pull", Roles::signedIn(), syncPull}});
}

}  // namespace dersova::devserver
