#pragma once
// What the cash book needs from the server. Nothing is kept locally: every call goes out.
#include "domain/entities/finance_transaction.h"

#include <QCoro/QCoroTask>

namespace dersova {

class TransactionsRepository {
public:
    virtual ~TransactionsRepository() = default;
    // Every operation raises a Failure when it cannot be done.
    // Every line of the period, however many pages the server answers in.
    virtual QCoro::Task<QList<FinanceTransaction>> list(TransactionsQuery query) = 0;
    virtual QCoro::Task<IncomeExpenseReport> incomeExpenseReport(QDate from, QDate to) = 0;
    // The line the server stored.
    virtual QCoro::Task<FinanceTransaction> create(NewTransaction line) = 0;
    virtual QCoro::Task<void> remove(QString uuid) = 0;
};

} // namespace dersova
