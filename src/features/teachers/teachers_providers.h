#pragma once
// The teachers providers of the service container: one accessor per provider, each made on
// first use and kept for the run
// (the state holders and lists while their user is signed in).
#include "app/async_value.h"
#include "domain/entities/teacher.h"

namespace dersova {

class AppContainer;
class HttpClient;
class TeachersApi;
class TeachersController;
class TeachersRepository;

TeachersApi *teachersApi(AppContainer &c);
TeachersRepository *teachersRepository(AppContainer &c);
// The teachers screen's state holder; loads at creation. A change through it reloads
// teachersList().
TeachersController *teachersController(AppContainer &c);
// The pickers' list (groups, timetable, salaries, messages): the first page of the newest 200
// teachers, kept until invalidated.
AsyncValue<QList<Teacher>> *teachersList(AppContainer &c);
// Drops the pickers' list after a change to teachers (its watchers load it again).
void invalidateTeachersList(AppContainer &c);

// The signed-in client, for the calls the teachers form makes directly (photo, account).
HttpClient *teachersClient(AppContainer &c);

} // namespace dersova
