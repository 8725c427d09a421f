#pragma once
// Teachers through the server only (nothing is kept locally); transport errors become the
// teachers' Failures (ErrorMapping::Teachers).
#include "domain/repositories/teachers_repository.h"

namespace dersova {

class TeachersApi;

class TeachersRepositoryImpl : public TeachersRepository {
public:
    explicit TeachersRepositoryImpl(TeachersApi &api) : m_api(api) {}

    QCoro::Task<TeachersPage> list(TeachersQuery query) override;
    QCoro::Task<Teacher> create(Teacher teacher) override;
    // Fields left empty go as null, so the server clears them too.
    QCoro::Task<Teacher> update(Teacher teacher) override;
    QCoro::Task<void> remove(QString uuid) override;
    // A file over kMaxCvBytes is refused before anything is read or sent.
    QCoro::Task<Teacher> uploadCv(QString uuid, QString filePath, Progress progress) override;
    QCoro::Task<Teacher> removeCv(QString uuid) override;

    static constexpr qint64 kMaxCvBytes = 10LL * 1024 * 1024;

private:
    QCoro::Task<Teacher> stored(QCoro::Task<QJsonObject> call);

    TeachersApi &m_api;
};

} // namespace dersova
