/*
 * Turns the salaries screen's verbs into calls on the repository and the list base. Filters and
 * pages change the query through setQuery(), while changes to the records pass through mutate() or
 * mutateOrShowFailure(), which differ in where a refusal is shown.
 */
#include "features/salaries/salaries_controller.h"

#include "domain/repositories/salaries_repository.h"

#include <QDate>
#include <algorithm>

namespace dersova {

SalariesQuery SalariesController::defaultQuery()
{
    // Read once, so year and month agree even at midnight on the last day of a month.
    const QDate today = QDate::currentDate();
    SalariesQuery query;
    query.periodYear = today.year();
    query.periodMonth = today.month();
    return query;
}

// The fetch function captures the parameter, because m_repository is not yet set when the base is
// constructed.
SalariesController::SalariesController(SalariesRepository *repository, QObject *parent)
    : SalariesListController([repository](SalariesQuery query) { return repository->list(std::move(query)); },
                             defaultQuery(), parent)
    , m_repository(repository)
{
    refresh();
}

QCoro::Task<void> SalariesController::filter(std::optional<int> year, std::optional<SalaryStatus> status,
                                             std::optional<int> month)
{
    // An empty optional alone cannot tell "keep" from "clear", so the three flags ask for
    // clearing. Mind the order: copyWith() takes the month before the status.
    return setQuery([year, status, month](SalariesQuery &q) { q = q.copyWith(year, month, status, !year, !month, !status); });
}

QCoro::Task<void> SalariesController::goToPage(int page)
{
    // 0 or -3 becomes page 1; no upper limit is applied here.
    return setQuery([page](SalariesQuery &q) { q.page = std::max(1, page); });
}

QCoro::Task<Outcome<CalculatedSalary>> SalariesController::calculate(qint64 teacherId, int year, int month)
{
    return mutateOrShowFailure(m_repository->calculate(teacherId, year, month));
}

QCoro::Task<Outcome<int>> SalariesController::calculateAll(int year, int month)
{
    return mutateOrShowFailure(m_repository->calculateAll(year, month));
}

// A refused edit is said by the dialog that sent it; the list stays.
QCoro::Task<Outcome<Salary>> SalariesController::update(SalaryUpdate change)
{
    return mutate(m_repository->update(std::move(change)));
}

QCoro::Task<Outcome<Salary>> SalariesController::pay(QString uuid)
{
    return mutateOrShowFailure(m_repository->pay(std::move(uuid)));
}

QCoro::Task<Outcome<void>> SalariesController::remove(QString uuid)
{
    return mutateOrShowFailure(m_repository->remove(std::move(uuid)));
}

} // namespace dersova
