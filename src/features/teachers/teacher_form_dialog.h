#pragma once
// Adds a teacher or edits one, on the record form base: personal data with the photo, the
// sign-in account block, contacts and the messaging key, the subjects as chips, salary terms,
// and the CV panel. Unsaved changes are asked about, closing is refused while saving, a new
// teacher keeps one uuid for every save press, and the server's field errors stand under their
// fields.
// Object names: "teacherFormDialog", the fields "firstNameField" ... "bankCardField",
// "subjectChips" (each chip "subjectChip<id>"), "newSubjectButton", "accountBlock",
// "createLoginButton", "cvUpload".
#include "domain/entities/subject.h"
#include "domain/entities/teacher.h"
#include "ui/forms/form_parts.h"
#include "ui/forms/record_form_dialog.h"

#include <QCoro/QCoroTask>
#include <QSet>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace dersova {

class AppContainer;
class CvUploadWidget;
class FlowLayout;
class FormComboField;
class FormDateField;
class FormField;
class FormTextArea;
class PhotoUploadWidget;

enum class TeacherFormResult {
    closed,  // closed without saving
    saved,   // the teacher was created or updated
};

class TeacherFormDialog : public RecordFormDialog {
    Q_OBJECT
public:
    // Without a teacher the dialog creates one.
    TeacherFormDialog(AppContainer &container, std::optional<Teacher> teacher, QWidget *parent = nullptr);

    // Opens the dialog and waits (without blocking) until it closes.
    static QCoro::Task<TeacherFormResult> show(QWidget *parent, AppContainer &container, std::optional<Teacher> teacher);

    TeacherFormResult formResult() const { return m_result; }
    // The record as the form would send it now.
    Teacher teacherFromForm() const;
    QSet<qint64> selectedSubjects() const { return m_selected; }
    // An amount as typed: a non-negative number, with a decimal point or comma; none otherwise.
    static std::optional<double> parseAmount(const QString &text);

private:
    QCoro::Task<SubmitResult> saveTeacher();
    QCoro::Task<void> createLogin();
    QCoro::Task<void> addSubject();
    QWidget *buildAccountBlock();
    void showAccount(bool linked);
    void showSubjects();
    void updateSalaryFields();
    void cvChanged(const Teacher &stored);

    AppContainer &m_container;
    std::optional<Teacher> m_teacher;  // the server's latest copy while editing
    TeacherFormResult m_result = TeacherFormResult::closed;
    QSet<qint64> m_selected;

    PersonFields m_person;
    FormField *m_phoneCtrl, *m_emailCtrl, *m_hourlyRateCtrl, *m_monthlySalaryCtrl, *m_bankCardCtrl, *m_whatsappCtrl,
        *m_apiKeyCtrl;
    FormTextArea *m_addressCtrl;
    FormDateField *m_hireDateCtrl;
    FormComboField *m_statusCtrl, *m_salaryTypeCtrl;
    PhotoUploadWidget *m_photo = nullptr;
    CvUploadWidget *m_cv = nullptr;
    QWidget *m_accountBlock = nullptr;
    QWidget *m_chips = nullptr;
    FlowLayout *m_chipLayout = nullptr;
    QProgressBar *m_subjectsLoading = nullptr;
    QLabel *m_subjectsNote = nullptr;
};

} // namespace dersova
