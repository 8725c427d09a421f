#pragma once
// The question before a payment is cancelled: which payment, and the reason, which the server
// keeps in the audit log. "Ləğv et" is inert until the reason holds a non-blank character.
// Object names: "cancelPaymentDialog", "confirmReason", "confirmNo", "confirmYes".
#include "domain/entities/payment.h"

#include <QCoro/QCoroTask>
#include <optional>

class QWidget;

namespace dersova {

// "{student} • {receipt} • {final amount} AZN"
QString cancelQuestionText(const PaymentListItem &item);

// The trimmed reason, or none when the user went back.
QCoro::Task<std::optional<QString>> askCancelReason(QWidget *parent, const PaymentListItem &item);

} // namespace dersova
