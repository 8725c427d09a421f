/*
 * Sends payment requests and the invoice generation over two resources. Calls that put a uuid into
 * the path check it first, then await the answer; the list, the creation and the generation return
 * the resource's task directly. The list and the generation leave the body whole for the caller,
 * while the status read unwraps its "data" object.
 */
#include "data/remote/endpoints/payments_api.h"

#include "core/utils/uuid.h"
#include "core/utils/wire.h"

#include <QUrl>

namespace dersova {

namespace {

// A server-supplied identity that is about to become part of a request path.
void requireUuid(const QString &uuid)
{
    // A slash or "?" in the text would change which endpoint the path names; a canonical UUID can
    // hold neither.
    if (!isCanonicalUuid(uuid))
        throw wire::malformed(QStringLiteral("uuid"));
}

} // namespace

QUrlQuery PaymentsApi::listQuery(const PaymentsQuery &query)
{
    // Builds only the query and touches no network or member, so it can be called without an
    // instance.
    QUrlQuery out;
    // Encoded here: QUrlQuery would leave "+" and "&" of the typed text as they are.
    if (query.search && !query.search->isEmpty())
        out.addQueryItem(QStringLiteral("search"), QString::fromUtf8(QUrl::toPercentEncoding(*query.search)));
    // Year and month are tested separately: a year alone asks for that whole year, and a month
    // without a year is sent as it is.
    if (query.periodYear)
        out.addQueryItem(QStringLiteral("period_year"), QString::number(*query.periodYear));
    if (query.periodMonth)
        out.addQueryItem(QStringLiteral("period_month"), QString::number(*query.periodMonth));
    out.addQueryItem(QStringLiteral("page"), QString::number(query.page));
    out.addQueryItem(QStringLiteral("per_page"), QString::number(query.perPage));
    return out;
}

QCoro::Task<QJsonValue> PaymentsApi::list(PaymentsQuery query)
{
    return m_payments.send("GET", m_payments.path(), QJsonValue(), listQuery(query));
}

QCoro::Task<QJsonObject> PaymentsApi::create(QJsonObject body)
{
    return m_payments.create(std::move(body));
}

QCoro::Task<void> PaymentsApi::cancel(QString paymentUuid, QString reason)
{
    // Must come before the path is built. The check runs inside the coroutine, so its exception
    // arrives when the task is awaited.
    requireUuid(paymentUuid);
    QCoro::Task<void> call = m_payments.postUnder(paymentUuid, QStringLiteral("cancel"),
                                                  QJsonObject{{QStringLiteral("reason"), reason}});
    co_await std::move(call);
}

QCoro::Task<QJsonObject> PaymentsApi::studentStatus(QString studentUuid, int year)
{
    requireUuid(studentUuid);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("year"), QString::number(year));
    // The fixed word comes first and the uuid second, the reverse of the cancel path.
    QCoro::Task<QJsonValue> call = m_payments.send("GET", m_payments.pathOf(QStringLiteral("status"), studentUuid),
                                                   QJsonValue(), query);
    const QJsonValue body = co_await std::move(call);
    co_return *wire::dataObject(body);
}

QCoro::Task<QJsonValue> PaymentsApi::generateInvoices(int dueDay, int month, int year)
{
    // The arguments come as day, month, year, all plain ints, so a swapped pair compiles
    // unnoticed; the keys here show which is which.
    const QJsonObject body{{QStringLiteral("period_year"), year},
                           {QStringLiteral("period_month"), month},
                           {QStringLiteral("due_day"), dueDay}};
    return m_invoices.send("POST", m_invoices.pathOf(QStringLiteral("generate")), body);
}

} // namespace dersova
