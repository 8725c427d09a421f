/*
 * Converts salary statuses to wire text and label, reads wire text back by searching the status
 * list, and derives changed list filters. Draft is the fallback both for unmatched text and for
 * values outside the enumerators.
 */
#include "domain/entities/salary.h"

namespace dersova {

QList<SalaryStatus> allSalaryStatuses()
{
    return {SalaryStatus::draft, SalaryStatus::approved, SalaryStatus::paid};
}

QString salaryStatusValue(SalaryStatus status)
{
    switch (status) {
    case SalaryStatus::draft: return QStringLiteral("draft");
    case SalaryStatus::approved: return QStringLiteral("approved");
    case SalaryStatus::paid: return QStringLiteral("paid");
    }
    return QStringLiteral("draft");
}

QString salaryStatusLabel(SalaryStatus status)
{
    switch (status) {
    case SalaryStatus::draft: return QStringLiteral("Layihə");
    case SalaryStatus::approved: return QStringLiteral("Təsdiqlənib");
    case SalaryStatus::paid: return QStringLiteral("Ödənilib");
    }
    return QStringLiteral("Layihə");
}

SalaryStatus salaryStatusFromString(const QString &text)
{
    // Case matters: "paid" matches on the third pass, "Paid" ends as draft.
    for (SalaryStatus status : allSalaryStatuses()) {
        if (salaryStatusValue(status) == text)
            return status;
    }
    return SalaryStatus::draft;
}

// For each field the clear flag is tested first, then the given value, then the old one. With
// status paid set, giving month 3 and clearStatus yields month 3 and no status, with the year
// unchanged.
SalariesQuery SalariesQuery::copyWith(std::optional<int> periodYear, std::optional<int> periodMonth,
                                      std::optional<SalaryStatus> status, bool clearPeriodYear,
                                      bool clearPeriodMonth, bool clearStatus) const
{
    SalariesQuery next;
    next.periodYear = clearPeriodYear ? std::nullopt : (periodYear ? periodYear : this->periodYear);
    next.periodMonth = clearPeriodMonth ? std::nullopt : (periodMonth ? periodMonth : this->periodMonth);
    next.status = clearStatus ? std::nullopt : (status ? status : this->status);
    // Page and size are reset on every call, even when no filter changes, so this cannot be used
    // to turn pages.
    next.page = 1;
    next.perPage = kPageSize;
    return next;
}

} // namespace dersova
