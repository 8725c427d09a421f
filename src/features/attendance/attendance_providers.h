#pragma once
// The attendance providers of the service container.
namespace dersova {

class AppContainer;
class AttendanceApi;
class AttendanceController;
class AttendanceRepository;

AttendanceApi *attendanceApi(AppContainer &c);
AttendanceRepository *attendanceRepository(AppContainer &c);
// Kept while the user is signed in: the last sheet and its unsaved marks outlive the screen
// (the next user gets a new one).
AttendanceController *attendanceController(AppContainer &c);

} // namespace dersova
