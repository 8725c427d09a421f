/*
 * Turns the parts of a list query into URL query items. The two filters are left out when they are
 * not set, while sort and page go into every query.
 */
#include "core/lists/status_query.h"

#include <QUrl>

namespace dersova {

QUrlQuery pagedListQuery(const std::optional<QString> &search, const std::optional<QString> &status, const QString &sortBy,
                         const QString &sortDir, int page, int perPage)
{
    QUrlQuery query;
    // Encoded here: QUrlQuery would leave "+" and "&" of the typed text as they are.
    if (search && !search->isEmpty())
        query.addQueryItem(QStringLiteral("search"), QString::fromUtf8(QUrl::toPercentEncoding(*search)));
    // Only presence counts here: a status that is set but empty is still sent, unlike an empty
    // search text.
    if (status)
        query.addQueryItem(QStringLiteral("status"), *status);
    query.addQueryItem(QStringLiteral("sort_by"), sortBy);
    query.addQueryItem(QStringLiteral("sort_dir"), sortDir);
    query.addQueryItem(QStringLiteral("page"), QString::number(page));
    query.addQueryItem(QStringLiteral("per_page"), QString::number(perPage));
    return query;
}

} // namespace dersova
