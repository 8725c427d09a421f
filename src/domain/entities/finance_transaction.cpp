/*
 * Converts ledger line types to wire text and label and back, holds the fixed category list, and
 * works out the date range of a month. Reading a type compares the text with the wire text of each
 * type a new line may have.
 */
#include "domain/entities/finance_transaction.h"

namespace dersova {

// Leaves unknown out, so it is not offered as a choice; reading reaches it only as the fallback.
QList<TransactionType> transactionTypes()
{
    return {TransactionType::income, TransactionType::expense};
}

QString transactionTypeValue(TransactionType type)
{
    switch (type) {
    case TransactionType::income: return QStringLiteral("income");
    case TransactionType::expense: return QStringLiteral("expense");
    case TransactionType::unknown: return QString();
    }
    return QString();
}

QString transactionTypeLabel(TransactionType type)
{
    switch (type) {
    case TransactionType::income: return QStringLiteral("Gəlir");
    case TransactionType::expense: return QStringLiteral("Xərc");
    case TransactionType::unknown: return QStringLiteral("Naməlum");
    }
    return QStringLiteral("Naməlum");
}

TransactionType transactionTypeFromString(const QString &text)
{
    for (TransactionType type : transactionTypes()) {
        if (transactionTypeValue(type) == text)
            return type;
    }
    return TransactionType::unknown;
}

const QStringList &transactionCategories()
{
    // Built on the first call and shared by all later ones, so the returned reference stays valid
    // while the program runs.
    static const QStringList categories{QStringLiteral("İcarə"),       QStringLiteral("Kommunal"),
                                        QStringLiteral("Reklam"),      QStringLiteral("Əmək haqqı"),
                                        QStringLiteral("Ləvazimat"),   QStringLiteral("Digər")};
    return categories;
}

TransactionsQuery TransactionsQuery::monthOf(QDate day)
{
    const QDate first(day.year(), day.month(), 1);
    // One less than the month's length, as the first day already counts: 1 February 2024 plus 28
    // days is 29 February. An invalid day gives two invalid dates.
    return TransactionsQuery{first, first.addDays(first.daysInMonth() - 1)};
}

} // namespace dersova
