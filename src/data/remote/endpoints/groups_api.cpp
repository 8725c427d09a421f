/*
 * Builds the group list query and the member paths, then returns the tasks of the shared resource
 * directly, with no await of its own. Members are reached as a sub-path of the group, so attach
 * and detach differ in method and in where the student id goes.
 */
#include "data/remote/endpoints/groups_api.h"

#include <QUrl>
#include <QUrlQuery>

namespace dersova {

namespace {
const QString kMembers = QStringLiteral("members");
}

QCoro::Task<ListPage<QJsonObject>> GroupsApi::list(int perPage, std::optional<QString> search, std::optional<GroupStatus> status)
{
    QUrlQuery query;
    // Encoded here: QUrlQuery would leave "+" and "&" of the typed text as they are.
    if (search && !search->isEmpty())
        query.addQueryItem(QStringLiteral("search"), QString::fromUtf8(QUrl::toPercentEncoding(*search)));
    // Without a status the key is left out, so the request does not filter by it.
    if (status)
        query.addQueryItem(QStringLiteral("status"), groupStatusValue(*status));
    // The page is fixed, so one call yields at most the first page; perPage must cover what the
    // caller needs.
    query.addQueryItem(QStringLiteral("page"), QStringLiteral("1"));
    query.addQueryItem(QStringLiteral("per_page"), QString::number(perPage));
    return m_resource.list(query);
}

QCoro::Task<QList<QJsonObject>> GroupsApi::members(QString uuid) { return m_resource.allUnder(std::move(uuid), kMembers); }

QCoro::Task<void> GroupsApi::attachMember(QString uuid, qint64 studentId)
{
    return m_resource.postUnder(std::move(uuid), kMembers, QJsonObject{{QStringLiteral("student_id"), studentId}});
}

QCoro::Task<void> GroupsApi::detachMember(QString uuid, qint64 studentId)
{
    // The id becomes part of the sub-path: student 42 gives "members/42".
    return m_resource.removeUnder(std::move(uuid), kMembers + QLatin1Char('/') + QString::number(studentId));
}

} // namespace dersova
