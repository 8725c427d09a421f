#pragma once
// The cash book's state holder: the lines of one calendar month (every line, read in full) and
// the month's totals, kept while its user is signed in so the screen opened again shows the month
// it holds.
//
// Rules:
// - Starts loading the current local month (lines and totals) at once.
// - The lines and the totals always speak of the requested month: changing the month or reloading
//   reads both again; an answer for an earlier month is dropped.
// - A new line is answered as soon as the server answers; on success both are read again. A
//   refused line is said by the form that sent it, and the list stays on screen.
// - A removal answers its outcome (the screen says a failure in a red bar; the list stays); on
//   success both are read again.
#include "app/async_value.h"
#include "core/lists/list_controller.h"
#include "domain/entities/finance_transaction.h"

namespace dersova {

class TransactionsRepository;

using FinanceLinesController = ListController<FinanceTransaction, TransactionsQuery>;

class FinanceController : public FinanceLinesController {
public:
    explicit FinanceController(TransactionsRepository *repository, QObject *parent = nullptr);

    // The totals of the requested month.
    AsyncValue<IncomeExpenseReport> *report() { return &m_report; }
    // The first day of the requested month.
    QDate month() const { return requestedQuery().from; }

    // The lines and the totals of the month holding the day.
    QCoro::Task<void> showMonth(QDate day);
    // The lines and the totals of the requested month again.
    QCoro::Task<void> reload();

    QCoro::Task<Outcome<FinanceTransaction>> addLine(NewTransaction line);
    QCoro::Task<Outcome<void>> removeLine(QString uuid);

    TransactionsRepository *repository() const { return m_repository; }

private:
    TransactionsRepository *m_repository;
    AsyncValue<IncomeExpenseReport> m_report;
};

} // namespace dersova
