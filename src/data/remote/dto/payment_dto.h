#pragma once
// The payment record as the server sends it, the payments list answer, a new payment's body, a
// student's yearly standing and the invoice run's answer.
//
// Payment: "id", "uuid", "receipt_no", "student_id", "group_id", "period_year", "period_month",
// "amount", "discount", "final_amount", "method", "paid_at" (local date-time), "received_by",
// "note", "is_cancelled", "cancel_reason"; a list row adds "student" {"first_name", "last_name"}
// and "group" {"name"} (either may be null). The ids are read leniently (numeric text too;
// anything unusable is none, or 0 for the student); another member of the wrong JSON type throws
// wire::malformed. An unknown "method" word reads as cash; a missing or unreadable "paid_at" is
// none, never an invented time.
#include "data/records/record_spec.h"
#include "domain/entities/payment.h"

#include <QJsonObject>
#include <QJsonValue>

namespace dersova {

namespace PaymentDto {
const RecordSpec<Payment> &record();
Payment fromJson(const QJsonObject &json);
// The payment, the student's name ("first_name last_name" trimmed; "—" without one) and the
// group's name (empty without one).
PaymentListItem listItemFromJson(const QJsonObject &json);
// A list answer: "data" (the rows; required) and "meta" ("total" and "sum_amount" 0 when missing,
// "current_page" and "last_page" 1 when missing).
PaymentsPage pageFromJson(const QJsonValue &body);
// "uuid", "student_id", "group_id" (only when chosen), "period_year", "period_month", "amount"
// and "discount" (numbers rounded to 2 decimals), "method", "paid_at" (local, without a zone:
// yyyy-MM-ddTHH:mm:ss.zzz; left out when not valid), "note" (trimmed; only when not empty).
QJsonObject createBody(const NewPayment &payment);
// The invoice run's answer: the top-level "count" (0 when missing).
int invoiceCount(const QJsonValue &body);
} // namespace PaymentDto

namespace StudentPaymentStatusDto {
// The status object under "data": {"year", "groups": [{"group" {"id", "uuid", "name"},
// "monthly_fee", "total_paid", "total_expected", "months": [{"month", "expected", "paid",
// "status" ("pending" when missing), "has_invoice" (false when missing)}]}]}. A missing "groups"
// is no group; a list or entry of another shape throws wire::malformed.
QList<StudentGroupYearStatus> listFromJson(const QJsonObject &data);
} // namespace StudentPaymentStatusDto

} // namespace dersova
