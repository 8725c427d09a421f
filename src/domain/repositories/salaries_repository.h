#pragma once
// What the salaries screen needs from the server. Nothing is kept locally: every call goes out.
#include "domain/entities/salary.h"

#include <QCoro/QCoroTask>

namespace dersova {

class SalariesRepository {
public:
    virtual ~SalariesRepository() = default;
    // Every operation raises a Failure when it cannot be done.
    virtual QCoro::Task<SalariesPage> list(SalariesQuery query) = 0;
    // Computes (or computes again, while a draft) one teacher's salary for the month.
    virtual QCoro::Task<CalculatedSalary> calculate(qint64 teacherId, int year, int month) = 0;
    // Computes every active teacher's salary for the month; answers how many were computed.
    virtual QCoro::Task<int> calculateAll(int year, int month) = 0;
    virtual QCoro::Task<Salary> update(SalaryUpdate change) = 0;
    // Pays the salary (the server writes the ledger's expense line); answers the paid record.
    virtual QCoro::Task<Salary> pay(QString uuid) = 0;
    // A draft only.
    virtual QCoro::Task<void> remove(QString uuid) = 0;
};

} // namespace dersova
