#pragma once
// The groups list's state holder: a ListController over the repository, with the screen's search,
// status filter and the changes of the form and the row actions. Membership changes go to the
// repository directly (the members dialog).
#include "core/lists/list_controller.h"
#include "domain/entities/group.h"

#include <QCoro/QCoroTask>
#include <optional>

namespace dersova {

class GroupsRepository;

using GroupsListController = ListController<GroupListItem, GroupsQuery>;
using GroupsState = GroupsListController::State;
using GroupsLoading = GroupsListController::Loading;
using GroupsLoaded = GroupsListController::Loaded;  // items, total, currentPage, lastPage, query
using GroupsError = GroupsListController::Error;    // failure, query

class GroupsController : public GroupsListController {
public:
    // The screen's first query: no filter, 50 groups.
    static GroupsQuery defaultQuery() { return GroupsQuery{}; }

    // Starts loading the default query at once.
    explicit GroupsController(GroupsRepository *repository, QObject *parent = nullptr);

    // The search text replaces the requested query's (blank clears it).
    QCoro::Task<void> search(QString text);
    // The status replaces the requested query's (none clears it).
    QCoro::Task<void> filterByStatus(std::optional<GroupStatus> status);

    // Each answers as soon as the server does; on success recordsChanged() is emitted and the
    // list reloads behind it. A failure is answered and also shown in place of the list.
    QCoro::Task<Outcome<Group>> create(Group group);
    QCoro::Task<Outcome<Group>> update(Group group);
    QCoro::Task<Outcome<void>> remove(QString uuid);

private:
    GroupsRepository *m_repository;
};

} // namespace dersova
