/*
 * Carries teacher records and their CV files to the server and back. Methods that answer a Teacher
 * pass their API task to stored(), which awaits it under the Teachers mapping and decodes the
 * reply. Uploading a CV adds a local size check before any request is made.
 */
#include "data/repositories/teachers_repository_impl.h"

#include "data/remote/dto/teacher_dto.h"
#include "data/remote/endpoints/teachers_api.h"
#include "data/remote/failure_mapping.h"

#include <QFileInfo>
#include <QJsonObject>

namespace dersova {

QCoro::Task<TeachersPage> TeachersRepositoryImpl::list(TeachersQuery query)
{
    QCoro::Task<ListPage<QJsonObject>> call = m_api.list(query.perPage, query.search, query.status);
    const ListPage<QJsonObject> answer = co_await guarded(ErrorMapping::Teachers, std::move(call));
    co_return TeacherDto::record().fromJson(answer);
}

QCoro::Task<Teacher> TeachersRepositoryImpl::create(Teacher teacher)
{
    return stored(m_api.create(TeacherDto::toJson(teacher, Absent::omit)));
}

QCoro::Task<Teacher> TeachersRepositoryImpl::update(Teacher teacher)
{
    return stored(m_api.update(teacher.uuid, TeacherDto::toJson(teacher, Absent::sendNull)));
}

QCoro::Task<void> TeachersRepositoryImpl::remove(QString uuid)
{
    QCoro::Task<void> call = m_api.remove(std::move(uuid));
    co_await guarded(ErrorMapping::Teachers, std::move(call));
}

QCoro::Task<Teacher> TeachersRepositoryImpl::uploadCv(QString uuid, QString filePath, Progress progress)
{
    // Checked here: a huge file is never read into memory only for the server to refuse it.
    const QFileInfo file(filePath);
    // The limit itself passes: 10,485,760 bytes go on, 10,485,761 are refused. QFileInfo gives
    // size 0 for a missing file, so that case is not caught here.
    if (file.size() > kMaxCvBytes)
        throw ValidationFailure(QStringLiteral("CV faylı 10 MB-dan böyük ola bilməz."),
                                {{QStringLiteral("cv"), {QStringLiteral("CV faylı 10 MB-dan böyük ola bilməz.")}}});
    // The path is moved only now, after the size check has used it. As this method is a coroutine,
    // the refusal above reaches the caller on awaiting the task, just like a server failure.
    QCoro::Task<Teacher> upload = stored(m_api.uploadCv(std::move(uuid), std::move(filePath), std::move(progress)));
    co_return co_await std::move(upload);
}

QCoro::Task<Teacher> TeachersRepositoryImpl::removeCv(QString uuid)
{
    return stored(m_api.removeCv(std::move(uuid)));
}

QCoro::Task<Teacher> TeachersRepositoryImpl::stored(QCoro::Task<QJsonObject> call)
{
    const QJsonObject data = co_await guarded(ErrorMapping::Teachers, std::move(call));
    co_return TeacherDto::fromJson(data);
}

} // namespace dersova
