/*
 * Turns the desk's searches, filters and page changes into edits of the list's query, and passes
 * its writes to the repository. The list base runs the queries through the function given to its
 * constructor. The writes differ in the wrapper they go through, which decides what happens to the
 * list afterwards.
 */
#include "features/payments/payments_controller.h"

#include "domain/repositories/payments_repository.h"

#include <QDate>
#include <algorithm>

namespace dersova {

PaymentsQuery PaymentsController::defaultQuery()
{
    const QDate today = QDate::currentDate();
    PaymentsQuery query;
    query.periodYear = today.year();
    query.periodMonth = today.month();
    return query;
}

PaymentsController::PaymentsController(PaymentsRepository *repository, QObject *parent)
    : PaymentsListController([repository](PaymentsQuery query) { return repository->list(std::move(query)); },
                             defaultQuery(), parent)
    , m_repository(repository)
{
    // The first load starts here, so the repository must be usable before the controller is made.
    refresh();
}

QCoro::Task<void> PaymentsController::search(QString text)
{
    const QString trimmed = text.trimmed();
    // None in copyWith keeps a part as it is, so removing the search takes its own flag.
    return setQuery([trimmed](PaymentsQuery &q) {
        q = trimmed.isEmpty() ? q.copyWith(std::nullopt, std::nullopt, std::nullopt, /*clearSearch=*/true)
                              : q.copyWith(trimmed);
    });
}

QCoro::Task<void> PaymentsController::filter(std::optional<int> year, std::optional<int> month)
{
    return setQuery([year, month](PaymentsQuery &q) {
        // For 2025 and no month, the year is set and the last flag clears the month.
        q = q.copyWith(std::nullopt, year, month, /*clearSearch=*/false, !year, !month);
    });
}

QCoro::Task<void> PaymentsController::goToPage(int page)
{
    return setQuery([page](PaymentsQuery &q) { q.page = std::max(1, page); });
}

QCoro::Task<Outcome<Payment>> PaymentsController::createPayment(NewPayment payment)
{
    return mutate(m_repository->create(std::move(payment)));
}

QCoro::Task<Outcome<void>> PaymentsController::cancelPayment(QString paymentUuid, QString reason)
{
    return mutateOrShowFailure(m_repository->cancel(std::move(paymentUuid), std::move(reason)));
}

QCoro::Task<Outcome<int>> PaymentsController::generateInvoices(int dueDay, int month, int year)
{
    return attempt(m_repository->generateInvoices(dueDay, month, year));
}

} // namespace dersova
