#pragma once
// Adds or edits one subject: its name and an optional description.
//
//   std::optional<Subject> stored = co_await SubjectFormDialog::showDialog(this, container, subject);
//
// A save refreshes the subjects list everywhere it is shown (the pickers' list included); a name
// the server reports as taken is said under the name field.
// Object names: "subjectFormDialog", "nameField", "descriptionField" (and those of the form base).
#include "domain/entities/subject.h"
#include "ui/forms/record_form_dialog.h"

#include <optional>

namespace dersova {

class AppContainer;
class FormField;
class FormTextArea;

class SubjectFormDialog : public RecordFormDialog {
    Q_OBJECT
public:
    // Without a subject: a new one.
    SubjectFormDialog(AppContainer &container, std::optional<Subject> subject, QWidget *parent = nullptr);

    // Opens the dialog and waits; the server's stored record after a save ("Fənn əlavə olundu" or
    // "Fənn yeniləndi" then shows over `parent`), none when it was closed without saving.
    static QCoro::Task<std::optional<Subject>> showDialog(QWidget *parent, AppContainer &container, std::optional<Subject> subject);

    bool isEditing() const { return m_original.has_value(); }
    // The server's stored record after a successful save.
    const std::optional<Subject> &stored() const { return m_stored; }

private:
    QCoro::Task<SubmitResult> save();

    AppContainer &m_container;
    std::optional<Subject> m_original;
    std::optional<Subject> m_stored;
    FormField *m_name;
    FormTextArea *m_description;
};

} // namespace dersova
