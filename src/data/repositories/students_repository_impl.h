#pragma once
// Students through the server, with a local copy for when the server cannot be reached.
#include "data/local/record_cache.h"
#include "domain/repositories/students_repository.h"

namespace dersova {

class AppDatabase;
class StudentsApi;

class StudentsRepositoryImpl : public StudentsRepository {
public:
    // Without a database every local step is skipped and the offline list is empty.
    explicit StudentsRepositoryImpl(StudentsApi &api, AppDatabase *database = nullptr);

    // The first page of the query. An unfiltered read replaces the local copy, a status-filtered
    // one adds to it, a search is never stored. When the server is unreachable the local copy
    // answers, if it has matching students.
    QCoro::Task<StudentsPage> list(StudentsQuery query) override;
    QCoro::Task<Student> create(Student student) override;
    QCoro::Task<Student> update(Student student) override;
    QCoro::Task<void> remove(QString uuid) override;

    // The offline list: not deleted, the query's status, its search text contained in the first
    // name, last name, phone or e-mail (the text matches only itself), most recently updated
    // first, at most perPage rows.
    static CacheQuery localQuery(const StudentsQuery &query);

private:
    QCoro::Task<StudentsPage> fetch(StudentsQuery query);
    QCoro::Task<Student> save(QCoro::Task<QJsonObject> call);
    QCoro::Task<std::optional<StudentsPage>> loadLocal(StudentsQuery query);

    StudentsApi &m_api;
    // The local copy is a convenience: a row that cannot be written is left out, and a failed
    // write never fails an answer the server gave.
    RecordCache<Student> m_cache;
};

} // namespace dersova
