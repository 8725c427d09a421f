#pragma once
// A teacher's salary for a month as the server computes and keeps it, the rows and page of the
// salaries list, a calculation's answer, the list's filter, and what the edit dialog saves.
#include "core/lists/list_page.h"
#include "domain/entities/teacher.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace dersova {

// In this order: the status chip colours by position. A salary only moves forward.
enum class SalaryStatus { draft, approved, paid };

QList<SalaryStatus> allSalaryStatuses();
QString salaryStatusValue(SalaryStatus status);  // "draft", "approved", "paid"
QString salaryStatusLabel(SalaryStatus status);  // "Layihə", "Təsdiqlənib", "Ödənilib"
// The status whose wire text equals the text; draft for any other text.
SalaryStatus salaryStatusFromString(const QString &text);

struct Salary {
    std::optional<qint64> id;
    QString uuid;
    qint64 teacherId = 0;
    int periodYear = 0;
    int periodMonth = 0;  // 1..12
    double totalHours = 0.0;
    double hourlyAmount = 0.0;  // AZN: the computed base pay
    double bonus = 0.0;         // AZN
    double deduction = 0.0;     // AZN
    double totalAmount = 0.0;   // AZN, computed by the server
    std::optional<QDateTime> paidAt;
    std::optional<qint64> paidBy;
    std::optional<QString> note;
    SalaryStatus status = SalaryStatus::draft;

    bool operator==(const Salary &) const = default;
};

struct SalaryListItem {
    Salary salary;
    QString teacherName = QStringLiteral("—");
    SalaryType teacherSalaryType = SalaryType::hourly;
    double teacherHourlyRate = 0.0;  // AZN per hour

    bool operator==(const SalaryListItem &) const = default;
};

// A page of the salaries list: `sum` is the server's sum of the matching totals, `sumPaid` the
// part of it paid out.
using SalariesPage = ListPage<SalaryListItem>;

struct SalaryCalculation {
    int lessonsCount = 0;
    double totalHours = 0.0;

    bool operator==(const SalaryCalculation &) const = default;
};

struct CalculatedSalary {
    Salary salary;
    std::optional<SalaryCalculation> calculation;

    bool operator==(const CalculatedSalary &) const = default;
};

struct SalariesQuery {
    static constexpr int kPageSize = 50;

    std::optional<int> periodYear;
    std::optional<int> periodMonth;
    std::optional<SalaryStatus> status;
    int page = 1;
    int perPage = kPageSize;

    // The query with those fields replaced (a set clear flag empties its field; a missing value
    // keeps the old one); the page goes back to 1 and the size to 50.
    SalariesQuery copyWith(std::optional<int> periodYear = std::nullopt, std::optional<int> periodMonth = std::nullopt,
                           std::optional<SalaryStatus> status = std::nullopt, bool clearPeriodYear = false,
                           bool clearPeriodMonth = false, bool clearStatus = false) const;

    bool operator==(const SalariesQuery &) const = default;
};

// What the edit dialog saves: the bonus, the deduction and the note, and approval when asked.
struct SalaryUpdate {
    QString uuid;
    QString note;  // trimmed; may be empty
    std::optional<SalaryStatus> newStatus;
    double bonus = 0.0;
    double deduction = 0.0;

    bool operator==(const SalaryUpdate &) const = default;
};

} // namespace dersova
