#pragma once
// The month's ledger lines as record table columns: the line (a round badge with the type's
// arrow, the category or else the type's name, and under it the day, the description and
// "Avtomatik" joined with " • ") and the signed amount in the type's colour; the row action
// "Sil" on manual lines only (an automatic line has none).
//
// A line without a date says "—" where the day goes. A line of a type this program does not know
// is shown as "Naməlum" in the neutral colour, with no sign: never as an expense.
#include "domain/entities/finance_transaction.h"
#include "ui/lists/record_table_model.h"

namespace dersova {

class FinanceTableModel : public RecordTableModel<FinanceTransaction> {
    Q_OBJECT
public:
    enum Column { Line, Amount, Actions };

    // Id of the row action, as RecordTableView::actionTriggered reports it.
    static inline const QString kDelete = QStringLiteral("deleteButton");

    explicit FinanceTableModel(QObject *parent = nullptr);

    // The type's colour: income green, expense red, an unknown type the tertiary text colour.
    static QColor typeColor(TransactionType type);
    // The category, or the type's name when there is none.
    static QString titleOf(const FinanceTransaction &line);
    // "5.3.2025 • description • Avtomatik" ("—" for a line without a date).
    static QString subtitleOf(const FinanceTransaction &line);
    // "+1,234.50 AZN" (income), "-1,234.50 AZN" (expense), "1,234.50 AZN" (unknown).
    static QString amountOf(const FinanceTransaction &line);
};

} // namespace dersova
