/*
 * Fits the shared catalog repository to subjects and to rooms, giving each its record description,
 * error mappings and name rule.
 */
#include "data/repositories/catalog_repository_impl.h"

#include "data/remote/dto/catalog_dto.h"

namespace dersova {

// The base keeps a reference to the record description, so record() must return an object that
// outlives the repository.
SubjectsRepositoryImpl::SubjectsRepositoryImpl(SubjectsApi &api)
    : CatalogRepositoryImpl(api, SubjectDto::record(), ErrorMapping::Subjects, ErrorMapping::SubjectsWrite, subjectNameError)
{
}

RoomsRepositoryImpl::RoomsRepositoryImpl(RoomsApi &api)
    : CatalogRepositoryImpl(api, RoomDto::record(), ErrorMapping::Rooms, ErrorMapping::RoomsWrite, roomNameError)
{
}

} // namespace dersova
