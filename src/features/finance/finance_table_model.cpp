/*
 * Describes how a ledger line looks in the table: a text column with a badge, an amount column and
 * a delete action. The constructor hands these descriptions to the base model, and they point back
 * to the static functions here, which work out text and colour from the line alone. The line's
 * type decides arrow, colour and sign, so a new type has to be handled in each of those places.
 */
#include "features/finance/finance_table_model.h"

#include "core/format/formatters.h"
#include "ui/icons/icons.h"
#include "ui/theme/app_theme.h"

namespace dersova {

namespace {

using Item = FinanceTransaction;
using Col = RecordColumn<Item>;

constexpr int kBadgeSize = 36;

QString arrowOf(TransactionType type)
{
    switch (type) {
    case TransactionType::income: return QStringLiteral("arrow_upward");
    case TransactionType::expense: return QStringLiteral("arrow_downward");
    case TransactionType::unknown: break;
    }
    return QStringLiteral("help_outline");
}

QList<Col> columns()
{
    Col line = makeColumn<Item>(QStringLiteral("Sətir"), &FinanceTableModel::titleOf, ColumnWidth::stretch(240));
    line.emphasised = true;
    line.secondLine = &FinanceTableModel::subtitleOf;
    line.decoration = [](const Item &i) {
        return Icons::badge(arrowOf(i.type), FinanceTableModel::typeColor(i.type), kBadgeSize);
    };
    Col amount = makeColumn<Item>(QStringLiteral("Məbləğ"), &FinanceTableModel::amountOf, ColumnWidth::fit());
    amount.alignment = Qt::AlignRight;
    amount.emphasised = true;
    // The tone is set for an unknown type too, which gets the muted colour of typeColor.
    amount.tone = [](const Item &i) { return std::optional<QColor>(FinanceTableModel::typeColor(i.type)); };
    return {line, amount};
}

QList<RowAction<Item>> actions()
{
    // The fixed texts stay empty because the look below supplies icon and label line by line.
    RowAction<Item> remove = makeAction<Item>(FinanceTableModel::kDelete, {}, {});
    // The server's own lines (a payment, a paid salary) are never deleted here: no button at all.
    remove.look = [](const Item &i) {
        return i.isAutomatic ? RowActionLook{QString(), QString(), ActionTone::normal, false}
                             : RowActionLook{QStringLiteral("delete"), QStringLiteral("Sil"), ActionTone::danger, true};
    };
    return {remove};
}

} // namespace

// Both lists are built before the base exists, so they come from free functions that need no model
// object.
FinanceTableModel::FinanceTableModel(QObject *parent) : RecordTableModel<FinanceTransaction>(columns(), actions(), parent) {}

QColor FinanceTableModel::typeColor(TransactionType type)
{
    switch (type) {
    case TransactionType::income: return fixedColor(FixedColors::success);
    case TransactionType::expense: return fixedColor(FixedColors::danger);
    case TransactionType::unknown: break;
    }
    return AppTheme::current().tertiaryTextColor;
}

// Trimming serves the test only: a category of spaces gives way to the type's label, while any
// other is shown exactly as stored.
QString FinanceTableModel::titleOf(const FinanceTransaction &line)
{
    if (line.category && !line.category->trimmed().isEmpty())
        return *line.category;
    return transactionTypeLabel(line.type);
}

QString FinanceTableModel::subtitleOf(const FinanceTransaction &line)
{
    // No readable day from the server is said as none, never as an invented one.
    QStringList parts{line.transactionDate ? azPlainDate(*line.transactionDate) : QStringLiteral("—")};
    if (line.description && !line.description->trimmed().isEmpty())
        parts << *line.description;
    if (line.isAutomatic)
        parts << QStringLiteral("Avtomatik");
    // Only the parts present are joined, so a missing description leaves no stray bullet.
    return parts.join(QStringLiteral(" • "));
}

// An expense of 50 has the effect -50 and shows a minus; an expense stored as -50 has the effect
// 50 and shows a plus. An unknown type has no known direction, so no sign is put before it.
QString FinanceTableModel::amountOf(const FinanceTransaction &line)
{
    if (line.type == TransactionType::unknown)
        return formatMoneyAzn(line.amount);
    // The line's effect on the till: a stored negative amount (never written by this program)
    // turns the sign rather than doubling it.
    const double effect = line.type == TransactionType::income ? line.amount : -line.amount;
    // Zero needs the type to settle its sign: an expense of 0 gets a minus, an income of 0 a plus.
    const bool out = effect < 0 || (effect == 0 && line.type == TransactionType::expense);
    // The absolute value keeps the formatter from adding a second minus.
    return (out ? QStringLiteral("-") : QStringLiteral("+")) + formatMoneyAzn(qAbs(effect));
}

} // namespace dersova
