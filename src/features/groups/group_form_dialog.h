#pragma once
// Adds or edits one group: name, subject (a new one can be added on the spot), teacher, room (also
// addable on the spot), level, capacity, monthly fee, status, start and end dates and a note.
//
//   std::optional<Group> stored = co_await GroupFormDialog::showDialog(this, container, item);
//
// An emptied room, level, description or date is cleared on the server. An edited group keeps its
// teacher and room selectable even when the teacher has left or the room is inactive. The fee takes
// a decimal comma; an end date before the start date is refused under the end date.
// Object names: "groupFormDialog", "nameField", "subjectPicker", "teacherPicker", "roomPicker",
// "addSubjectButton", "addRoomButton", "levelField", "capacityField", "feeField", "statusField",
// "startDateField", "endDateField", "descriptionField" (and those of the form base).
#include "domain/entities/group.h"
#include "ui/forms/record_form_dialog.h"

#include <optional>

namespace dersova {

class AppContainer;
class FormComboField;
class FormDateField;
class FormField;
class FormTextArea;
class PickerField;

// The fee as typed ("80", "80.50", "80,50"); none when it is not a number.
std::optional<double> parseFee(const QString &text);

class GroupFormDialog : public RecordFormDialog {
    Q_OBJECT
public:
    // Without a group: a new one. The list row gives the teacher's and room's names to keep.
    GroupFormDialog(AppContainer &container, std::optional<GroupListItem> item, QWidget *parent = nullptr);

    // Opens the dialog and waits; the stored group after a save ("Qrup yaradıldı" or "Qrup
    // yeniləndi" then shows over `parent`), none when it was closed without saving.
    static QCoro::Task<std::optional<Group>> showDialog(QWidget *parent, AppContainer &container,
                                                        std::optional<GroupListItem> item);

    bool isEditing() const { return m_original.has_value(); }
    const std::optional<Group> &stored() const { return m_stored; }
    // The group the form would send now.
    Group groupFromForm() const;

private:
    QCoro::Task<SubmitResult> save();
    QCoro::Task<void> addSubject();
    QCoro::Task<void> addRoom();

    AppContainer &m_container;
    std::optional<Group> m_original;
    std::optional<Group> m_stored;
    FormField *m_name;
    PickerField *m_subject;
    PickerField *m_teacher;
    PickerField *m_room;
    FormField *m_level;
    FormField *m_capacity;
    FormField *m_fee;
    FormComboField *m_status;
    FormDateField *m_start;
    FormDateField *m_end;
    FormTextArea *m_description;
};

} // namespace dersova
