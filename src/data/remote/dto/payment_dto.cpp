/*
 * Reads payments, pages of them and a student's yearly status, and writes the body of a new
 * payment. Payment and NewPayment have separate declarations: the first follows what the server
 * returns, the second rounds the amounts and formats the time for sending. The yearly status is
 * read in two levels, each group's declaration calling that of the months. The declarations are
 * built on first use and shared afterwards; the functions keep no other state.
 */
#include "data/remote/dto/payment_dto.h"

#include "core/utils/wire.h"
#include "data/remote/dto/nested_names.h"

#include <QJsonArray>
#include <cmath>

namespace dersova {

namespace {

// T has to be named at the call, since it cannot be deduced from a lambda passed as a
// std::function.
template<typename T>
FieldSpec<T> readOnlyField(const char *key, std::function<void(T &, const QJsonObject &)> read)
{
    FieldSpec<T> f;
    f.key = QString::fromUtf8(key);
    f.writable = false;
    f.read = std::move(read);
    return f;
}

template<typename T>
FieldSpec<T> writeOnlyField(const char *key, std::function<std::optional<QJsonValue>(const T &)> write)
{
    // The counterpart for values that are computed on the way out. With readable off no read
    // function is needed, and a write function that returns nullopt has no value to send.
    FieldSpec<T> f;
    f.key = QString::fromUtf8(key);
    f.readable = false;
    f.write = std::move(write);
    return f;
}

// An amount as the server keeps it: whole qəpik.
double toCents(double amount)
{
    // Rounds to the nearest hundredth, halves away from zero: 49.999 becomes 4999.9, then 5000,
    // then 50.
    const double cents = std::round(amount * 100.0);
    // Multiplying a huge amount by 100 can overflow to infinity; the amount is then returned as it
    // came, and so is one that was not finite to begin with.
    return std::isfinite(cents) ? cents / 100.0 : amount;
}

// The objects of a list member; none when it is missing or null. A member that is not a list of
// objects is malformed.
QList<QJsonObject> objectsAt(const QJsonObject &o, const QString &key)
{
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull())
        return {};
    if (!v.isArray())
        throw wire::malformed(key);
    QList<QJsonObject> out;
    for (const QJsonValue &item : v.toArray()) {
        // One wrong item fails the whole list. toObject() would otherwise turn it into an empty
        // object that passes for a real entry.
        if (!item.isObject())
            throw wire::malformed(key);
        out.append(item.toObject());
    }
    return out;
}

const RecordSpec<NewPayment> &newPaymentRecord()
{
    static const RecordSpec<NewPayment> decl = [] {
        // The braces matter: with parentheses, s(QString()) would be parsed as the declaration of
        // a function.
        RecordSpec<NewPayment> s{QString()};
        s.field(&NewPayment::uuid, "uuid", nullptr).omitWhenEmpty()
            .field(&NewPayment::studentId, "student_id", nullptr)
            .field(&NewPayment::groupId, "group_id", nullptr)
            .field(&NewPayment::periodYear, "period_year", nullptr)
            .field(&NewPayment::periodMonth, "period_month", nullptr)
            .custom(writeOnlyField<NewPayment>("amount", [](const NewPayment &p) -> std::optional<QJsonValue> {
                // The rounding happens only in the body; the NewPayment keeps the amount as
                // entered.
                return QJsonValue(toCents(p.amount));
            }))
            .custom(writeOnlyField<NewPayment>("discount", [](const NewPayment &p) -> std::optional<QJsonValue> {
                return QJsonValue(toCents(p.discount));
            }))
            .enumField(&NewPayment::method, "method", nullptr, paymentMethodValue, paymentMethodFromString)
            .custom(writeOnlyField<NewPayment>("paid_at", [](const NewPayment &p) -> std::optional<QJsonValue> {
                // An invalid time would format as an empty text, so it counts as no value and
                // createBody leaves the key out.
                if (!p.paidAt.isValid())
                    return std::nullopt;
                // The time is converted to this machine's zone and written without an offset:
                // 08:00 UTC on a machine four hours ahead goes out as 12:00:00.000.
                return QJsonValue(p.paidAt.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
            }))
            .field(&NewPayment::note, "note", nullptr).omitWhenEmpty();
        return s;
    }();
    return decl;
}

const RecordSpec<StudentPaymentMonth> &monthRecord()
{
    static const RecordSpec<StudentPaymentMonth> decl = [] {
        RecordSpec<StudentPaymentMonth> s{QString()};
        s.field(&StudentPaymentMonth::month, "month", nullptr)
            .field(&StudentPaymentMonth::status, "status", nullptr)
            .field(&StudentPaymentMonth::hasInvoice, "has_invoice", nullptr);
        return s;
    }();
    return decl;
}

const RecordSpec<StudentGroupYearStatus> &groupYearRecord()
{
    static const RecordSpec<StudentGroupYearStatus> decl = [] {
        RecordSpec<StudentGroupYearStatus> s{QString()};
        s.custom(readOnlyField<StudentGroupYearStatus>("group", [](StudentGroupYearStatus &g, const QJsonObject &o) {
             // Without a "group" object groupId keeps its initial value; with one whose id is
             // unusable it becomes 0. Neither case throws.
             if (const std::optional<QJsonObject> group = nested::object(o, QStringLiteral("group")))
                 g.groupId = toInt64Nullable(group->value(QStringLiteral("id"))).value_or(0);
         }))
            .field(&StudentGroupYearStatus::totalPaid, "total_paid", nullptr)
            .field(&StudentGroupYearStatus::totalExpected, "total_expected", nullptr)
            .custom(readOnlyField<StudentGroupYearStatus>("months", [](StudentGroupYearStatus &g, const QJsonObject &o) {
                // A missing or null "months" gives an empty list, so code that uses the months
                // must not count on twelve entries.
                g.months = monthRecord().fromJson(objectsAt(o, QStringLiteral("months")));
            }));
        return s;
    }();
    return decl;
}

} // namespace

namespace PaymentDto {

const RecordSpec<Payment> &record()
{
    static const RecordSpec<Payment> decl = [] {
        RecordSpec<Payment> s{QString()};
        // "method" is bound twice: once to the enum and once to methodWord, which reads the same
        // key. methodWord has to stay read-only, or two fields would write one key. The final
        // amount is read-only too, so it is taken from the server and not worked out here.
        s.field(&Payment::id, "id", nullptr, lenient).readOnly()
            .field(&Payment::uuid, "uuid", nullptr)
            .field(&Payment::receiptNo, "receipt_no", nullptr).readOnly()
            .field(&Payment::studentId, "student_id", nullptr, lenient)
            .field(&Payment::groupId, "group_id", nullptr, lenient)
            .field(&Payment::periodYear, "period_year", nullptr, lenient)
            .field(&Payment::periodMonth, "period_month", nullptr, lenient)
            .field(&Payment::amount, "amount", nullptr)
            .field(&Payment::discount, "discount", nullptr)
            .field(&Payment::finalAmount, "final_amount", nullptr).readOnly()
            .enumField(&Payment::method, "method", nullptr, paymentMethodValue, paymentMethodFromString)
            .field(&Payment::methodWord, "method", nullptr).readOnly()
            .field(&Payment::paidAt, "paid_at", nullptr)
            .field(&Payment::receivedBy, "received_by", nullptr, lenient).readOnly()
            .field(&Payment::note, "note", nullptr)
            .field(&Payment::isCancelled, "is_cancelled", nullptr).readOnly()
            .field(&Payment::cancelReason, "cancel_reason", nullptr).readOnly();
        return s;
    }();
    return decl;
}

Payment fromJson(const QJsonObject &json)
{
    return record().fromJson(json);
}

PaymentListItem listItemFromJson(const QJsonObject &json)
{
    PaymentListItem item;
    item.payment = fromJson(json);
    // A student without a usable name shows as a dash, a group without one as an empty text. A
    // nested member that is not an object still throws, which fails the row.
    item.studentName = nested::personName(json, QStringLiteral("student")).value_or(QStringLiteral("—"));
    item.groupName = nested::name(json, QStringLiteral("group")).value_or(QString());
    return item;
}

PaymentsPage pageFromJson(const QJsonValue &body)
{
    PaymentsPage page = wire::mapPage<PaymentListItem>(wire::page(body), listItemFromJson);
    // The sum is the figure in the answer's meta data, not the total of the rows on this page, so
    // it must not be recomputed from them. It is 0 when absent.
    page.sum = wire::metaNumber(body, QStringLiteral("sum_amount")).value_or(0.0);
    return page;
}

QJsonObject createBody(const NewPayment &payment)
{
    // Trimming works on a copy. A note of blanks becomes an empty text, which omitWhenEmpty then
    // keeps out of the body.
    NewPayment tidy = payment;
    if (tidy.note)
        tidy.note = tidy.note->trimmed();
    return newPaymentRecord().toJson(tidy, Absent::omit);
}

int invoiceCount(const QJsonValue &body)
{
    // A body that is not an object is an error, while an object without a count is an answer of 0.
    if (!body.isObject())
        throw wire::malformed(QStringLiteral("count"));
    return wire::truncatedInteger(body.toObject(), QStringLiteral("count")).value_or(0);
}

} // namespace PaymentDto

namespace StudentPaymentStatusDto {

QList<StudentGroupYearStatus> listFromJson(const QJsonObject &data)
{
    // A missing or null "groups" gives an empty list, the same result as a student who has no
    // groups.
    return groupYearRecord().fromJson(objectsAt(data, QStringLiteral("groups")));
}

} // namespace StudentPaymentStatusDto

} // namespace dersova
