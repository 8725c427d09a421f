/*
 * Checks subject and room names through one shared routine that differs only in the minimum
 * length, 2 or 1, and gives the message of the first broken rule.
 */
#include "core/validators/app_validators.h"
#include "domain/entities/room.h"
#include "domain/entities/subject.h"

namespace dersova {

namespace {

std::optional<QString> nameError(const QString &name, int minLength)
{
    const QString trimmed = name.trimmed();
    if (auto missing = AppValidators::required(trimmed, QStringLiteral("Ad")))
        return missing;
    if (trimmed.size() < minLength)
        return QStringLiteral("Ad ən azı %1 simvol olmalıdır").arg(minLength);
    // Counted in UTF-16 units after trimming: 100 pass, 101 do not.
    if (trimmed.size() > 100)
        return QStringLiteral("Ad ən çox 100 simvol ola bilər");
    return std::nullopt;
}

} // namespace

std::optional<QString> subjectNameError(const QString &name)
{
    return nameError(name, 2);
}

std::optional<QString> roomNameError(const QString &name)
{
    return nameError(name, 1);
}

} // namespace dersova
