#pragma once
// Adds an exam to a group or edits one: title, type, highest score, date and description.
//
//   const bool saved = co_await ExamFormDialog::showDialog(this, container, exam);
//
// An exam whose date cannot be read opens with no date, so the user picks one instead of
// getting today's without noticing.
// Object names: "examFormDialog", "groupPicker" (its drop-down "groupCombo"), "titleField", "typeField", "maxScoreField",
// "examDateField", "descriptionField" (and those of the form base).
#include "domain/entities/exam.h"
#include "ui/forms/record_form_dialog.h"

#include <optional>

namespace dersova {

class AppContainer;
class FormComboField;
class FormDateField;
class FormField;
class FormTextArea;
class PickerField;

class ExamFormDialog : public RecordFormDialog {
    Q_OBJECT
public:
    // Without an exam: a new one.
    ExamFormDialog(AppContainer &container, std::optional<Exam> exam, QWidget *parent = nullptr);

    // Opens the dialog and waits; true after a save ("İmtahan yaradıldı" or "İmtahan yeniləndi"
    // then shows over `parent`).
    static QCoro::Task<bool> showDialog(QWidget *parent, AppContainer &container, std::optional<Exam> exam);

    bool isEditing() const { return m_original.has_value(); }
    bool stored() const { return m_stored; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<SubmitResult> save();

    AppContainer &m_container;
    std::optional<Exam> m_original;
    bool m_stored = false;
    PickerField *m_group = nullptr;
    FormField *m_title;
    FormComboField *m_type;
    FormField *m_maxScore;
    FormDateField *m_date;
    FormTextArea *m_description;
};

} // namespace dersova
