#pragma once
// The students list's state holder: a StatusListController over the repository, with the
// screen's search, status filter and the changes of the form and the row actions.
#include "core/lists/status_list_controller.h"
#include "domain/entities/student.h"
#include "domain/repositories/students_repository.h"

namespace dersova {

using StudentsListController = ListController<Student, StudentsQuery>;
using StudentsState = StudentsListController::State;
using StudentsLoading = StudentsListController::Loading;
using StudentsLoaded = StudentsListController::Loaded;  // items, total, currentPage, lastPage, query
using StudentsError = StudentsListController::Error;    // failure, query

class StudentsController : public StatusListController<Student, StudentStatus, StudentsRepository> {
public:
    // The screen's first query: no filter, 50 newest.
    static StudentsQuery defaultQuery() { return StudentsQuery{}; }

    // Starts loading the default query at once.
    using StatusListController::StatusListController;
};

} // namespace dersova
