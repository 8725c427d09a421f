#pragma once
// A line of the centre's cash book (ledger), the period a month of lines is asked for, the
// month's totals, and what the line form sends for a new manual line.
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace dersova {

// income and expense in this order (the form's segments); unknown is a word the server sent that
// names neither: shown as unknown, never signed as an expense, never sent.
enum class TransactionType { income, expense, unknown };

// The types a new line may have: income, expense.
QList<TransactionType> transactionTypes();
QString transactionTypeValue(TransactionType type);  // "income", "expense"; "" for unknown
QString transactionTypeLabel(TransactionType type);  // "Gəlir", "Xərc", "Naməlum"
// The type whose wire text equals the text; unknown for any other text.
TransactionType transactionTypeFromString(const QString &text);

// The categories a new line is filed under, in the form's order: "İcarə", "Kommunal", "Reklam",
// "Əmək haqqı", "Ləvazimat", "Digər".
const QStringList &transactionCategories();

struct FinanceTransaction {
    std::optional<qint64> id;
    QString uuid;
    std::optional<QDateTime> createdAt;
    TransactionType type = TransactionType::expense;
    std::optional<QString> category;
    double amount = 0.0;  // AZN
    std::optional<QString> description;
    // None when the server sent no readable "transaction_date": shown as "—", never an invented date.
    std::optional<QDateTime> transactionDate;
    // Written by the server itself (a payment or a paid salary): marked "Avtomatik", never deleted.
    bool isAutomatic = false;

    bool operator==(const FinanceTransaction &other) const
    {
        return id == other.id && uuid == other.uuid && type == other.type && category == other.category
            && amount == other.amount && description == other.description && transactionDate == other.transactionDate;
    }
};

// The period of the ledger's lines (whole days, both ends included).
struct TransactionsQuery {
    QDate from;
    QDate to;

    // The calendar month holding the day: its first and its last day.
    static TransactionsQuery monthOf(QDate day);

    bool operator==(const TransactionsQuery &) const = default;
};

// The totals of a period as the server computes them (AZN).
struct IncomeExpenseReport {
    double income = 0.0;
    double expense = 0.0;
    double profit = 0.0;

    bool operator==(const IncomeExpenseReport &) const = default;
};

// What the line form sends for a new manual line.
struct NewTransaction {
    QString uuid;  // the record uuid, the same for every save press of one form
    TransactionType type = TransactionType::expense;  // income or expense
    QString category;
    std::optional<QString> description;  // trimmed; none when empty
    QDate date;
    double amount = 0.0;  // AZN, above 0

    bool operator==(const NewTransaction &) const = default;
};

} // namespace dersova
