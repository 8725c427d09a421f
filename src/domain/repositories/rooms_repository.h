#pragma once
// The centre's rooms.
#include "domain/entities/room.h"
#include "domain/repositories/catalog_repository.h"

namespace dersova {

// create/update refuse a name that breaks roomNameError() with a ValidationFailure (its message
// under "name") before anything is sent.
class RoomsRepository : public CatalogRepository<Room> {};

} // namespace dersova
