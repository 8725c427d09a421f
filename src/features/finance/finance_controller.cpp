#include "features/finance/finance_controller.h"

#include "domain/repositories/transactions_repository.h"

#include <QPointer>

namespace dersova {

namespace {

// The server answers the period's lines whole: one page holding them all.
QCoro::Task<ListPage<FinanceTransaction>> linesOf(TransactionsRepository *repository, TransactionsQuery query)
{
    QCoro::Task<QList<FinanceTransaction>> reading = repository->list(std::move(query));
    QList<FinanceTransaction> lines = co_await std::move(reading);
    co_return ListPage<FinanceTransaction>::whole(std::move(lines));
}

} // namespace

FinanceController::FinanceController(TransactionsRepository *repository, QObject *parent)
    : FinanceLinesController([repository](TransactionsQuery query) { return linesOf(repository, query); },
                             TransactionsQuery::monthOf(QDate::currentDate()), parent)
    , m_repository(repository)
    // The month asked for when the run starts: an answer for an earlier month is dropped by the
    // value's own generation.
    , m_report([this] {
        const TransactionsQuery month = requestedQuery();
        return m_repository->incomeExpenseReport(month.from, month.to);
    })
{
    // A line added or removed changes the totals as well (the list reloads itself).
    connect(this, &ListControllerBase::recordsChanged, &m_report, [this] { m_report.invalidate(); });
    refresh();
    m_report.ensureStarted();
}

QCoro::Task<void> FinanceController::showMonth(QDate day)
{
    // Both reads start before either is awaited: the totals read the month just requested.
    QCoro::Task<void> lines = load(TransactionsQuery::monthOf(day));
    m_report.invalidate();
    co_await std::move(lines);
}

QCoro::Task<void> FinanceController::reload()
{
    QCoro::Task<void> lines = refresh();
    m_report.invalidate();
    co_await std::move(lines);
}

QCoro::Task<Outcome<FinanceTransaction>> FinanceController::addLine(NewTransaction line)
{
    return mutate(m_repository->create(std::move(line)));
}

QCoro::Task<Outcome<void>> FinanceController::removeLine(QString uuid)
{
    return mutate(m_repository->remove(std::move(uuid)));
}

} // namespace dersova
