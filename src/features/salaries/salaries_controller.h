#pragma once
// The salaries screen's state holder: the salary records of a month (year, month and status
// filters, pages of 50) and the screen's verbs.
//
// Rules:
// - Starts loading the current local year and month at once.
// - An edit (bonus, deduction, note, approval) is answered as soon as the server answers; on
//   success the list reloads behind it. A refused edit is said by the dialog that sent it, and the
//   list stays on screen.
// - A calculation, a payment or a removal that is refused or fails is shown in place of the list
//   (its retry keeps the query); on success the list reloads behind it.
#include "core/lists/list_controller.h"
#include "domain/entities/salary.h"

namespace dersova {

class SalariesRepository;

using SalariesListController = ListController<SalaryListItem, SalariesQuery>;
using SalariesState = SalariesListController::State;
using SalariesLoading = SalariesListController::Loading;
using SalariesLoaded = SalariesListController::Loaded;  // items, total, pages, query, sum, sumPaid
using SalariesError = SalariesListController::Error;    // failure, query

class SalariesController : public SalariesListController {
public:
    // The query of a fresh screen: the current local year and month, page 1.
    static SalariesQuery defaultQuery();

    explicit SalariesController(SalariesRepository *repository, QObject *parent = nullptr);

    // The requested query with the three filters; none is "all" for that filter. Back to page 1.
    QCoro::Task<void> filter(std::optional<int> year, std::optional<SalaryStatus> status, std::optional<int> month);
    // The requested query at that page (1-based).
    QCoro::Task<void> goToPage(int page);

    QCoro::Task<Outcome<CalculatedSalary>> calculate(qint64 teacherId, int year, int month);
    QCoro::Task<Outcome<int>> calculateAll(int year, int month);
    QCoro::Task<Outcome<Salary>> update(SalaryUpdate change);
    QCoro::Task<Outcome<Salary>> pay(QString uuid);
    QCoro::Task<Outcome<void>> remove(QString uuid);

    SalariesRepository *repository() const { return m_repository; }

private:
    SalariesRepository *m_repository;
};

} // namespace dersova
