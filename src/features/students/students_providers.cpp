/*
 * Gives the students feature its shared objects, built by factories that the container holds under
 * string keys. The client feeds the API, the API and the local database feed the repository, and
 * the repository feeds both the controller and the pickers' list. The controller is wired up here,
 * so that a changed record invalidates that list and a page from the local copy is reloaded when
 * the connection returns.
 */
#include "features/students/students_providers.h"

#include "app/app_container.h"
#include "data/remote/api_client.h"
#include "data/remote/endpoints/students_api.h"
#include "data/remote/failure_mapping.h"
#include "data/remote/pdf_service.h"
#include "data/repositories/students_repository_impl.h"
#include "features/students/students_controller.h"

namespace dersova {

StudentsApi *studentsApi(AppContainer &c)
{
    return c.service<StudentsApi>("studentsApi", [&c] { return std::make_unique<StudentsApi>(*c.apiClient()); });
}

StudentsRepository *studentsRepository(AppContainer &c)
{
    return c.service<StudentsRepository>("studentsRepository", [&c]() -> std::unique_ptr<StudentsRepository> {
        return std::make_unique<StudentsRepositoryImpl>(*studentsApi(c), c.appDatabase());
    });
}

StudentsController *studentsController(AppContainer &c)
{
    return c.userHolder<StudentsController>("studentsController", [&c] {
        auto controller = std::make_unique<StudentsController>(studentsRepository(c));
        StudentsController *holder = controller.get();
        // A change to students makes the pickers' list stale.
        QObject::connect(holder, &ListControllerBase::recordsChanged, &c, [&c] { invalidateStudentsList(c); });
        // A list read from the local copy is read from the server again as soon as the server
        // answers (the connectivity service is asked for only once that happens).
        auto following = std::make_shared<bool>(false);
        // The state can change many times, so the shared flag, kept alive by the lambda, lets the
        // inner connection be made once.
        QObject::connect(holder, &ListControllerBase::stateChanged, holder, [&c, holder, following] {
            const StudentsLoaded *page = holder->loaded();
            if (*following || !page || !page->fromLocalCopy)
                return;
            *following = true;
            // With holder as the context object, the connection ends when the controller is
            // destroyed.
            QObject::connect(c.connectivityService(), &ConnectivityService::statusChanged, holder,
                             [holder](ConnectivityStatus status) {
                                 // The page is looked up again at the moment of the change: one
                                 // already reloaded from the server needs no second read.
                                 const StudentsLoaded *shown = holder->loaded();
                                 if (status == ConnectivityStatus::online && shown && shown->fromLocalCopy)
                                     holder->refresh();
                             });
        });
        return controller;
    });
}

AsyncValue<QList<Student>> *studentsList(AppContainer &c)
{
    return c.kept<QList<Student>>("studentsList", [&c]() -> QCoro::Task<QList<Student>> {
        // The list is a single request for active students with a page size of 500; no further
        // page is read.
        StudentsQuery query;
        query.status = StudentStatus::active;
        query.perPage = 500;
        const StudentsPage page = co_await studentsRepository(c)->list(query);
        co_return page.items;
    });
}

void invalidateStudentsList(AppContainer &c)
{
    if (c.has("studentsList"))
        c.invalidate("studentsList");
}

HttpClient *studentsClient(AppContainer &c) { return c.apiClient(); }

QCoro::Task<QString> downloadStudentReport(AppContainer &c, QString studentUuid)
{
    return guarded(ErrorMapping::Students, c.pdfService()->studentReport(std::move(studentUuid)));
}

} // namespace dersova
