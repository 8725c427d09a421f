/*
 * Builds the attendance objects as a chain through the container: the controller takes the
 * repository, the repository takes the API object, and that takes the container's API client.
 */
#include "features/attendance/attendance_providers.h"

#include "app/app_container.h"
#include "data/remote/api_client.h"
#include "data/remote/endpoints/attendance_api.h"
#include "data/repositories/attendance_repository_impl.h"
#include "features/attendance/attendance_controller.h"

namespace dersova {

AttendanceApi *attendanceApi(AppContainer &c)
{
    return c.service<AttendanceApi>("attendanceApi", [&c] { return std::make_unique<AttendanceApi>(*c.apiClient()); });
}

AttendanceRepository *attendanceRepository(AppContainer &c)
{
    // The return type is spelled out so that the lambda yields a pointer to the interface, not to
    // the implementation.
    return c.service<AttendanceRepository>("attendanceRepository", [&c]() -> std::unique_ptr<AttendanceRepository> {
        return std::make_unique<AttendanceRepositoryImpl>(*attendanceApi(c));
    });
}

AttendanceController *attendanceController(AppContainer &c)
{
    return c.userHolder<AttendanceController>("attendanceController", [&c] {
        return std::make_unique<AttendanceController>(*attendanceRepository(c));
    });
}

} // namespace dersova
