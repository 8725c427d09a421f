/*
 * Fills a picker with the active groups and shows a failed load in the caller's own words. Both
 * the entries and the error text come from the one groups list behind groupsList.
 */
#include "features/attendance/group_picker.h"

#include "features/groups/groups_providers.h"
#include "ui/forms/picker_field.h"

namespace dersova {

void bindGroupPicker(PickerField *field, AppContainer &c, GroupLabel label, std::function<QString(const QString &)> errorText)
{
    AsyncValue<QList<GroupListItem>> *groups = groupsList(c);
    bindPicker(field, groups, QString(), [label](const QList<GroupListItem> &items) {
        QList<PickerEntry> out;
        for (const GroupListItem &item : items) {
            if (!item.group.id || item.group.status != GroupStatus::active)
                continue;
            // The two-argument arg() fills both places in one pass, so a group name that itself
            // contains "%2" stays intact.
            const QString text = label == GroupLabel::withSubject
                                     ? QStringLiteral("%1 (%2)").arg(item.group.name, item.subjectName)
                                     : item.group.name;
            out.append({*item.group.id, text});
        }
        return out;
    });
    // The screens' own words for a failed load, in place of the bare message.
    auto failed = [field, groups, errorText] {
        if (!groups->isLoading() && groups->hasError())
            field->showError(errorText(groups->errorMessage()));
    };
    QObject::connect(groups, &AsyncValueBase::changed, field, failed);
    // Called once by hand, because a load that failed before the connection was made sends no
    // changed signal for it.
    failed();
}

} // namespace dersova
