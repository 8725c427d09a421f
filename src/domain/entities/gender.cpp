/*
 * Converts a gender to its wire text and back, matching exactly, so "Male" or an empty text gives
 * none, not a default.
 */
#include "domain/entities/gender.h"

namespace dersova {

QString genderValue(Gender gender)
{
    return gender == Gender::male ? QStringLiteral("male") : QStringLiteral("female");
}

std::optional<Gender> genderFromString(const QString &text)
{
    if (text == QLatin1String("male"))
        return Gender::male;
    if (text == QLatin1String("female"))
        return Gender::female;
    return std::nullopt;
}

} // namespace dersova
