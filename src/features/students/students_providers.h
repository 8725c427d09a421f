#pragma once
// The students providers of the service container: one accessor per provider, each made on
// first use and kept for the run.
#include "app/async_value.h"
#include "domain/entities/student.h"

namespace dersova {

class AppContainer;
class StudentsApi;
class StudentsController;
class StudentsRepository;

StudentsApi *studentsApi(AppContainer &c);
// Over the API and the local database.
StudentsRepository *studentsRepository(AppContainer &c);
// The students screen's state holder; loads at creation.
StudentsController *studentsController(AppContainer &c);
// The pickers' list: the 500 most recently created active students, kept until invalidated.
AsyncValue<QList<Student>> *studentsList(AppContainer &c);
// Drops the pickers' list after a change to students (its watchers load it again).
void invalidateStudentsList(AppContainer &c);

} // namespace dersova
