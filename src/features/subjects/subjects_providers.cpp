/*
 * Builds the subjects services on top of one another: API, repository, shared list and the
 * screen's controller. Each accessor asks the container under a string key and supplies the
 * function that makes the object.
 */
#include "features/subjects/subjects_providers.h"

#include "app/app_container.h"
#include "core/lists/shared_list.h"
#include "data/remote/api_client.h"
#include "data/repositories/catalog_repository_impl.h"

namespace dersova {

SubjectsApi *subjectsApi(AppContainer &c)
{
    return c.service<SubjectsApi>("subjectsApi", [&c] { return std::make_unique<SubjectsApi>(*c.apiClient()); });
}

SubjectsRepository *subjectsRepository(AppContainer &c)
{
    return c.service<SubjectsRepository>("subjectsRepository", [&c]() -> std::unique_ptr<SubjectsRepository> {
        return std::make_unique<SubjectsRepositoryImpl>(*subjectsApi(c));
    });
}

AsyncValue<QList<Subject>> *subjectsList(AppContainer &c)
{
    SubjectsRepository *repository = subjectsRepository(c);
    // The same key is used by invalidateSubjectsList(); changing it in one place alone would leave
    // the old list standing.
    return c.kept<QList<Subject>>("subjectsList", [repository] { return repository->list(); });
}

void invalidateSubjectsList(AppContainer &c)
{
    // A list that was not asked for yet has nothing to drop.
    if (c.has("subjectsList"))
        c.invalidate("subjectsList");
}

SubjectsController *subjectsController(AppContainer &c)
{
    return c.userHolder<SubjectsController>("subjectsController",
                                         [&c] { return sharedListController<Subject>(subjectsList(c)); });
}

} // namespace dersova
