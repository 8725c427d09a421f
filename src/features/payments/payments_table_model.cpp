/*
 * Describes a payment row as a list of columns and a list of row actions, both built in the
 * constructor and handed to the base table model. Each column carries small functions that take a
 * payment item and return a text, second line, tone or chip, so no cell content is stored here.
 * One flag, the payment's cancellation, drives the reason line, the chip, the cancel action and
 * the muted row, which therefore change together.
 */
#include "features/payments/payments_table_model.h"

#include "core/format/formatters.h"
#include "ui/theme/app_theme.h"

namespace dersova {

namespace {

using Item = PaymentListItem;
using Col = RecordColumn<Item>;

const QString kDash = QStringLiteral("—");

// Right alignment and the two decimals used by the callers keep the digits of the money columns
// under one another.
Col numeric(const QString &header, std::function<QString(const Item &)> text, int width)
{
    Col c = makeColumn<Item>(header, std::move(text), ColumnWidth::fixed(width));
    c.alignment = Qt::AlignRight;
    return c;
}

QList<Col> columns()
{
    Col receipt = makeColumn<Item>(QStringLiteral("Qəbz №"), [](const Item &i) { return i.payment.receiptNo; }, ColumnWidth::fit());
    receipt.emphasised = true;
    Col student = makeColumn<Item>(QStringLiteral("Tələbə"), [](const Item &i) { return i.studentName; }, ColumnWidth::stretch(100));
    // A cancelled payment keeps its reason in view (the audit's words).
    student.secondLine = [](const Item &i) {
        // Both tests are needed: the optional may be empty even for a cancelled payment, and a
        // reason left on a payment that is not cancelled stays hidden.
        return i.payment.isCancelled && i.payment.cancelReason ? QStringLiteral("Səbəb: ") + *i.payment.cancelReason : QString();
    };
    Col group = makeColumn<Item>(QStringLiteral("Qrup"), [](const Item &i) { return i.groupName.isEmpty() ? kDash : i.groupName; },
                                 ColumnWidth::stretch(96));
    Col period = makeColumn<Item>(QStringLiteral("Period"), [](const Item &i) {
        return PaymentsTableModel::periodText(i.payment.periodYear, i.payment.periodMonth);
    }, ColumnWidth::fit());
    Col amount = numeric(QStringLiteral("Məbləğ"), [](const Item &i) { return formatFixed(i.payment.amount, 2); }, 72);
    Col discount = numeric(QStringLiteral("End."), [](const Item &i) {
        return i.payment.discount > 0 ? formatFixed(i.payment.discount, 2) : kDash;
    }, 64);
    // Same test as the cell's text, so the dash is never shown in the warning colour.
    discount.tone = [](const Item &i) {
        return i.payment.discount > 0 ? std::optional<QColor>(fixedColor(FixedColors::warning)) : std::nullopt;
    };
    Col final = numeric(QStringLiteral("Yekun"), [](const Item &i) { return formatFixed(i.payment.finalAmount, 2); }, 80);
    final.emphasised = true;
    // The text function is left empty because the chip below supplies what the cell shows.
    Col method = makeColumn<Item>(QStringLiteral("Üsul"), {}, ColumnWidth::fixed(110));
    method.chip = [](const Item &i) {
        if (i.payment.isCancelled)
            return std::optional<TableChip>(TableChip{QStringLiteral("Ləğv edilib"), AppTheme::current().error()});
        // The word as it came ("bank_transfer", "mobile"), else the method read from it.
        const QString word = i.payment.methodWord.isEmpty() ? paymentMethodValue(i.payment.method) : i.payment.methodWord;
        // A word that names no known method leaves this empty; the chip then keeps its label but
        // takes the neutral tertiary colour.
        const std::optional<PaymentMethod> named = paymentMethodOfWord(word);
        return std::optional<TableChip>(TableChip{paymentMethodWordLabel(word),
                                                  named ? PaymentsTableModel::methodColor(*named)
                                                        : AppTheme::current().tertiaryTextColor});
    };
    // No date from the server is shown as none, never as an invented one.
    Col date = makeColumn<Item>(QStringLiteral("Tarix"), [](const Item &i) {
        return i.payment.paidAt ? azDate(*i.payment.paidAt) : kDash;
    }, ColumnWidth::fixed(100));
    // The order has to match the Column enum in the header, whose values are plain positions: a
    // column moved in one place only would be addressed under another's name. Actions, last in the
    // enum, has no entry here.
    return {receipt, student, group, period, amount, discount, final, method, date};
}

QList<RowAction<Item>> actions()
{
    RowAction<Item> pdf = makeAction<Item>(PaymentsTableModel::kPdf, QStringLiteral("picture_as_pdf"), QStringLiteral("PDF qəbz"),
                                           ActionTone::brand);
    // Icon and text stay empty here since the look below gives them for each row.
    RowAction<Item> cancel = makeAction<Item>(PaymentsTableModel::kCancel, {}, {});
    cancel.look = [](const Item &i) {
        return i.payment.isCancelled
            ? RowActionLook{QStringLiteral("cancel"), QStringLiteral("Artıq ləğv edilib"), ActionTone::danger, false}
            : RowActionLook{QStringLiteral("cancel"), QStringLiteral("Ləğv et"), ActionTone::danger, true};
    };
    return {pdf, cancel};
}

} // namespace

PaymentsTableModel::PaymentsTableModel(QObject *parent) : RecordTableModel<PaymentListItem>(columns(), actions(), parent)
{
    setRowMuted([](const Item &i) { return i.payment.isCancelled; });
}

QColor PaymentsTableModel::methodColor(PaymentMethod method)
{
    switch (method) {
    case PaymentMethod::cash: return fixedColor(FixedColors::success);
    case PaymentMethod::card: return fixedColor(FixedColors::indigo);
    case PaymentMethod::transfer: return AppTheme::current().brandColor;
    }
    // Reached only by a value outside the three enumerators.
    return AppTheme::current().tertiaryTextColor;
}

QString PaymentsTableModel::periodText(int year, int month)
{
    // Should the month name be empty, trimming drops the joining space and leaves the year alone,
    // "2026" for instance.
    return (azMonthName(month) + QLatin1Char(' ') + QString::number(year)).trimmed();
}

} // namespace dersova
