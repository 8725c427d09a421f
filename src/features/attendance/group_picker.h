#pragma once
// The group drop-down of the attendance and exams screens and of the exam form, over the
// program's list of active groups (groupChoices()):
//
//   auto *picker = new GroupPicker(groupChoices(c), {"Qrup *", "— Qrup seçin —", ...});
//   connect(picker, &GroupPicker::chosen, this, [](std::optional<qint64> id) { ... });
//
// While the list loads a thin moving bar stands in the drop-down's place; when it fails, the
// spec's error line. A reload of the list keeps the chosen group when it is still there.
// The drop-down takes the wheel only when it has the focus.
// Object names: "groupPicker", its combo field "groupField", "groupsLoading", "groupsError".
#include "app/async_value.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;

namespace dersova {

class AppContainer;
class BusyBar;
class FormComboField;

// A group as the pickers show it.
struct GroupChoice {
    qint64 id = 0;
    QString name;
    QString subjectName;

    bool operator==(const GroupChoice &) const = default;
};

using GroupChoices = AsyncValue<QList<GroupChoice>>;

// The active groups that have an id, as the pickers show them, following the groups list of the
// container (a reload of that list reloads this one).
GroupChoices *groupChoices(AppContainer &c);

struct GroupPickerTexts {
    QString label;                  // "Qrup *"
    QString noneText;               // the first item ("— Qrup seçin —", "Bütün qruplar"); empty: none
    std::function<QString(const QString &)> errorText;  // from the error's message
    bool withSubject = false;       // "name (subject)" instead of the name
    int width = 220;
};

class GroupPicker : public QWidget {
    Q_OBJECT
public:
    GroupPicker(GroupChoices *source, GroupPickerTexts texts, QWidget *parent = nullptr);

    std::optional<qint64> currentGroup() const;
    // Selects the group without reporting it (none: the first item); false when it is not listed.
    bool setCurrentGroup(std::optional<qint64> id);
    FormComboField *field() const { return m_field; }
    // The text shown for a group.
    QString textOf(const GroupChoice &g) const;

signals:
    // The user chose an item.
    void chosen(std::optional<qint64> id);

private:
    void sync();

    GroupChoices *m_source;
    GroupPickerTexts m_texts;
    FormComboField *m_field;
    BusyBar *m_loading;
    QLabel *m_error;
    std::optional<qint64> m_wanted;
    bool m_filling = false;
};

} // namespace dersova
