#pragma once
// "Müəllim seç": the teacher whose salary to compute, from the active teachers that the server
// knows by id. It starts on the first teacher it offers; while the list loads, when it failed
// (with a retry) or when it offers no teacher the field says so, and "Hesabla" waits for a
// teacher.
//
//   const std::optional<qint64> teacherId = co_await TeacherChoiceDialog::choose(this, container);
//
// Object names: "teacherChoiceDialog", "teacherPicker" (its drop-down "teacherPickerCombo"), and
// those of the form base: "saveButton" ("Hesabla"), "cancelButton" ("Bağla").
#include "domain/entities/teacher.h"
#include "ui/forms/picker_field.h"
#include "ui/forms/record_form_dialog.h"

#include <optional>

namespace dersova {

class AppContainer;

class TeacherChoiceDialog : public RecordFormDialog {
    Q_OBJECT
public:
    static inline const QString kNoTeacherText = QStringLiteral("Aktiv müəllim yoxdur");

    explicit TeacherChoiceDialog(AppContainer &container, QWidget *parent = nullptr);

    // The teachers the dialog offers: active, with a server id, in the list's order.
    static QList<PickerEntry> offeredTeachers(const QList<Teacher> &teachers);

    PickerField *picker() const { return m_picker; }
    const std::optional<qint64> &stored() const { return m_chosen; }

    // Opens the dialog and waits: the chosen teacher's id, none when it was closed.
    static QCoro::Task<std::optional<qint64>> choose(QWidget *parent, AppContainer &container);

private:
    void offerFirst();

    PickerField *m_picker;
    std::optional<qint64> m_chosen;
};

} // namespace dersova
