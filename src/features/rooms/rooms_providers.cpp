/*
 * Builds the rooms services in the container, each under a string key and on top of the one
 * before: API, repository, kept list, controller.
 */
#include "features/rooms/rooms_providers.h"

#include "app/app_container.h"
#include "core/lists/shared_list.h"
#include "data/remote/api_client.h"
#include "data/repositories/catalog_repository_impl.h"

namespace dersova {

RoomsApi *roomsApi(AppContainer &c)
{
    return c.service<RoomsApi>("roomsApi", [&c] { return std::make_unique<RoomsApi>(*c.apiClient()); });
}

RoomsRepository *roomsRepository(AppContainer &c)
{
    return c.service<RoomsRepository>("roomsRepository", [&c]() -> std::unique_ptr<RoomsRepository> {
        return std::make_unique<RoomsRepositoryImpl>(*roomsApi(c));
    });
}

AsyncValue<QList<Room>> *roomsList(AppContainer &c)
{
    RoomsRepository *repository = roomsRepository(c);
    // invalidateRoomsList() finds the list by this same key, so the two must change together.
    return c.kept<QList<Room>>("roomsList", [repository] { return repository->list(); });
}

void invalidateRoomsList(AppContainer &c)
{
    // With no list kept yet there is nothing to reload; the first roomsList() call creates it.
    if (c.has("roomsList"))
        c.invalidate("roomsList");
}

RoomsController *roomsController(AppContainer &c)
{
    return c.userHolder<RoomsController>("roomsController",
                                         [&c] { return sharedListController<Room>(roomsList(c)); });
}

} // namespace dersova
