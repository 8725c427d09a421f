#pragma once
// The payments repository over "/payments" and "/invoices". Nothing is kept locally. Transport
// errors become failures by the payments row of the failure table: 422 validation (the server's
// message and field errors), 403 forbidden, 404 not found, a connection error network, 500 and
// above "Server xətası", any other refusal unknown with the server's message ("Xəta" without one).
// An answer of the wrong shape is UnknownFailure "Serverdən gələn cavab düzgün formatda deyil
// (<key>)", and so is a payment or student uuid that is not a UUID (nothing is sent then).
#include "domain/repositories/payments_repository.h"

namespace dersova {

class PaymentsApi;

class PaymentsRepositoryImpl : public PaymentsRepository {
public:
    explicit PaymentsRepositoryImpl(PaymentsApi &api) : m_api(api) {}

    QCoro::Task<PaymentsPage> list(PaymentsQuery query) override;
    QCoro::Task<Payment> create(NewPayment payment) override;
    QCoro::Task<void> cancel(QString paymentUuid, QString reason) override;
    QCoro::Task<QList<StudentGroupYearStatus>> studentStatus(QString studentUuid, int year) override;
    QCoro::Task<int> generateInvoices(int dueDay, int month, int year) override;

private:
    PaymentsApi &m_api;
};

} // namespace dersova
