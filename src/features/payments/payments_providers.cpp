/*
 * Creates the payments services on request and hands out the container's instances under fixed
 * names. They build on each other: the controller asks for the repository, the repository for the
 * API, and the API for the container's client.
 */
#include "features/payments/payments_providers.h"

#include "app/app_container.h"
#include "data/remote/api_client.h"
#include "data/remote/endpoints/payments_api.h"
#include "data/remote/failure_mapping.h"
#include "data/remote/pdf_service.h"
#include "data/repositories/payments_repository_impl.h"
#include "features/payments/payments_controller.h"

namespace dersova {

PaymentsApi *paymentsApi(AppContainer &c)
{
    return c.service<PaymentsApi>("paymentsApi", [&c] { return std::make_unique<PaymentsApi>(*c.apiClient()); });
}

PaymentsRepository *paymentsRepository(AppContainer &c)
{
    // The return type is spelled out because make_unique gives a pointer to the implementation,
    // while the container is asked for the interface.
    return c.service<PaymentsRepository>("paymentsRepository", [&c]() -> std::unique_ptr<PaymentsRepository> {
        return std::make_unique<PaymentsRepositoryImpl>(*paymentsApi(c));
    });
}

PaymentsController *paymentsController(AppContainer &c)
{
    return c.userHolder<PaymentsController>("paymentsController", [&c] {
        return std::make_unique<PaymentsController>(paymentsRepository(c));
    });
}

QCoro::Task<QString> downloadReceipt(AppContainer &c, QString paymentUuid)
{
    // Fetched first, so the function passed on holds this pointer and not the container.
    PdfService *documents = c.pdfService();
    return recordDocument(ErrorMapping::Payments, std::move(paymentUuid),
                          [documents](QString uuid) { return documents->receipt(std::move(uuid)); });
}

} // namespace dersova
