/*
 * Turns the screen's actions into query edits or repository calls and leaves the rest to the list
 * controller. Search and filter go through setQuery(); record changes hand the repository's task
 * to mutateOrShowFailure().
 */
#include "features/students/students_controller.h"

#include "domain/repositories/students_repository.h"

namespace dersova {

StudentsController::StudentsController(StudentsRepository *repository, QObject *parent)
    : StudentsListController([repository](StudentsQuery query) { return repository->list(std::move(query)); },
                             defaultQuery(), parent)
    , m_repository(repository)
{
    refresh();
}

QCoro::Task<void> StudentsController::search(QString text)
{
    // Blank text drops the search: "  " sets the clear flag, while " Ali " is stored with its
    // spaces.
    return setQuery([text](StudentsQuery &q) {
        const bool clear = text.trimmed().isEmpty();
        q = q.copyWith(clear ? std::nullopt : std::optional<QString>(text), std::nullopt, clear);
    });
}

QCoro::Task<void> StudentsController::filterByStatus(std::optional<StudentStatus> status)
{
    // An empty status alone does not ask for the filter's removal, so the last argument does: with
    // no status given, !status is true.
    return setQuery([status](StudentsQuery &q) { q = q.copyWith(std::nullopt, status, false, !status); });
}

QCoro::Task<Outcome<Student>> StudentsController::create(Student student)
{
    return mutateOrShowFailure(m_repository->create(std::move(student)));
}

QCoro::Task<Outcome<Student>> StudentsController::update(Student student)
{
    return mutateOrShowFailure(m_repository->update(std::move(student)));
}

QCoro::Task<Outcome<void>> StudentsController::remove(QString uuid)
{
    return mutateOrShowFailure(m_repository->remove(std::move(uuid)));
}

} // namespace dersova
