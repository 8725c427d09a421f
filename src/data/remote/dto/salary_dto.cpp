/*
 * Turns salary answers into entities and an edit into its request body. One field table, built in
 * record(), reads the salary object; list rows and calculation answers both pass through it by way
 * of fromJson, then add what lies beside the salary, such as the nested teacher or the
 * calculation. An edit does not use the table: updateBody names its members by hand, so a field
 * added to the table is not sent until it is added there too.
 */
#include "data/remote/dto/salary_dto.h"

#include "core/format/formatters.h"
#include "core/utils/json_helpers.h"
#include "core/utils/wire.h"
#include "data/remote/dto/nested_names.h"

namespace dersova {

namespace SalaryDto {

const RecordSpec<Salary> &record()
{
    static const RecordSpec<Salary> decl = [] {
        // Every column argument below is null, so this record has a JSON form only.
        RecordSpec<Salary> s{QString()};
        s.field(&Salary::id, "id", nullptr, lenient).readOnly()
            .field(&Salary::uuid, "uuid", nullptr)
            .field(&Salary::teacherId, "teacher_id", nullptr, lenient)
            .field(&Salary::periodYear, "period_year", nullptr, lenient)
            .field(&Salary::periodMonth, "period_month", nullptr, lenient)
            .field(&Salary::totalHours, "total_hours", nullptr, lenient)
            .field(&Salary::hourlyAmount, "hourly_amount", nullptr, lenient)
            .field(&Salary::bonus, "bonus", nullptr, lenient)
            .field(&Salary::deduction, "deduction", nullptr, lenient)
            .field(&Salary::totalAmount, "total_amount", nullptr, lenient)
            .field(&Salary::paidAt, "paid_at", nullptr)
            .field(&Salary::paidBy, "paid_by", nullptr, lenient)
            .field(&Salary::note, "note", nullptr)
            .enumField(&Salary::status, "status", nullptr, salaryStatusValue, salaryStatusFromString, lenient);
        return s;
    }();
    return decl;
}

Salary fromJson(const QJsonObject &json)
{
    return record().fromJson(json);
}

SalaryListItem listItemFromJson(const QJsonObject &json)
{
    SalaryListItem item;
    item.salary = fromJson(json);
    item.teacherName = nested::personName(json, QStringLiteral("teacher")).value_or(QStringLiteral("—"));
    // Without a teacher object the type and the rate keep the defaults of SalaryListItem.
    if (const std::optional<QJsonObject> teacher = nested::object(json, QStringLiteral("teacher"))) {
        item.teacherSalaryType = salaryTypeFromString(optString(*teacher, QStringLiteral("salary_type")).value_or(QString()));
        item.teacherHourlyRate = toDouble(teacher->value(QStringLiteral("hourly_rate")));
    }
    return item;
}

SalariesPage pageFromJson(const QJsonValue &body)
{
    SalariesPage page = wire::mapPage<SalaryListItem>(wire::page(body), listItemFromJson);
    // The sums come from the answer's meta and are not added up from the rows, so they need not
    // match the rows of this one page.
    page.sum = wire::metaNumber(body, QStringLiteral("sum_total")).value_or(0.0);
    page.sumPaid = wire::metaNumber(body, QStringLiteral("sum_paid")).value_or(0.0);
    return page;
}

SalaryCalculation calculationFromJson(const QJsonObject &json)
{
    SalaryCalculation calculation;
    calculation.lessonsCount = toInt(json.value(QStringLiteral("lessons_count")));
    calculation.totalHours = toDouble(json.value(QStringLiteral("total_hours")));
    return calculation;
}

CalculatedSalary calculatedFromJson(const QJsonValue &body)
{
    CalculatedSalary out;
    out.salary = fromJson(*wire::dataObject(body));
    // "calculation" lies beside "data", not inside it, so it is looked up in the body itself.
    if (const std::optional<QJsonObject> calculation = nested::object(body.toObject(), QStringLiteral("calculation")))
        out.calculation = calculationFromJson(*calculation);
    return out;
}

int calculatedCount(const QJsonValue &body)
{
    // toObject() on a list or a plain value gives an empty object, which would pass for a count of
    // 0; the check turns such an answer into an error.
    if (!body.isObject())
        throw wire::malformed(QStringLiteral("count"));
    return wire::truncatedInteger(body.toObject(), QStringLiteral("count")).value_or(0);
}

QJsonObject updateBody(const SalaryUpdate &change)
{
    // These three go with every edit, so the caller must fill in the unchanged ones as well.
    QJsonObject body{{QStringLiteral("bonus"), wireMoney(change.bonus)},
                     {QStringLiteral("deduction"), wireMoney(change.deduction)},
                     {QStringLiteral("note"), change.note.trimmed()}};
    if (change.newStatus)
        body.insert(QStringLiteral("status"), salaryStatusValue(*change.newStatus));
    return body;
}

} // namespace SalaryDto

} // namespace dersova
