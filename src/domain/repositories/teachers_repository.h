#pragma once
// What the teachers screens need from the server's teachers.
#include "domain/entities/teacher.h"

#include <QCoro/QCoroTask>
#include <functional>

namespace dersova {

class TeachersRepository {
public:
    // Told how much of an upload has gone out (bytes sent, bytes in all).
    using Progress = std::function<void(qint64 sent, qint64 total)>;

    virtual ~TeachersRepository() = default;
    // Every operation raises a Failure when it cannot be done.
    virtual QCoro::Task<TeachersPage> list(TeachersQuery query) = 0;
    // The server's copy of the created or updated teacher.
    virtual QCoro::Task<Teacher> create(Teacher teacher) = 0;
    virtual QCoro::Task<Teacher> update(Teacher teacher) = 0;
    virtual QCoro::Task<void> remove(QString uuid) = 0;
    // The teacher's CV: uploads a PDF or Word file (replacing the one stored) / removes it; both
    // answer the server's record with its new CV path.
    virtual QCoro::Task<Teacher> uploadCv(QString uuid, QString filePath, Progress progress) = 0;
    virtual QCoro::Task<Teacher> removeCv(QString uuid) = 0;
};

} // namespace dersova
