#pragma once
// The centre's subjects.
#include "domain/entities/subject.h"
#include "domain/repositories/catalog_repository.h"

namespace dersova {

// create/update refuse a name that breaks subjectNameError() with a ValidationFailure (its
// message under "name") before anything is sent; a name the server reports as taken gives
// "Bu adla fənn artıq mövcuddur".
class SubjectsRepository : public CatalogRepository<Subject> {};

} // namespace dersova
