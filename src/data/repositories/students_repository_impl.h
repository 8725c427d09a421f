#pragma once
// Students through the server, with a local copy for when the server cannot be reached.
#include "domain/repositories/students_repository.h"

namespace dersova {

class AppDatabase;
class StudentsApi;

class StudentsRepositoryImpl : public StudentsRepository {
public:
    // Without a database every local step is skipped and the offline list is empty.
    explicit StudentsRepositoryImpl(StudentsApi &api, AppDatabase *database = nullptr)
        : m_api(api), m_database(database) {}

    // The first page of the query. An unfiltered read replaces the local copy, a status-filtered
    // one adds to it, a search is never stored. When the server is unreachable the local copy
    // answers, if it has matching students.
    QCoro::Task<StudentsPage> list(StudentsQuery query) override;
    QCoro::Task<Student> create(Student student) override;
    QCoro::Task<Student> update(Student student) override;
    QCoro::Task<void> remove(QString uuid) override;

private:
    // The local copy is a convenience: a row that cannot be written is left out and never
    // fails an answer the server gave.
    QCoro::Task<void> cacheItems(QList<Student> students, bool replaceAll);
    QCoro::Task<void> cacheOne(Student student);
    QCoro::Task<void> deleteLocal(QString uuid);
    QCoro::Task<QList<Student>> loadLocal(StudentsQuery query);

    StudentsApi &m_api;
    AppDatabase *m_database;
};

} // namespace dersova
