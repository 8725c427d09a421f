#pragma once
// The teachers list's state holder: loading / loaded (the page and its query) / error, with the
// screen's search and status filter and the changes of the form and the row actions.
#include "core/lists/status_list_controller.h"
#include "domain/entities/teacher.h"
#include "domain/repositories/teachers_repository.h"

namespace dersova {

using TeachersListController = ListController<Teacher, TeachersQuery>;
using TeachersState = TeachersListController::State;
using TeachersLoading = TeachersListController::Loading;
using TeachersLoaded = TeachersListController::Loaded;  // items, total, currentPage, lastPage, query
using TeachersError = TeachersListController::Error;    // failure, query

class TeachersController : public StatusListController<Teacher, TeacherStatus, TeachersRepository> {
public:
    // Starts loading the first query (no filter, 50 newest) at once.
    using StatusListController::StatusListController;
};

} // namespace dersova
