#pragma once
// A payment taken at the cash desk, the rows and page of the payments list, its filter, and a
// student's yearly standing per group.
#include "core/lists/list_page.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace dersova {

// In this order: the method chip colours by position.
enum class PaymentMethod { cash, card, transfer };

QList<PaymentMethod> allPaymentMethods();
QString paymentMethodValue(PaymentMethod method);  // "cash", "card", "transfer"
QString paymentMethodLabel(PaymentMethod method);  // "Nağd", "Kart", "Köçürmə"
// The first method whose wire text equals the text exactly; cash for any other text.
PaymentMethod paymentMethodFromString(const QString &text);
// The label of a method word as the server may send it, shared by every screen that shows one:
// "cash" "Nağd", "card" "Kart", "transfer" and "bank_transfer" "Köçürmə", "mobile" "Mobil"; any
// other text as it stands.
QString paymentMethodWordLabel(const QString &word);
// The method a word names: the three wire texts and "bank_transfer" (a transfer); none for any
// other word ("mobile").
std::optional<PaymentMethod> paymentMethodOfWord(const QString &word);

struct Payment {
    std::optional<qint64> id;
    QString uuid;
    QString receiptNo;
    qint64 studentId = 0;
    std::optional<qint64> groupId;
    int periodYear = 0;
    int periodMonth = 0;  // 1..12
    double amount = 0.0;       // AZN
    double discount = 0.0;     // AZN
    double finalAmount = 0.0;  // AZN, computed by the server
    PaymentMethod method = PaymentMethod::cash;
    QString methodWord;  // "method" as the server sent it (empty when missing), for its label
    // None when the server sent no (readable) "paid_at": shown as "—", never an invented date.
    std::optional<QDateTime> paidAt;
    std::optional<qint64> receivedBy;
    std::optional<QString> note;
    bool isCancelled = false;
    std::optional<QString> cancelReason;

    bool operator==(const Payment &) const = default;
};

struct PaymentListItem {
    Payment payment;
    QString studentName = QStringLiteral("—");
    QString groupName;  // empty: a general payment

    bool operator==(const PaymentListItem &) const = default;
};

// A page of the payments list; `sum` (ListPage) is the server's sum of the matching payments.
using PaymentsPage = ListPage<PaymentListItem>;

struct PaymentsQuery {
    static constexpr int kPageSize = 50;

    std::optional<QString> search;
    std::optional<int> periodYear;
    std::optional<int> periodMonth;
    int page = 1;
    int perPage = kPageSize;

    // The query with those fields replaced (a set clear flag empties its field; a missing value
    // keeps the old one); the page goes back to 1 and the size to 50.
    PaymentsQuery copyWith(std::optional<QString> search = std::nullopt, std::optional<int> periodYear = std::nullopt,
                           std::optional<int> periodMonth = std::nullopt, bool clearSearch = false,
                           bool clearPeriodYear = false, bool clearPeriodMonth = false) const;

    bool operator==(const PaymentsQuery &) const = default;
};

struct StudentPaymentMonth {
    int month = 0;  // 1..12
    QString status = QStringLiteral("pending");  // "paid", "partial", "overdue", "pending" or another word
    bool hasInvoice = false;

    bool operator==(const StudentPaymentMonth &) const = default;
};

struct StudentGroupYearStatus {
    qint64 groupId = 0;
    QList<StudentPaymentMonth> months;
    double totalPaid = 0.0;
    double totalExpected = 0.0;

    bool operator==(const StudentGroupYearStatus &) const = default;
};

// What the payment form sends for a new payment.
struct NewPayment {
    QString uuid;  // the record uuid, the same for every save press of one form
    qint64 studentId = 0;
    std::optional<qint64> groupId;  // none: a general payment
    int periodYear = 0;
    int periodMonth = 0;
    double amount = 0.0;
    double discount = 0.0;
    PaymentMethod method = PaymentMethod::cash;
    QDateTime paidAt;  // local; sent without a zone
    std::optional<QString> note;  // trimmed; none when empty

    bool operator==(const NewPayment &) const = default;
};

} // namespace dersova
