#pragma once
// The subjects providers of the service container.
#include "app/async_value.h"
#include "core/lists/list_controller.h"
#include "domain/entities/subject.h"

namespace dersova {

class AppContainer;
class SubjectsApi;
class SubjectsRepository;

using SubjectsController = ListController<Subject, WholeList>;

SubjectsApi *subjectsApi(AppContainer &c);
SubjectsRepository *subjectsRepository(AppContainer &c);
// Every subject, in the server's order: the pickers' list, kept until invalidated.
AsyncValue<QList<Subject>> *subjectsList(AppContainer &c);
// Reloads the list for every view that shows it (after a subject was added, changed or deleted
// anywhere but through subjectsController(), which does it itself).
void invalidateSubjectsList(AppContainer &c);
// The subjects screen's list, over subjectsList(): it follows the list's reloads, refresh() reloads
// the list from the server, and a change through its mutate() reloads it for everyone.
SubjectsController *subjectsController(AppContainer &c);

} // namespace dersova
