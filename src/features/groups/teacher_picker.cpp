#include "features/groups/teacher_picker.h"

#include "features/teachers/teachers_providers.h"
#include "ui/forms/picker_field.h"

#include <algorithm>

namespace dersova {

void bindTeacherPicker(PickerField *field, AppContainer &c, std::optional<qint64> keep, const QString &keepName)
{
    bindPicker(field, teachersList(c), QStringLiteral("Müəllimlər yüklənmədi: "), [keep, keepName](const QList<Teacher> &all) {
        QList<PickerEntry> out;
        for (const Teacher &t : all) {
            if (t.id && (t.status == TeacherStatus::active || t.id == keep))
                out.append({*t.id, t.fullName()});
        }
        // The kept teacher may be beyond the list's first page: named as the group row names him.
        if (keep && std::none_of(out.begin(), out.end(), [&](const PickerEntry &e) { return e.id == *keep; }))
            out.prepend({*keep, keepName.trimmed().isEmpty() ? QStringLiteral("—") : keepName});
        return out;
    });
}

} // namespace dersova
