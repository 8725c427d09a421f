/*
 * Hands out the teachers feature's shared objects from the AppContainer, each under its own string
 * key. They build on one another: the controller takes the repository, which takes the API object,
 * which takes the container's client. The pickers' list is kept apart from the controller's page
 * and is invalidated when the controller reports changed records.
 */
#include "features/teachers/teachers_providers.h"

#include "app/app_container.h"
#include "data/remote/api_client.h"
#include "data/remote/endpoints/teachers_api.h"
#include "data/repositories/teachers_repository_impl.h"
#include "features/teachers/teachers_controller.h"

namespace dersova {

TeachersApi *teachersApi(AppContainer &c)
{
    return c.service<TeachersApi>("teachersApi", [&c] { return std::make_unique<TeachersApi>(*c.apiClient()); });
}

TeachersRepository *teachersRepository(AppContainer &c)
{
    // The return type is spelled out because the lambda would otherwise deduce a pointer to the
    // implementation class.
    return c.service<TeachersRepository>("teachersRepository", [&c]() -> std::unique_ptr<TeachersRepository> {
        return std::make_unique<TeachersRepositoryImpl>(*teachersApi(c));
    });
}

TeachersController *teachersController(AppContainer &c)
{
    return c.userHolder<TeachersController>("teachersController", [&c] {
        auto controller = std::make_unique<TeachersController>(teachersRepository(c));
        // A change to teachers makes the pickers' list stale.
        QObject::connect(controller.get(), &ListControllerBase::recordsChanged, &c, [&c] { invalidateTeachersList(c); });
        return controller;
    });
}

AsyncValue<QList<Teacher>> *teachersList(AppContainer &c)
{
    return c.kept<QList<Teacher>>("teachersList", [&c]() -> QCoro::Task<QList<Teacher>> {
        TeachersQuery query;
        // One page is requested, with no further pages fetched.
        query.perPage = 200;
        const TeachersPage page = co_await teachersRepository(c)->list(query);
        co_return page.items;
    });
}

void invalidateTeachersList(AppContainer &c)
{
    if (c.has("teachersList"))
        c.invalidate("teachersList");
}

HttpClient *teachersClient(AppContainer &c) { return c.apiClient(); }

} // namespace dersova
