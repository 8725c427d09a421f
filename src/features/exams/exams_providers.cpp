/*
 * Supplies the exams API object and repository through the container and builds list controllers
 * on top of them. The repository factory asks for the API object itself, so callers need not set
 * up one before the other.
 */
#include "features/exams/exams_providers.h"

#include "app/app_container.h"
#include "data/remote/api_client.h"
#include "data/remote/endpoints/exams_api.h"
#include "data/repositories/exams_repository_impl.h"

namespace dersova {

ExamsApi *examsApi(AppContainer &c)
{
    return c.service<ExamsApi>("examsApi", [&c] { return std::make_unique<ExamsApi>(*c.apiClient()); });
}

ExamsRepository *examsRepository(AppContainer &c)
{
    return c.service<ExamsRepository>("examsRepository", [&c]() -> std::unique_ptr<ExamsRepository> {
        return std::make_unique<ExamsRepositoryImpl>(*examsApi(c));
    });
}

ExamsController *newExamsController(AppContainer &c, QObject *parent)
{
    ExamsRepository *repository = examsRepository(c);
    // The fetch function holds the bare repository pointer, so the repository must outlive the
    // controller.
    auto *controller = new ExamsController([repository](ExamsQuery q) { return repository->list(q); }, ExamsQuery{}, parent);
    controller->refresh();
    return controller;
}

} // namespace dersova
