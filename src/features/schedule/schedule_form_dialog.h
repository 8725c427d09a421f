#pragma once
// Adds or edits one lesson time: the group, the weekday, the start and end time and the room.
// Choosing a start time sets the end to 90 minutes later; the end must come after the start.
// A lesson the server refuses (a clash of the group, the teacher or the room) keeps the dialog
// open with the server's own words. An edited lesson keeps its group and room selectable even when
// the group is no longer active or the room has been made inactive, and keeps its active flag.
// Object names: "scheduleFormDialog", "groupPicker", "dayField", "startTimeField", "endTimeField",
// "roomPicker" (and those of the form base); the time picker "timePicker" with "timePickerEdit",
// "timePickerOk", "timePickerCancel".
#include "domain/entities/schedule.h"
#include "ui/forms/record_form_dialog.h"

#include <optional>

namespace dersova {

class AppContainer;
class FormComboField;
class PickerField;
class TimeField;

class ScheduleFormDialog : public RecordFormDialog {
    Q_OBJECT
public:
    // Without an item: a new lesson, for the preset group (if any) on the preset day (else Monday).
    ScheduleFormDialog(AppContainer &container, std::optional<ScheduleListItem> item,
                       std::optional<qint64> presetGroupId = std::nullopt, std::optional<DayOfWeek> presetDay = std::nullopt,
                       QWidget *parent = nullptr);

    // Opens the dialog and waits; the stored lesson after a save ("Dərs vaxtı əlavə edildi" or
    // "Cədvəl yeniləndi" then shows over `parent`), none when it was closed without saving.
    static QCoro::Task<std::optional<Schedule>> showDialog(QWidget *parent, AppContainer &container,
                                                           std::optional<ScheduleListItem> item,
                                                           std::optional<qint64> presetGroupId = std::nullopt,
                                                           std::optional<DayOfWeek> presetDay = std::nullopt);

    bool isEditing() const { return m_original.has_value(); }
    const std::optional<Schedule> &stored() const { return m_stored; }
    bool validate() override;
    // The lesson the form would send now.
    Schedule scheduleFromForm() const;
    TimeField *startField() const { return m_start; }
    TimeField *endField() const { return m_end; }

private:
    QCoro::Task<SubmitResult> save();

    AppContainer &m_container;
    std::optional<Schedule> m_original;
    std::optional<Schedule> m_stored;
    PickerField *m_group;
    FormComboField *m_day;
    TimeField *m_start;
    TimeField *m_end;
    PickerField *m_room;
};

} // namespace dersova
