/*
 * Maps cash book JSON through two declarative field tables: record() reads stored lines,
 * newLineRecord() writes the body of a new one. Each table is built on its first use and then
 * shared by later calls. A page answer is split into rows and last page by wire::page before the
 * rows go through the line table. A new line is tidied on a copy before it is written, and the
 * period totals bypass the tables.
 */
#include "data/remote/dto/transaction_dto.h"

#include "core/format/formatters.h"
#include "core/utils/json_helpers.h"
#include "core/utils/wire.h"

namespace dersova {

namespace {

// A member that is there and says something: not missing, not null.
bool present(const QJsonObject &o, const char *key)
{
    // QJsonObject::value gives Undefined for a missing key, which isNull() does not cover, so both
    // are tested. Zero, false and empty text count as present.
    const QJsonValue v = o.value(QLatin1String(key));
    return !v.isUndefined() && !v.isNull();
}

const RecordSpec<NewTransaction> &newLineRecord()
{
    // Built by the lambda when control first gets here; C++ makes that initialisation thread-safe,
    // and the returned reference stays valid for later callers.
    static const RecordSpec<NewTransaction> decl = [] {
        RecordSpec<NewTransaction> s{QString()};
        FieldSpec<NewTransaction> amount;
        amount.key = QStringLiteral("amount");
        amount.readable = false;
        // A custom field, so that the amount passes through wireMoney on its way out. It has no
        // read function, hence readable is off.
        amount.write = [](const NewTransaction &l) -> std::optional<QJsonValue> { return QJsonValue(wireMoney(l.amount)); };
        s.field(&NewTransaction::uuid, "uuid", nullptr).omitWhenEmpty()
            .enumField(&NewTransaction::type, "type", nullptr, transactionTypeValue, transactionTypeFromString)
            .field(&NewTransaction::category, "category", nullptr)
            .custom(std::move(amount))
            .field(&NewTransaction::description, "description", nullptr).nullWhenAbsent()
            .field(&NewTransaction::date, "transaction_date", nullptr);
        return s;
    }();
    return decl;
}

} // namespace

namespace TransactionDto {

const RecordSpec<FinanceTransaction> &record()
{
    static const RecordSpec<FinanceTransaction> decl = [] {
        RecordSpec<FinanceTransaction> s{QString()};
        FieldSpec<FinanceTransaction> automatic;
        automatic.key = QStringLiteral("payment_id");
        automatic.writable = false;
        // The field is keyed by one name but looks at two: a null "payment_id" with "salary_id" 7
        // gives true. The flag is assigned either way, so neither key present gives false.
        automatic.read = [](FinanceTransaction &t, const QJsonObject &o) {
            t.isAutomatic = present(o, "payment_id") || present(o, "salary_id");
        };
        s.field(&FinanceTransaction::id, "id", nullptr, lenient).readOnly()
            .field(&FinanceTransaction::uuid, "uuid", nullptr)
            .field(&FinanceTransaction::createdAt, "created_at", nullptr).readOnly()
            .enumField(&FinanceTransaction::type, "type", nullptr, transactionTypeValue, transactionTypeFromString,
                       lenient)
            .field(&FinanceTransaction::category, "category", nullptr)
            .field(&FinanceTransaction::amount, "amount", nullptr, lenient)
            .field(&FinanceTransaction::description, "description", nullptr)
            .field(&FinanceTransaction::transactionDate, "transaction_date", nullptr)
            .custom(std::move(automatic));
        return s;
    }();
    return decl;
}

FinanceTransaction fromJson(const QJsonObject &json)
{
    return record().fromJson(json);
}

LinesPage pageFromJson(const QJsonValue &body)
{
    const ListPage<QJsonObject> rows = wire::page(body);
    LinesPage page;
    page.lines = record().fromJson(rows.items);
    page.lastPage = rows.lastPage;
    return page;
}

IncomeExpenseReport reportFromJson(const QJsonObject &data)
{
    IncomeExpenseReport report;
    report.income = toDouble(data.value(QStringLiteral("income")));
    // Each total is read on its own; profit is taken as sent, not worked out from the other two.
    report.expense = toDouble(data.value(QStringLiteral("expense")));
    report.profit = toDouble(data.value(QStringLiteral("profit")));
    return report;
}

QJsonObject createBody(const NewTransaction &line)
{
    // The caller's line is const, so the trimming works on a copy. A description of three spaces
    // trims to empty and is reset, and then goes out exactly like one that was never given.
    NewTransaction tidy = line;
    if (tidy.description) {
        tidy.description = tidy.description->trimmed();
        if (tidy.description->isEmpty())
            tidy.description.reset();
    }
    return newLineRecord().toJson(tidy, Absent::omit);
}

} // namespace TransactionDto

} // namespace dersova
