#pragma once
// The dialog that adds a student or edits one, on the record form base: unsaved changes are
// asked about, closing is refused while saving, a new student keeps one uuid for every save
// press, and the server's field errors stand under their fields.
#include "domain/entities/student.h"
#include "ui/forms/form_parts.h"
#include "ui/forms/record_form_dialog.h"

#include <QCoro/QCoroTask>
#include <optional>

namespace dersova {

class AppContainer;
class FormComboField;
class FormDateField;
class FormField;
class FormTextArea;
class PhotoUploadWidget;

enum class StudentFormResult {
    closed,          // closed without saving
    saved,           // the student was created or updated
    accountCreated,  // edit mode: a sign-in account was created from the form
};

class StudentFormDialog : public RecordFormDialog {
    Q_OBJECT
public:
    // Without a student the dialog creates one.
    StudentFormDialog(AppContainer &container, std::optional<Student> student, QWidget *parent = nullptr);

    // Opens the dialog and waits (without blocking) until it closes.
    static QCoro::Task<StudentFormResult> show(QWidget *parent, AppContainer &container, std::optional<Student> student);

    StudentFormResult formResult() const { return m_result; }

private:
    QCoro::Task<SubmitResult> saveStudent();
    Student studentFromForm() const;
    QCoro::Task<void> createLogin();
    QWidget *buildAccountBlock();
    void finish(StudentFormResult result);

    AppContainer &m_container;
    std::optional<Student> m_student;
    StudentFormResult m_result = StudentFormResult::closed;

    PersonFields m_person;
    FormField *m_phoneCtrl, *m_emailCtrl, *m_schoolCtrl, *m_schoolGradeCtrl, *m_parentNameCtrl, *m_parentPhoneCtrl,
        *m_whatsappCtrl, *m_apiKeyCtrl;
    FormTextArea *m_addressCtrl;
    FormComboField *m_statusCtrl;
    PhotoUploadWidget *m_photo = nullptr;
};

} // namespace dersova
