#pragma once
// What the exams screens need from the server: the exams list, its writes, and the grade sheet
// of an exam with one save of all its grades.
#include "domain/entities/exam.h"

#include <QCoro/QCoroTask>
#include <optional>

namespace dersova {

class ExamsRepository {
public:
    virtual ~ExamsRepository() = default;
    // Every operation raises a Failure when it cannot be done.
    virtual QCoro::Task<ExamsPage> list(ExamsQuery query) = 0;
    // A new exam of exam.groupId.
    virtual QCoro::Task<void> create(Exam exam) = 0;
    // Changes the exam with exam.uuid; its group stays.
    virtual QCoro::Task<void> update(Exam exam) = 0;
    // force: the exam's grades go with it.
    virtual QCoro::Task<void> remove(QString uuid, bool force) = 0;
    // The students of the exam's group with their grades, in the server's order.
    virtual QCoro::Task<QList<GradeRow>> gradeSheet(QString examUuid) = 0;
    // Saves every line at once; the server's message when it sent one.
    virtual QCoro::Task<std::optional<QString>> saveGrades(QString examUuid, QList<GradeEntry> grades) = 0;
};

} // namespace dersova
