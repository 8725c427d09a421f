#include "data/repositories/students_repository_impl.h"

#include "core/errors/outcome.h"
#include "core/utils/wire.h"
#include "data/remote/dto/student_dto.h"
#include "data/remote/endpoints/students_api.h"
#include "data/remote/failure_mapping.h"

#include <QJsonObject>

namespace dersova {

StudentsRepositoryImpl::StudentsRepositoryImpl(StudentsApi &api, AppDatabase *database)
    : m_api(api), m_cache(database, StudentDto::record())
{
}

CacheQuery StudentsRepositoryImpl::localQuery(const StudentsQuery &query)
{
    CacheQuery q;
    if (query.status)
        q.equal.append({QStringLiteral("status"), studentStatusValue(*query.status)});
    q.search = query.search;
    q.searchColumns = {QStringLiteral("first_name"), QStringLiteral("last_name"), QStringLiteral("phone"),
                       QStringLiteral("email")};
    q.orderBy = QStringLiteral("updated_at_ms");
    q.limit = query.perPage;
    return q;
}

QCoro::Task<StudentsPage> StudentsRepositoryImpl::list(StudentsQuery query)
{
    // Named locals: g++ 12 destroys a lambda made inside a co_await expression twice.
    auto local = [this, query]() { return loadLocal(query); };
    QCoro::Task<StudentsPage> remote = fetch(query);
    co_return co_await remoteFirst<StudentsPage>(ErrorMapping::Students, std::move(remote), std::move(local));
}

QCoro::Task<StudentsPage> StudentsRepositoryImpl::fetch(StudentsQuery query)
{
    const ListPage<QJsonObject> answer = co_await m_api.list(query.perPage, query.search, query.status);
    StudentsPage page = StudentDto::record().fromJson(answer);
    if (!query.search) {
        // The page is shown without waiting for its local copy, whose commit waits for the disk;
        // a later read of the cache queues behind it on the database worker. Best effort, as before.
        QCoro::Task<void> write = query.status ? m_cache.upsertByUuid(page.items) : m_cache.replaceAll(page.items);
        QCoro::Task<Outcome<void>> kept = attempt(std::move(write));
        Q_UNUSED(kept);
    }
    co_return page;
}

QCoro::Task<std::optional<StudentsPage>> StudentsRepositoryImpl::loadLocal(StudentsQuery query)
{
    QCoro::Task<QList<Student>> select = m_cache.select(localQuery(query));
    const Outcome<QList<Student>> local = co_await attempt(std::move(select));
    if (!local || local.value().isEmpty())
        co_return std::nullopt;
    StudentsPage page = StudentsPage::whole(local.value());
    page.fromLocalCopy = true;
    co_return page;
}

QCoro::Task<Student> StudentsRepositoryImpl::create(Student student)
{
    return save(m_api.create(StudentDto::toJson(student, Absent::omit)));
}

QCoro::Task<Student> StudentsRepositoryImpl::update(Student student)
{
    // Fields left empty in the form go as null, so the server clears them too.
    return save(m_api.update(student.uuid, StudentDto::toJson(student, Absent::sendNull)));
}

QCoro::Task<Student> StudentsRepositoryImpl::save(QCoro::Task<QJsonObject> call)
{
    const QJsonObject data = co_await guarded(ErrorMapping::Students, std::move(call));
    Student saved = StudentDto::fromJson(data);
    QCoro::Task<void> write = m_cache.upsertByUuid({saved});
    co_await attempt(std::move(write));
    co_return saved;
}

QCoro::Task<void> StudentsRepositoryImpl::remove(QString uuid)
{
    QCoro::Task<void> call = m_api.remove(uuid);
    co_await guarded(ErrorMapping::Students, std::move(call));
    QCoro::Task<void> forget = m_cache.deleteByUuid(uuid);
    co_await attempt(std::move(forget));
}

} // namespace dersova
