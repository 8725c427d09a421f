/*
 * Asks "/teachers" for page 1 with the optional search and status; the sort field and direction
 * come from a default-constructed TeachersQuery, so changing its defaults reorders this list.
 */
#include "data/remote/endpoints/teachers_api.h"

namespace dersova {

QCoro::Task<ListPage<QJsonObject>> TeachersApi::list(int perPage, std::optional<QString> search,
                                                     std::optional<TeacherStatus> status)
{
    const std::optional<QString> statusText = status ? std::optional<QString>(teacherStatusValue(*status)) : std::nullopt;
    const TeachersQuery defaults;
    return m_resource.list(pagedListQuery(search, statusText, defaults.sortBy, defaults.sortDir, 1, perPage));
}

} // namespace dersova
