#pragma once
// The dialog that adds a student or edits one.
#include "core/errors/failures.h"
#include "domain/entities/student.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QHash>
#include <optional>

class QLabel;
class QPushButton;
class QToolButton;

namespace dersova {

class AppContainer;
class FormComboField;
class FormField;
class FormFieldBase;
class PhotoUploadWidget;
class ProgressRing;

enum class StudentFormResult {
    closed,          // closed without saving
    saved,           // the student was created or updated
    accountCreated,  // edit mode: a sign-in account was created from the form
};

class StudentFormDialog : public QDialog {
    Q_OBJECT
public:
    // Without a student the dialog creates one.
    StudentFormDialog(AppContainer &container, std::optional<Student> student, QWidget *parent = nullptr);

    // Opens the dialog and waits (without blocking) until it closes.
    static QCoro::Task<StudentFormResult> show(QWidget *parent, AppContainer &container, std::optional<Student> student);

    StudentFormResult formResult() const { return m_result; }
    bool isSaving() const { return m_saving; }
    // The text trimmed, or none when nothing is left.
    static std::optional<QString> emptyToNull(const QString &text);

    // Validates, then creates or updates through the students controller.
    QCoro::Task<void> save();

    // Closing is refused while saving.
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void pickBirthDate();
    void setBirthDate(std::optional<QDate> date);
    bool validate();
    Student studentFromForm() const;
    void setSaving(bool saving);
    void showFailure(const Failure &failure);
    void clearServerErrors();
    QCoro::Task<void> createLogin();
    QWidget *buildAccountBlock();
    void finish(StudentFormResult result);

    AppContainer &m_container;
    std::optional<Student> m_student;
    StudentFormResult m_result = StudentFormResult::closed;
    bool m_saving = false;
    bool m_dirty = false;
    std::optional<QDate> m_birthDate;

    FormField *m_firstNameCtrl, *m_lastNameCtrl, *m_fatherNameCtrl, *m_phoneCtrl, *m_emailCtrl, *m_addressCtrl,
        *m_schoolCtrl, *m_schoolGradeCtrl, *m_parentNameCtrl, *m_parentPhoneCtrl, *m_idCardCtrl, *m_whatsappCtrl,
        *m_apiKeyCtrl, *m_birthDateCtrl;
    FormComboField *m_genderCtrl, *m_statusCtrl;
    PhotoUploadWidget *m_photo = nullptr;
    QHash<QString, FormFieldBase *> m_fieldsByKey;  // server field name -> input
    QLabel *m_formError;
    QToolButton *m_close;
    QPushButton *m_cancel, *m_save;
    ProgressRing *m_spinner;
    QWidget *m_form;
};

} // namespace dersova
