/*
 * Checks form fields and answers with an Azerbaijani message for the first rule a value breaks, or
 * none when it passes. Where a field has several rules, emptiness is tested before form and range,
 * so the message names the most basic problem. The patterns are built once, on first use, and
 * combine() runs a list of checks over one value.
 */
#include "core/validators/app_validators.h"

#include "core/utils/json_helpers.h"

#include <QRegularExpression>

namespace dersova {

namespace {

// Anchored at the very start and end of the text, so a trailing line break never passes.
const QRegularExpression &emailPattern()
{
    static const QRegularExpression re(
        QRegularExpression::anchoredPattern(QStringLiteral(R"([^@\s]+@[^@\s]+\.[^@\s]+)")));
    return re;
}

// "+994" or "0", an operator code, then exactly seven ASCII digits.
const QRegularExpression &phonePattern()
{
    static const QRegularExpression re(
        QRegularExpression::anchoredPattern(QStringLiteral(R"((\+994|0)(50|51|55|70|77|99)[0-9]{7})")));
    return re;
}

const QRegularExpression &blanks()
{
    static const QRegularExpression re(QStringLiteral(R"(\s+)"));
    return re;
}

} // namespace

AppValidators::Result AppValidators::required(const QString &value, const QString &fieldName)
{
    if (value.trimmed().isEmpty())
        return fieldName + QStringLiteral(" mütləqdir");
    return std::nullopt;
}

AppValidators::Result AppValidators::email(const QString &value)
{
    // The value is not trimmed, so blanks alone, or blanks around an address, get the format
    // message from the pattern below.
    if (value.isEmpty())
        return QStringLiteral("Email mütləqdir");
    if (!emailPattern().match(value).hasMatch())
        return QStringLiteral("Email düzgün formatda deyil");
    return std::nullopt;
}

AppValidators::Result AppValidators::phone(const QString &value, bool required)
{
    if (value.isEmpty()) {
        if (required)
            return QStringLiteral("Telefon nömrəsi mütləqdir");
        return std::nullopt;
    }
    // Blanks are dropped from a copy, so "+994 50 123 45 67" passes but the caller's text keeps
    // its blanks. Blanks alone become an empty text, which fails the pattern even when the number
    // is optional.
    QString compact = value;
    compact.remove(blanks());
    if (!phonePattern().match(compact).hasMatch())
        return QStringLiteral("Telefon nömrəsi düzgün deyil (məs: +994501234567)");
    return std::nullopt;
}

AppValidators::Result AppValidators::password(const QString &value, int minLength)
{
    if (value.isEmpty())
        return QStringLiteral("Şifrə mütləqdir");
    // size() counts UTF-16 units, so a character outside the basic plane counts as two.
    if (value.size() < minLength)
        return QStringLiteral("Şifrə minimum %1 simvol olmalıdır").arg(minLength);
    return std::nullopt;
}

AppValidators::Result AppValidators::confirmPassword(const QString &value, const QString &password)
{
    // Two empty texts match; emptiness is tested in password().
    if (value == password)
        return std::nullopt;
    return QStringLiteral("Şifrələr uyğun gəlmir");
}

AppValidators::Result AppValidators::positiveNumber(const QString &value, const QString &fieldName)
{
    if (value.isEmpty())
        return fieldName + QStringLiteral(" mütləqdir");
    const std::optional<double> number = parseDecimalNumber(value);
    if (!number)
        return fieldName + QStringLiteral(" rəqəm olmalıdır");
    // Zero is refused along with negative numbers.
    if (*number <= 0)
        return fieldName + QStringLiteral(" müsbət olmalıdır");
    return std::nullopt;
}

AppValidators::Result AppValidators::combine(const QString &value, const QList<Validator> &validators)
{
    for (const Validator &validator : validators) {
        if (!validator)
            continue;
        // The first message ends the run, so the order of the list decides which one is shown.
        if (Result message = validator(value))
            return message;
    }
    return std::nullopt;
}

} // namespace dersova
