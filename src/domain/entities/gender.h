#pragma once
// A person's gender as students and teachers carry it.
#include <QString>
#include <optional>

namespace dersova {

enum class Gender { male, female };

QString genderValue(Gender gender);  // "male", "female"
// "male" or "female"; any other text gives none.
std::optional<Gender> genderFromString(const QString &text);

} // namespace dersova
