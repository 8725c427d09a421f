#pragma once
// Form field validators. Each answers none when the value is acceptable, otherwise the
// message shown under the field. A null QString counts as a missing value.
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace dersova {

class AppValidators {
public:
    using Result = std::optional<QString>;
    using Validator = std::function<Result(const QString &)>;

    // Missing or only blanks -> "<fieldName> mütləqdir".
    static Result required(const QString &value, const QString &fieldName);
    static Result email(const QString &value);
    // Blanks are ignored; hyphens, brackets and other separators are not.
    static Result phone(const QString &value, bool required = true);
    static Result password(const QString &value, int minLength = 6);
    static Result confirmPassword(const QString &value, const QString &password);
    // Accepts any positive decimal number, exponent forms ("1e3") included.
    static Result positiveNumber(const QString &value, const QString &fieldName = QStringLiteral("Bu sahə"));
    // The first message of the validators, run in order; none when all accept.
    static Result combine(const QString &value, const QList<Validator> &validators);
};

} // namespace dersova
