/*
 * Converts payment methods to wire text and label, reads server words in a strict and a lenient
 * way, and derives changed list filters. paymentMethodFromString always yields a method, while
 * paymentMethodOfWord can answer none, so a caller can notice a word with no matching method.
 */
#include "domain/entities/payment.h"

namespace dersova {

QList<PaymentMethod> allPaymentMethods()
{
    return {PaymentMethod::cash, PaymentMethod::card, PaymentMethod::transfer};
}

QString paymentMethodValue(PaymentMethod method)
{
    switch (method) {
    case PaymentMethod::cash: return QStringLiteral("cash");
    case PaymentMethod::card: return QStringLiteral("card");
    case PaymentMethod::transfer: return QStringLiteral("transfer");
    }
    return QStringLiteral("cash");
}

QString paymentMethodLabel(PaymentMethod method)
{
    switch (method) {
    case PaymentMethod::cash: return QStringLiteral("Nağd");
    case PaymentMethod::card: return QStringLiteral("Kart");
    case PaymentMethod::transfer: return QStringLiteral("Köçürmə");
    }
    return QStringLiteral("Nağd");
}

PaymentMethod paymentMethodFromString(const QString &text)
{
    for (PaymentMethod method : allPaymentMethods()) {
        if (paymentMethodValue(method) == text)
            return method;
    }
    return PaymentMethod::cash;
}

// Works on the raw word, not the enum, because "mobile" has a label but no enumerator.
QString paymentMethodWordLabel(const QString &word)
{
    if (word == QLatin1String("cash"))
        return QStringLiteral("Nağd");
    if (word == QLatin1String("card"))
        return QStringLiteral("Kart");
    if (word == QLatin1String("transfer") || word == QLatin1String("bank_transfer"))
        return QStringLiteral("Köçürmə");
    if (word == QLatin1String("mobile"))
        return QStringLiteral("Mobil");
    return word;
}

std::optional<PaymentMethod> paymentMethodOfWord(const QString &word)
{
    // Handled before the loop because no method has this wire text; the loop alone would give
    // none.
    if (word == QLatin1String("bank_transfer"))
        return PaymentMethod::transfer;
    for (PaymentMethod method : allPaymentMethods()) {
        if (paymentMethodValue(method) == word)
            return method;
    }
    return std::nullopt;
}

// The parameters hide the members of the same name, hence this-> for the old values. Passing no
// value means keep, so emptying a field needs its clear flag, which wins even over a given value.
// From year 2024 on page 3, giving only month 5 yields 2024, month 5, page 1.
PaymentsQuery PaymentsQuery::copyWith(std::optional<QString> search, std::optional<int> periodYear,
                                      std::optional<int> periodMonth, bool clearSearch, bool clearPeriodYear,
                                      bool clearPeriodMonth) const
{
    PaymentsQuery next;
    next.search = clearSearch ? std::nullopt : (search ? search : this->search);
    next.periodYear = clearPeriodYear ? std::nullopt : (periodYear ? periodYear : this->periodYear);
    next.periodMonth = clearPeriodMonth ? std::nullopt : (periodMonth ? periodMonth : this->periodMonth);
    // A changed filter may match fewer rows, so the old page number might no longer exist.
    next.page = 1;
    next.perPage = kPageSize;
    return next;
}

} // namespace dersova
