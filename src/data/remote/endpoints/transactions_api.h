#pragma once
// "/transactions" and "/reports/income-expense". Every call applies the shared status check. A
// line's uuid goes into a path only when it is a canonical UUID: any other text is refused
// (wire::malformed("uuid")) before anything is sent.
#include "data/remote/rest_resource.h"
#include "domain/entities/finance_transaction.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QJsonValue>

namespace dersova {

class TransactionsApi {
public:
    static constexpr int kPageSize = 200;

    explicit TransactionsApi(HttpClient &client)
        : m_transactions(client, QStringLiteral("/transactions")), m_reports(client, QStringLiteral("/reports"))
    {
    }

    // GET /transactions?from&to&per_page=200&page=<page>: the answer's whole body (its "data" list
    // and its "meta" pages).
    QCoro::Task<QJsonValue> list(QDate from, QDate to, int page);
    // GET /reports/income-expense?from&to: the "data" object.
    QCoro::Task<QJsonObject> incomeExpenseReport(QDate from, QDate to);
    // POST /transactions: the stored line (the "data" object).
    QCoro::Task<QJsonObject> create(QJsonObject body);
    // DELETE /transactions/<uuid>.
    QCoro::Task<void> remove(QString uuid);

private:
    RestResource m_transactions;
    RestResource m_reports;
};

} // namespace dersova
