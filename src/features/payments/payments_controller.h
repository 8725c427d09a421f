#pragma once
// The cash desk's state holder: the payments of one billing period (search, month and year
// filters, pages of 50), and the desk's writes.
//
// Rules:
// - Starts loading the current local year and month at once.
// - A new payment: answered as soon as the server answers; on success the list reloads behind it.
//   A refused payment is said by the form that sent it, and the list stays on screen.
// - A cancellation refused or failed is shown in place of the list (its retry keeps the query).
// - The invoice run answers its count or its failure; the list is not reloaded and stays.
#include "core/lists/list_controller.h"
#include "domain/entities/payment.h"

namespace dersova {

class PaymentsRepository;

using PaymentsListController = ListController<PaymentListItem, PaymentsQuery>;
using PaymentsState = PaymentsListController::State;
using PaymentsLoading = PaymentsListController::Loading;
using PaymentsLoaded = PaymentsListController::Loaded;  // items, total, pages, query, sum
using PaymentsError = PaymentsListController::Error;    // failure, query

class PaymentsController : public PaymentsListController {
public:
    // The query of a fresh screen: the current local year and month, page 1.
    static PaymentsQuery defaultQuery();

    explicit PaymentsController(PaymentsRepository *repository, QObject *parent = nullptr);

    // The requested query with the search (blank removes it), back to page 1.
    QCoro::Task<void> search(QString text);
    // The requested query with the period; none is "all" for that part (the other part stays).
    QCoro::Task<void> filter(std::optional<int> year, std::optional<int> month);
    // The requested query at that page (1-based).
    QCoro::Task<void> goToPage(int page);

    QCoro::Task<Outcome<Payment>> createPayment(NewPayment payment);
    QCoro::Task<Outcome<void>> cancelPayment(QString paymentUuid, QString reason);
    QCoro::Task<Outcome<int>> generateInvoices(int dueDay, int month, int year);

    PaymentsRepository *repository() const { return m_repository; }

private:
    PaymentsRepository *m_repository;
};

} // namespace dersova
