#pragma once
// What the students screens need from wherever students are kept.
#include "domain/entities/student.h"

#include <QCoro/QCoroTask>

namespace dersova {

class StudentsRepository {
public:
    virtual ~StudentsRepository() = default;
    // Every operation raises a Failure when it cannot be done.
    virtual QCoro::Task<StudentsPage> list(StudentsQuery query) = 0;
    // The server's copy of the created or updated student.
    virtual QCoro::Task<Student> create(Student student) = 0;
    virtual QCoro::Task<Student> update(Student student) = 0;
    virtual QCoro::Task<void> remove(QString uuid) = 0;
};

} // namespace dersova
