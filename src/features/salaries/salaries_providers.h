#pragma once
// The salaries providers of the service container.
#include <QCoro/QCoroTask>
#include <QString>

namespace dersova {

class AppContainer;
class SalariesApi;
class SalariesController;
class SalariesRepository;

SalariesApi *salariesApi(AppContainer &c);
SalariesRepository *salariesRepository(AppContainer &c);
// The salaries screen's state holder while its user is signed in (a user holder), so the screen
// opened again shows the filters of the list it holds. Loads the current month at creation.
SalariesController *salariesController(AppContainer &c);
// Downloads the salary slip into the private download folder and answers the file's path; a uuid
// that is not one is refused before any request.
QCoro::Task<QString> downloadSalarySlip(AppContainer &c, QString salaryUuid);

} // namespace dersova
