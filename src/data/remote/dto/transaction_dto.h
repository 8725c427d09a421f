#pragma once
// A line of the cash book as the server sends it, the totals of a period, and a new line's body.
//
// Line: "id" (read leniently), "uuid", "created_at", "type" ("income" or "expense"; missing reads
// as expense, any other word as unknown), "category", "amount" (a number or numeric text),
// "description", "transaction_date" (missing or unreadable: none, never an invented date),
// "payment_id" / "salary_id" (either present and not null: a line the server wrote itself).
#include "data/records/record_spec.h"
#include "domain/entities/finance_transaction.h"

#include <QJsonObject>
#include <QJsonValue>

namespace dersova {

namespace TransactionDto {
const RecordSpec<FinanceTransaction> &record();
FinanceTransaction fromJson(const QJsonObject &json);
// One page of the list answer: its "data" rows (required) and meta.last_page (1 when missing).
struct LinesPage {
    QList<FinanceTransaction> lines;
    int lastPage = 1;
};
LinesPage pageFromJson(const QJsonValue &body);
// The report's "data" object: "income", "expense", "profit" (numbers or numeric text; 0 when
// missing or unreadable). Its "from", "to" and "breakdown" are not kept.
IncomeExpenseReport reportFromJson(const QJsonObject &data);
// "uuid" (left out when empty), "type", "category", "amount" (a number rounded to 2 decimals),
// "description" (trimmed; null when none or empty), "transaction_date" (yyyy-MM-dd).
QJsonObject createBody(const NewTransaction &line);
} // namespace TransactionDto

} // namespace dersova
