/*
 * Provides the timetable's api, repository and controller from the container, each factory asking
 * the provider below it, so a request for the controller can bring up the whole chain.
 */
#include "features/schedule/schedule_providers.h"

#include "app/app_container.h"
#include "data/remote/api_client.h"
#include "data/remote/endpoints/schedules_api.h"
#include "data/repositories/schedules_repository_impl.h"
#include "features/schedule/schedules_controller.h"

namespace dersova {

SchedulesApi *schedulesApi(AppContainer &c)
{
    // The client is dereferenced, so the container must have one by the time this factory runs.
    return c.service<SchedulesApi>("schedulesApi", [&c] { return std::make_unique<SchedulesApi>(*c.apiClient()); });
}

SchedulesRepository *schedulesRepository(AppContainer &c)
{
    // The return type is spelled out because the factory makes the implementation while the
    // service is typed by its interface.
    return c.service<SchedulesRepository>("schedulesRepository", [&c]() -> std::unique_ptr<SchedulesRepository> {
        return std::make_unique<SchedulesRepositoryImpl>(*schedulesApi(c));
    });
}

SchedulesController *schedulesController(AppContainer &c)
{
    return c.userHolder<SchedulesController>("schedulesController",
                                          [&c] { return std::make_unique<SchedulesController>(schedulesRepository(c)); });
}

} // namespace dersova
