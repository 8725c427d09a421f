/*
 * Wires the salaries feature from the container: each holder is requested by a string key with a
 * factory, and the factories reach down from the controller to the repository, the API and the API
 * client, while slip downloads go through the PDF service instead.
 */
#include "features/salaries/salaries_providers.h"

#include "app/app_container.h"
#include "data/remote/api_client.h"
#include "data/remote/endpoints/salaries_api.h"
#include "data/remote/failure_mapping.h"
#include "data/remote/pdf_service.h"
#include "data/repositories/salaries_repository_impl.h"
#include "features/salaries/salaries_controller.h"

namespace dersova {

SalariesApi *salariesApi(AppContainer &c)
{
    return c.service<SalariesApi>("salariesApi", [&c] { return std::make_unique<SalariesApi>(*c.apiClient()); });
}

SalariesRepository *salariesRepository(AppContainer &c)
{
    return c.service<SalariesRepository>("salariesRepository", [&c]() -> std::unique_ptr<SalariesRepository> {
        return std::make_unique<SalariesRepositoryImpl>(*salariesApi(c));
    });
}

SalariesController *salariesController(AppContainer &c)
{
    return c.userHolder<SalariesController>("salariesController", [&c] {
        return std::make_unique<SalariesController>(salariesRepository(c));
    });
}

QCoro::Task<QString> downloadSalarySlip(AppContainer &c, QString salaryUuid)
{
    // This function is not a coroutine: it uses the container only during the call, and the lambda
    // kept for the download holds just the service pointer.
    PdfService *documents = c.pdfService();
    return recordDocument(ErrorMapping::Salaries, std::move(salaryUuid),
                          [documents](QString uuid) { return documents->salarySlip(std::move(uuid)); });
}

} // namespace dersova
