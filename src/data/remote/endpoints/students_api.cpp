/*
 * Turns the optional filters into a query for page 1 of "/students"; a missing status stays empty
 * instead of becoming a status value.
 */
#include "data/remote/endpoints/students_api.h"

namespace dersova {

QCoro::Task<ListPage<QJsonObject>> StudentsApi::list(int perPage, std::optional<QString> search,
                                                     std::optional<StudentStatus> status)
{
    const std::optional<QString> statusText = status ? std::optional<QString>(studentStatusValue(*status)) : std::nullopt;
    // The sort comes from a default-constructed query.
    const StudentsQuery defaults;
    const QUrlQuery query = pagedListQuery(search, statusText, defaults.sortBy, defaults.sortDir, 1, perPage);
    return m_resource.list(query);
}

} // namespace dersova
