#pragma once
// The groups list's state holder: a StatusListController over the repository (search, status
// filter, and the changes of the form and the row actions). Membership changes go to the
// repository directly (the members dialog).
#include "core/lists/status_list_controller.h"
#include "domain/entities/group.h"
#include "domain/repositories/groups_repository.h"

namespace dersova {

using GroupsListController = ListController<GroupListItem, GroupsQuery>;
using GroupsState = GroupsListController::State;
using GroupsLoading = GroupsListController::Loading;
using GroupsLoaded = GroupsListController::Loaded;  // items, total, currentPage, lastPage, query
using GroupsError = GroupsListController::Error;    // failure, query

class GroupsController : public StatusListController<GroupListItem, GroupStatus, GroupsRepository, Group> {
public:
    // The screen's first query: no filter, 50 groups.
    static GroupsQuery defaultQuery() { return GroupsQuery{}; }

    // Starts loading the default query at once.
    using StatusListController::StatusListController;
};

} // namespace dersova
