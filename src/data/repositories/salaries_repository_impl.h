#pragma once
// The salaries repository over "/salaries". Nothing is kept locally. Transport errors become
// failures by the salaries row of the failure table (422 validation with the server's message and
// field errors, 403, 404, a connection error, other refusals below 500, 500 and above). An answer of
// the wrong shape is UnknownFailure "Serverdən gələn cavab düzgün formatda deyil (<key>)", and so is
// a salary uuid that is not a UUID (nothing is sent then).
#include "domain/repositories/salaries_repository.h"

namespace dersova {

class SalariesApi;

class SalariesRepositoryImpl : public SalariesRepository {
public:
    explicit SalariesRepositoryImpl(SalariesApi &api) : m_api(api) {}

    QCoro::Task<SalariesPage> list(SalariesQuery query) override;
    QCoro::Task<CalculatedSalary> calculate(qint64 teacherId, int year, int month) override;
    QCoro::Task<int> calculateAll(int year, int month) override;
    QCoro::Task<Salary> update(SalaryUpdate change) override;
    QCoro::Task<Salary> pay(QString uuid) override;
    QCoro::Task<void> remove(QString uuid) override;

private:
    SalariesApi &m_api;
};

} // namespace dersova
