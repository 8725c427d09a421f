#pragma once
// The group drop-downs of the attendance and exams screens and of the exam form: a PickerField
// over the program's groups list (active groups that have an id).
//
//   auto *group = new PickerField(QStringLiteral("Qrup *"), QStringLiteral("— Qrup seçin —"));
//   bindGroupPicker(group, c, GroupLabel::withSubject, [](const QString &e) { return "Xəta: " + e; });
#include <QString>
#include <functional>

namespace dersova {

class AppContainer;
class PickerField;

enum class GroupLabel { name, withSubject };  // "Riyaziyyat A-1" or "Riyaziyyat A-1 (Riyaziyyat)"

// Keeps the field in step with groupsList(c); a failed load shows errorText(the error's message).
void bindGroupPicker(PickerField *field, AppContainer &c, GroupLabel label, std::function<QString(const QString &)> errorText);

} // namespace dersova
