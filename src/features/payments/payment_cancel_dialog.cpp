/*
 * Asks for the reason before a payment is cancelled: it fills in the texts and leaves the dialog
 * and the wait to confirmWithReason. Nothing is cancelled here; the caller acts on the answer.
 */
#include "features/payments/payment_cancel_dialog.h"

#include "core/format/formatters.h"
#include "ui/forms/confirm_dialog.h"

namespace dersova {

// The three values go into one arg() call, which fills all places in a single pass; chained calls
// would also replace a "%2" found inside a student's name.
QString cancelQuestionText(const PaymentListItem &item)
{
    return QStringLiteral("%1 • %2 • %3 AZN").arg(item.studentName, item.payment.receiptNo, formatFixed(item.payment.finalAmount, 2));
}

// Not a coroutine itself: the item is read in full before the task is returned, so the caller's
// reference need not last through the wait.
QCoro::Task<std::optional<QString>> askCancelReason(QWidget *parent, const PaymentListItem &item)
{
    ConfirmOptions options;
    options.title = QStringLiteral("Ödənişi ləğv et");
    options.text = cancelQuestionText(item);
    // The yes button's text itself means "cancel", so the way out is worded "back" to keep the two
    // apart.
    options.noText = QStringLiteral("Geri");
    options.yesText = QStringLiteral("Ləğv et");
    options.objectName = QStringLiteral("cancelPaymentDialog");
    ReasonInput reason;
    reason.label = QStringLiteral("Ləğv səbəbi *");
    reason.note = QStringLiteral("Bu səbəb audit log-da saxlanılır");
    return confirmWithReason(parent, std::move(options), std::move(reason));
}

} // namespace dersova
