#pragma once
// The timetable providers of the service container.
namespace dersova {

class AppContainer;
class SchedulesApi;
class SchedulesController;
class SchedulesRepository;

SchedulesApi *schedulesApi(AppContainer &c);
SchedulesRepository *schedulesRepository(AppContainer &c);
// The timetable screen's state holder; loads at creation and is kept while its user is signed in.
SchedulesController *schedulesController(AppContainer &c);

} // namespace dersova
