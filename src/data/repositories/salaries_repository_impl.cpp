/*
 * Runs salary listing, calculation, editing, payment and removal as single API calls awaited under
 * the Salaries error mapping. Answers are decoded after guarded() returns: pages, calculations and
 * counts from a raw JSON value, one stored salary from an object.
 */
#include "data/repositories/salaries_repository_impl.h"

#include "data/remote/dto/salary_dto.h"
#include "data/remote/endpoints/salaries_api.h"
#include "data/remote/failure_mapping.h"

namespace dersova {

QCoro::Task<SalariesPage> SalariesRepositoryImpl::list(SalariesQuery query)
{
    QCoro::Task<QJsonValue> call = m_api.list(std::move(query));
    const QJsonValue body = co_await guarded(ErrorMapping::Salaries, std::move(call));
    co_return SalaryDto::pageFromJson(body);
}

QCoro::Task<CalculatedSalary> SalariesRepositoryImpl::calculate(qint64 teacherId, int year, int month)
{
    // Year comes before month here and in calculateAll, the reverse of the payments repository's
    // generateInvoices; both are ints, so a mix-up compiles.
    QCoro::Task<QJsonValue> call = m_api.calculate(teacherId, year, month);
    const QJsonValue body = co_await guarded(ErrorMapping::Salaries, std::move(call));
    co_return SalaryDto::calculatedFromJson(body);
}

QCoro::Task<int> SalariesRepositoryImpl::calculateAll(int year, int month)
{
    QCoro::Task<QJsonValue> call = m_api.calculateAll(year, month);
    const QJsonValue body = co_await guarded(ErrorMapping::Salaries, std::move(call));
    // Only a number comes back, so a caller that shows salaries has to list them again.
    co_return SalaryDto::calculatedCount(body);
}

QCoro::Task<Salary> SalariesRepositoryImpl::update(SalaryUpdate change)
{
    // change.uuid must not be moved here, since updateBody reads change in the same argument list.
    QCoro::Task<QJsonObject> call = m_api.update(change.uuid, SalaryDto::updateBody(change));
    const QJsonObject data = co_await guarded(ErrorMapping::Salaries, std::move(call));
    co_return SalaryDto::fromJson(data);
}

QCoro::Task<Salary> SalariesRepositoryImpl::pay(QString uuid)
{
    QCoro::Task<QJsonObject> call = m_api.pay(std::move(uuid));
    const QJsonObject data = co_await guarded(ErrorMapping::Salaries, std::move(call));
    co_return SalaryDto::fromJson(data);
}

QCoro::Task<void> SalariesRepositoryImpl::remove(QString uuid)
{
    QCoro::Task<void> call = m_api.remove(std::move(uuid));
    co_await guarded(ErrorMapping::Salaries, std::move(call));
}

} // namespace dersova
