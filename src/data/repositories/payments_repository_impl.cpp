/*
 * Sends payment and invoice requests and turns the answers into domain values. Each method starts
 * an API task, hands it to guarded() with the Payments mapping, and only then lets a DTO read the
 * result, so decoding errors are not mapped by guarded(). Cancelling has no answer to decode.
 */
#include "data/repositories/payments_repository_impl.h"

#include "data/remote/dto/payment_dto.h"
#include "data/remote/endpoints/payments_api.h"
#include "data/remote/failure_mapping.h"

namespace dersova {

QCoro::Task<PaymentsPage> PaymentsRepositoryImpl::list(PaymentsQuery query)
{
    QCoro::Task<QJsonValue> call = m_api.list(std::move(query));
    const QJsonValue body = co_await guarded(ErrorMapping::Payments, std::move(call));
    // The decoder gets the whole JSON value, not just the rows, and builds the complete page from
    // it.
    co_return PaymentDto::pageFromJson(body);
}

QCoro::Task<Payment> PaymentsRepositoryImpl::create(NewPayment payment)
{
    QCoro::Task<QJsonObject> call = m_api.create(PaymentDto::createBody(payment));
    const QJsonObject data = co_await guarded(ErrorMapping::Payments, std::move(call));
    co_return PaymentDto::fromJson(data);
}

QCoro::Task<void> PaymentsRepositoryImpl::cancel(QString paymentUuid, QString reason)
{
    QCoro::Task<void> call = m_api.cancel(std::move(paymentUuid), std::move(reason));
    co_await guarded(ErrorMapping::Payments, std::move(call));
}

QCoro::Task<QList<StudentGroupYearStatus>> PaymentsRepositoryImpl::studentStatus(QString studentUuid, int year)
{
    QCoro::Task<QJsonObject> call = m_api.studentStatus(std::move(studentUuid), year);
    const QJsonObject data = co_await guarded(ErrorMapping::Payments, std::move(call));
    co_return StudentPaymentStatusDto::listFromJson(data);
}

QCoro::Task<int> PaymentsRepositoryImpl::generateInvoices(int dueDay, int month, int year)
{
    // Three plain ints in the order due day, month, year: swapped arguments would still compile.
    QCoro::Task<QJsonValue> call = m_api.generateInvoices(dueDay, month, year);
    const QJsonValue body = co_await guarded(ErrorMapping::Payments, std::move(call));
    co_return PaymentDto::invoiceCount(body);
}

} // namespace dersova
