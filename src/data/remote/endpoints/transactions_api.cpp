/*
 * Sends the cash book's calls over two resources, one for the transactions and one for the
 * reports. The list and the report share the same period parameters, while removal checks the uuid
 * first.
 */
#include "data/remote/endpoints/transactions_api.h"

#include "core/format/formatters.h"
#include "core/utils/uuid.h"
#include "core/utils/wire.h"

namespace dersova {

namespace {

// Both dates are written with wireDate, so the list and the report describe a period in the same
// form.
QUrlQuery periodQuery(QDate from, QDate to)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("from"), wireDate(from));
    query.addQueryItem(QStringLiteral("to"), wireDate(to));
    return query;
}

} // namespace

QCoro::Task<QJsonValue> TransactionsApi::list(QDate from, QDate to, int page)
{
    QUrlQuery query = periodQuery(from, to);
    query.addQueryItem(QStringLiteral("per_page"), QString::number(kPageSize));
    query.addQueryItem(QStringLiteral("page"), QString::number(page));
    return m_transactions.send("GET", m_transactions.path(), QJsonValue(), query);
}

QCoro::Task<QJsonObject> TransactionsApi::incomeExpenseReport(QDate from, QDate to)
{
    QCoro::Task<QJsonValue> call = m_reports.send("GET", m_reports.pathOf(QStringLiteral("income-expense")),
                                                  QJsonValue(), periodQuery(from, to));
    const QJsonValue body = co_await std::move(call);
    co_return *wire::dataObject(body);
}

QCoro::Task<QJsonObject> TransactionsApi::create(QJsonObject body)
{
    return m_transactions.create(std::move(body));
}

QCoro::Task<void> TransactionsApi::remove(QString uuid)
{
    // This method is a coroutine, so the refusal reaches the caller when the task is awaited, not
    // at the call itself.
    if (!isCanonicalUuid(uuid))
        throw wire::malformed(QStringLiteral("uuid"));
    QCoro::Task<void> call = m_transactions.remove(std::move(uuid));
    co_await std::move(call);
}

} // namespace dersova
