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
    return c.service<StudentsController>("studentsController", [&c] {
        auto controller = std::make_unique<StudentsController>(studentsRepository(c));
        // A change to students makes the pickers' list stale.
        QObject::connect(controller.get(), &ListControllerBase::recordsChanged, &c, [&c] { invalidateStudentsList(c); });
        return controller;
    });
}

AsyncValue<QList<Student>> *studentsList(AppContainer &c)
{
    return c.kept<QList<Student>>("studentsList", [&c]() -> QCoro::Task<QList<Student>> {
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
