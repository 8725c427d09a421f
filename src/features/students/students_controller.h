#pragma once
// The students list's state holder: a ListController over the repository, with the screen's
// search, status filter and the changes of the form and the row actions.
#include "core/lists/list_controller.h"
#include "domain/entities/student.h"

#include <QCoro/QCoroTask>
#include <optional>

namespace dersova {

class StudentsRepository;

using StudentsListController = ListController<Student, StudentsQuery>;
using StudentsState = StudentsListController::State;
using StudentsLoading = StudentsListController::Loading;
using StudentsLoaded = StudentsListController::Loaded;  // items, total, currentPage, lastPage, query
using StudentsError = StudentsListController::Error;    // failure, query

class StudentsController : public StudentsListController {
public:
    // The screen's first query: no filter, 50 newest.
    static StudentsQuery defaultQuery() { return StudentsQuery{}; }

    // Starts loading the default query at once.
    explicit StudentsController(StudentsRepository *repository, QObject *parent = nullptr);

    // The search text replaces the requested query's (blank clears it).
    QCoro::Task<void> search(QString text);
    // The status replaces the requested query's (none clears it).
    QCoro::Task<void> filterByStatus(std::optional<StudentStatus> status);

    // Each answers as soon as the server does; on success recordsChanged() is emitted and the
    // list reloads behind it. A failure is answered and also shown in place of the list (its
    // retry keeps the query).
    QCoro::Task<Outcome<Student>> create(Student student);
    QCoro::Task<Outcome<Student>> update(Student student);
    QCoro::Task<Outcome<void>> remove(QString uuid);

private:
    StudentsRepository *m_repository;
};

} // namespace dersova
