#pragma once
// The students providers of the service container: one accessor per provider, each made on
// first use and kept for the run
// (the state holders and lists while their user is signed in).
#include "app/async_value.h"
#include "domain/entities/student.h"

namespace dersova {

class AppContainer;
class HttpClient;
class StudentsApi;
class StudentsController;
class StudentsRepository;

StudentsApi *studentsApi(AppContainer &c);
// Over the API and the local database.
StudentsRepository *studentsRepository(AppContainer &c);
// The students screen's state holder; loads at creation. A list it read from the local copy
// (server unreachable) is read from the server again when the connectivity turns online.
StudentsController *studentsController(AppContainer &c);
// The pickers' list: the 500 most recently created active students, kept until invalidated.
AsyncValue<QList<Student>> *studentsList(AppContainer &c);
// Drops the pickers' list after a change to students (its watchers load it again).
void invalidateStudentsList(AppContainer &c);

// The signed-in client, for the calls the students screens make directly (photo, account).
HttpClient *studentsClient(AppContainer &c);
// Downloads the student's PDF report into the temporary folder and answers the file's path;
// transport errors arrive as the students' Failures ("Tələbə tapılmadı", "Şəbəkə xətası" ...).
QCoro::Task<QString> downloadStudentReport(AppContainer &c, QString studentUuid);

} // namespace dersova
