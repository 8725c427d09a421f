/*
 * Carries out the exam operations by letting the DTOs build the request bodies and running each
 * API call through guarded() under the one exams mapping. The answers are read after that, so a
 * malformed one is not mapped as a transport error. gradeSheet() walks the "students" list itself,
 * and saveGrades() picks out the server's optional message.
 */
#include "data/repositories/exams_repository_impl.h"

#include "core/utils/wire.h"
#include "data/remote/dto/exam_dto.h"
#include "data/remote/endpoints/exams_api.h"
#include "data/remote/failure_mapping.h"

#include <QJsonArray>

namespace dersova {

QCoro::Task<ExamsPage> ExamsRepositoryImpl::list(ExamsQuery query)
{
    QCoro::Task<ListPage<QJsonObject>> call = m_api.list(query.perPage, query.groupId, query.type);
    const ListPage<QJsonObject> page = co_await guarded(ErrorMapping::Exams, std::move(call));
    co_return ExamDto::record().fromJson(page);
}

QCoro::Task<void> ExamsRepositoryImpl::create(Exam exam)
{
    QCoro::Task<void> call = m_api.create(ExamDto::toJson(exam, /*creating=*/true));
    co_await guarded(ErrorMapping::Exams, std::move(call));
}

QCoro::Task<void> ExamsRepositoryImpl::update(Exam exam)
{
    QCoro::Task<void> call = m_api.update(exam.uuid, ExamDto::toJson(exam, /*creating=*/false));
    co_await guarded(ErrorMapping::Exams, std::move(call));
}

QCoro::Task<void> ExamsRepositoryImpl::remove(QString uuid, bool force)
{
    QCoro::Task<void> call = m_api.remove(std::move(uuid), force);
    co_await guarded(ErrorMapping::Exams, std::move(call));
}

QCoro::Task<QList<GradeRow>> ExamsRepositoryImpl::gradeSheet(QString examUuid)
{
    QCoro::Task<QJsonObject> call = m_api.students(std::move(examUuid));
    const QJsonObject data = co_await guarded(ErrorMapping::Exams, std::move(call));
    const QJsonValue students = data.value(QStringLiteral("students"));
    // A missing or null "students" is refused here, but an empty array is valid and gives an empty
    // sheet.
    if (!students.isArray())
        throw wire::malformed(QStringLiteral("students"));
    QList<GradeRow> rows;
    for (const QJsonValue &v : students.toArray()) {
        // One entry of the wrong type rejects the whole sheet, so the caller never gets a list
        // with rows silently left out.
        if (!v.isObject())
            throw wire::malformed(QStringLiteral("students"));
        rows.append(GradeRowDto::fromJson(v.toObject()));
    }
    co_return rows;
}

QCoro::Task<std::optional<QString>> ExamsRepositoryImpl::saveGrades(QString examUuid, QList<GradeEntry> grades)
{
    QCoro::Task<QJsonValue> call = m_api.saveGrades(GradeRowDto::bulkBody(examUuid, grades));
    const QJsonValue answer = co_await guarded(ErrorMapping::Exams, std::move(call));
    // The Qt conversions fall back to empty values: an answer that is no object, or {"message":
    // 5}, gives an empty text and so none, while {"message": "OK"} gives "OK". A save without a
    // message is thus still a success.
    const QString message = answer.toObject().value(QStringLiteral("message")).toString();
    co_return message.isEmpty() ? std::nullopt : std::optional<QString>(message);
}

} // namespace dersova
