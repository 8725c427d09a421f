#pragma once
// Adds or edits one room: its name or number, capacity, an optional description and whether it
// can be used in the timetable.
//
//   std::optional<Room> stored = co_await RoomFormDialog::showDialog(this, container, room);
//
// A save refreshes the rooms list everywhere it is shown (the pickers' list included).
// Object names: "roomFormDialog", "nameField", "capacityField", "descriptionField", "activeSwitch"
// (and those of the form base).
#include "domain/entities/room.h"
#include "ui/forms/record_form_dialog.h"

#include <optional>

class QCheckBox;

namespace dersova {

class AppContainer;
class FormField;
class FormTextArea;

// The capacity rule: required ("Tutum mütləqdir"), a whole number ("Rəqəm daxil edin"), from 1 to
// 200 ("1-200 aralığında olmalıdır"); blanks around the number are ignored.
std::optional<QString> roomCapacityError(const QString &text);

class RoomFormDialog : public RecordFormDialog {
    Q_OBJECT
public:
    // Without a room: a new one (20 places, active).
    RoomFormDialog(AppContainer &container, std::optional<Room> room, QWidget *parent = nullptr);

    // Opens the dialog and waits; the server's stored record after a save ("Otaq əlavə olundu" or
    // "Otaq yeniləndi" then shows over `parent`), none when it was closed without saving.
    static QCoro::Task<std::optional<Room>> showDialog(QWidget *parent, AppContainer &container, std::optional<Room> room);

    bool isEditing() const { return m_original.has_value(); }
    const std::optional<Room> &stored() const { return m_stored; }

private:
    QCoro::Task<SubmitResult> save();

    AppContainer &m_container;
    std::optional<Room> m_original;
    std::optional<Room> m_stored;
    FormField *m_name;
    FormField *m_capacity;
    FormTextArea *m_description;
    QCheckBox *m_active;
};

} // namespace dersova
