#pragma once
// The salary record as the server sends it, the salaries list answer, a calculation's answer and an
// edit's body.
//
// Salary: "id", "uuid", "teacher_id", "period_year", "period_month", "total_hours",
// "hourly_amount", "bonus", "deduction", "total_amount", "paid_at", "paid_by", "note", "status"
// (missing or any other word: draft). Numbers are read leniently (numeric text too; anything
// unusable is 0, or none for the optional ids); a missing or unreadable "paid_at" is none. A list
// row adds "teacher" {"first_name", "last_name", "salary_type", "hourly_rate"} (may be null).
#include "data/records/record_spec.h"
#include "domain/entities/salary.h"

#include <QJsonObject>
#include <QJsonValue>

namespace dersova {

namespace SalaryDto {
const RecordSpec<Salary> &record();
Salary fromJson(const QJsonObject &json);
// The salary and its teacher: the name ("first_name last_name" trimmed; "—" without one), the
// salary type (hourly when missing or unknown) and the hourly rate (0 when missing).
SalaryListItem listItemFromJson(const QJsonObject &json);
// A list answer: "data" (the rows; required) and "meta" ("total" 0, "sum_total" and "sum_paid"
// 0.0 when missing; "current_page" and "last_page" 1 when missing).
SalariesPage pageFromJson(const QJsonValue &body);
// "lessons_count" and "total_hours"; the rest of the calculation is not kept.
SalaryCalculation calculationFromJson(const QJsonObject &json);
// A calculation's answer: the salary under "data" (required) and the top-level "calculation"
// (none when missing or null).
CalculatedSalary calculatedFromJson(const QJsonValue &body);
// The calculate-all answer: the top-level "count" (0 when missing).
int calculatedCount(const QJsonValue &body);
// "bonus", "deduction" (numbers rounded to 2 decimals), "note" (trimmed, may be empty), and
// "status" only when a new status is asked for.
QJsonObject updateBody(const SalaryUpdate &change);
} // namespace SalaryDto

} // namespace dersova
