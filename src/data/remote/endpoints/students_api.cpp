#include "data/remote/endpoints/students_api.h"

#include <QUrl>
#include <QUrlQuery>

namespace dersova {

QCoro::Task<ListPage<QJsonObject>> StudentsApi::list(int perPage, std::optional<QString> search,
                                                     std::optional<StudentStatus> status)
{
    QUrlQuery query;
    // Encoded here: QUrlQuery would leave "+" and "&" of the typed text as they are.
    if (search && !search->isEmpty())
        query.addQueryItem(QStringLiteral("search"), QString::fromUtf8(QUrl::toPercentEncoding(*search)));
    if (status)
        query.addQueryItem(QStringLiteral("status"), studentStatusValue(*status));
    query.addQueryItem(QStringLiteral("sort_by"), QStringLiteral("created_at"));
    query.addQueryItem(QStringLiteral("sort_dir"), QStringLiteral("desc"));
    query.addQueryItem(QStringLiteral("page"), QStringLiteral("1"));
    query.addQueryItem(QStringLiteral("per_page"), QString::number(perPage));
    return m_resource.list(query);
}

} // namespace dersova
