#pragma once
// What the cash desk needs from the server. Nothing is kept locally: every call goes out.
#include "domain/entities/payment.h"

#include <QCoro/QCoroTask>

namespace dersova {

class PaymentsRepository {
public:
    virtual ~PaymentsRepository() = default;
    // Every operation raises a Failure when it cannot be done.
    virtual QCoro::Task<PaymentsPage> list(PaymentsQuery query) = 0;
    // The payment the server stored (with its receipt number and final amount).
    virtual QCoro::Task<Payment> create(NewPayment payment) = 0;
    virtual QCoro::Task<void> cancel(QString paymentUuid, QString reason) = 0;
    // The student's standing per group in that year.
    virtual QCoro::Task<QList<StudentGroupYearStatus>> studentStatus(QString studentUuid, int year) = 0;
    // The number of invoices the run created.
    virtual QCoro::Task<int> generateInvoices(int dueDay, int month, int year) = 0;
};

} // namespace dersova
