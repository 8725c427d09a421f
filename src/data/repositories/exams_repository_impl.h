#pragma once
// The exams repository over "/exams" and "/grades/bulk". Transport errors become failures by the
// exams row of the failure table: 422 validation (the server's message and field errors), 403
// forbidden, 404 not found, an unreachable server network, 500 and above "Server xətası", any
// other refusal unknown with the server's message ("Xəta" without one).
#include "domain/repositories/exams_repository.h"

namespace dersova {

class ExamsApi;

class ExamsRepositoryImpl : public ExamsRepository {
public:
    explicit ExamsRepositoryImpl(ExamsApi &api) : m_api(api) {}

    QCoro::Task<ExamsPage> list(ExamsQuery query) override;
    QCoro::Task<void> create(Exam exam) override;
    QCoro::Task<void> update(Exam exam) override;
    QCoro::Task<void> remove(QString uuid, bool force) override;
    QCoro::Task<QList<GradeRow>> gradeSheet(QString examUuid) override;
    QCoro::Task<std::optional<QString>> saveGrades(QString examUuid, QList<GradeEntry> grades) override;

private:
    ExamsApi &m_api;
};

} // namespace dersova
