#pragma once
// "/payments" and "/invoices/generate". Every call, the list and the status read included, applies
// the shared status check, so a refusal reaches the repository as a transport error, never as an
// empty month. A record's uuid goes into a path only when it is a canonical UUID: any other text is
// refused (wire::malformed("uuid")) before anything is sent.
#include "data/remote/rest_resource.h"
#include "domain/entities/payment.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QJsonValue>

namespace dersova {

class PaymentsApi {
public:
    explicit PaymentsApi(HttpClient &client)
        : m_payments(client, QStringLiteral("/payments")), m_invoices(client, QStringLiteral("/invoices"))
    {
    }

    // The list's query, in this order: "search" (only when not empty), "period_year" and
    // "period_month" (only when set), "page", "per_page".
    static QUrlQuery listQuery(const PaymentsQuery &query);

    // GET /payments with listQuery(query): the answer's whole body.
    QCoro::Task<QJsonValue> list(PaymentsQuery query);
    // POST /payments: the stored payment (the "data" object).
    QCoro::Task<QJsonObject> create(QJsonObject body);
    // POST /payments/<uuid>/cancel {"reason"}: the answer is not read.
    QCoro::Task<void> cancel(QString paymentUuid, QString reason);
    // GET /payments/status/<studentUuid>?year=<year>: the "data" object.
    QCoro::Task<QJsonObject> studentStatus(QString studentUuid, int year);
    // POST /invoices/generate {"period_year", "period_month", "due_day"}: the answer's whole body.
    QCoro::Task<QJsonValue> generateInvoices(int dueDay, int month, int year);

private:
    RestResource m_payments;
    RestResource m_invoices;
};

} // namespace dersova
