/*
 * Turns the groups screen's requests into list queries and repository calls. Search and status
 * filter each edit one part of the current query through setQuery, while create, update and remove
 * hand the repository's task to mutateOrShowFailure and return its Outcome to the caller. The
 * loader and the changes use the same repository pointer, so the repository must outlive the
 * controller.
 */
#include "features/groups/groups_controller.h"

#include "domain/repositories/groups_repository.h"

namespace dersova {

GroupsController::GroupsController(GroupsRepository *repository, QObject *parent)
    : GroupsListController([repository](GroupsQuery query) { return repository->list(std::move(query)); }, defaultQuery(),
                           parent)
    , m_repository(repository)
{
    refresh();
}

QCoro::Task<void> GroupsController::search(QString text)
{
    return setQuery([text](GroupsQuery &q) {
        // Blank text, such as "  ", sets the clear flag, because an empty optional alone leaves
        // the search as it was. Other text is passed on untrimmed.
        const bool clear = text.trimmed().isEmpty();
        q = q.copyWith(clear ? std::nullopt : std::optional<QString>(text), std::nullopt, clear);
    });
}

QCoro::Task<void> GroupsController::filterByStatus(std::optional<GroupStatus> status)
{
    // The last flag does the same for the status: no status given means the filter is removed, and
    // the search stays.
    return setQuery([status](GroupsQuery &q) { q = q.copyWith(std::nullopt, status, false, !status); });
}

QCoro::Task<Outcome<Group>> GroupsController::create(Group group)
{
    return mutateOrShowFailure(m_repository->create(std::move(group)));
}

QCoro::Task<Outcome<Group>> GroupsController::update(Group group)
{
    return mutateOrShowFailure(m_repository->update(std::move(group)));
}

QCoro::Task<Outcome<void>> GroupsController::remove(QString uuid)
{
    return mutateOrShowFailure(m_repository->remove(std::move(uuid)));
}

} // namespace dersova
