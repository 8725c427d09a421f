#include "features/groups/teacher_picker.h"

#include "ui/forms/picker_field.h"

namespace dersova {

// Interim until the teachers list is available: only the kept teacher.
void bindTeacherPicker(PickerField *field, AppContainer &, std::optional<qint64> keep, const QString &keepName)
{
    QList<PickerEntry> entries;
    if (keep)
        entries.append({*keep, keepName});
    field->setEntries(entries);
}

} // namespace dersova
