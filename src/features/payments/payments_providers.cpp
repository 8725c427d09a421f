#include "features/payments/payments_providers.h"

#include "app/app_container.h"
#include "core/utils/uuid.h"
#include "core/utils/wire.h"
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
    // Refused as a failure of this feature before the document service sees it.
    if (!isCanonicalUuid(paymentUuid))
        throw wire::malformed(QStringLiteral("uuid"));
    QCoro::Task<QString> call = guarded(ErrorMapping::Payments, c.pdfService()->receipt(std::move(paymentUuid)));
    co_return co_await std::move(call);
}

} // namespace dersova
