#pragma once
// The rooms providers of the service container.
#include "app/async_value.h"
#include "core/lists/list_controller.h"
#include "domain/entities/room.h"

namespace dersova {

class AppContainer;
class RoomsApi;
class RoomsRepository;

using RoomsController = ListController<Room, WholeList>;

RoomsApi *roomsApi(AppContainer &c);
RoomsRepository *roomsRepository(AppContainer &c);
// Every room, in the server's order: the pickers' list, kept until invalidated.
AsyncValue<QList<Room>> *roomsList(AppContainer &c);
// Reloads the list for every view that shows it (after a room was added, changed or deleted
// anywhere but through roomsController(), which does it itself).
void invalidateRoomsList(AppContainer &c);
// The rooms screen's list, over roomsList(): it follows the list's reloads, refresh() reloads
// the list from the server, and a change through its mutate() reloads it for everyone.
RoomsController *roomsController(AppContainer &c);

} // namespace dersova
