#pragma once
// The cash book's repository over "/transactions" and "/reports/income-expense". Nothing is kept
// locally. Transport errors become failures by the transactions row of the failure table: 422
// validation (the server's message, "Yanlış məlumat" without one, and its field errors), any other
// status and no status at all unknown with the server's message ("Xəta" without one). An answer of
// the wrong shape is UnknownFailure "Serverdən gələn cavab düzgün formatda deyil (<key>)".
#include "domain/repositories/transactions_repository.h"

namespace dersova {

class TransactionsApi;

class TransactionsRepositoryImpl : public TransactionsRepository {
public:
    explicit TransactionsRepositoryImpl(TransactionsApi &api) : m_api(api) {}

    QCoro::Task<QList<FinanceTransaction>> list(TransactionsQuery query) override;
    QCoro::Task<IncomeExpenseReport> incomeExpenseReport(QDate from, QDate to) override;
    QCoro::Task<FinanceTransaction> create(NewTransaction line) override;
    QCoro::Task<void> remove(QString uuid) override;

private:
    TransactionsApi &m_api;
};

} // namespace dersova
