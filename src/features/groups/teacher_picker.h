#pragma once
// The teacher drop-downs of the group form and the timetable's filter: the active teachers by full
// name, plus the one given to keep (a group's teacher who has since left stays selectable, so the
// group can be saved unchanged).
#include <QString>
#include <optional>

namespace dersova {

class AppContainer;
class PickerField;

void bindTeacherPicker(PickerField *field, AppContainer &c, std::optional<qint64> keep = std::nullopt,
                       const QString &keepName = {});

} // namespace dersova
