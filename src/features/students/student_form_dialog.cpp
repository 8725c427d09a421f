/*
 * Builds the form for one student and turns its fields back into a record to create or update.
 * Whether m_student is set decides the title, the starting values, the account block and which
 * controller call a save makes. The base runs saveStudent() as its submit task, while
 * createLogin() leads to a second dialog that closes this one when an account was made. Both paths
 * leave their outcome in m_result, which show() reads after the wait. The dialog can be destroyed
 * during a wait, so a QPointer to it is tested before its members are used again.
 */
#include "features/students/student_form_dialog.h"

#include "app/app_container.h"
#include "core/validators/app_validators.h"
#include "features/account/account_creation_dialog.h"
#include "features/students/students_controller.h"
#include "features/students/students_providers.h"
#include "ui/forms/confirm_dialog.h"
#include "ui/forms/form_parts.h"
#include "ui/icons/icons.h"
#include "ui/theme/stylesheet.h"
#include "ui/widgets/form_field.h"
#include "ui/widgets/photo_upload_widget.h"
#include "ui/widgets/snack_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace dersova {

StudentFormDialog::StudentFormDialog(AppContainer &container, std::optional<Student> student, QWidget *parent)
    : RecordFormDialog(parent), m_container(container), m_student(std::move(student))
{
    setObjectName(QStringLiteral("studentFormDialog"));
    const bool editing = m_student.has_value();
    // A default Student stands in when creating, so the fields below can read their starting
    // values without asking which mode it is.
    const Student s = m_student.value_or(Student{});
    if (editing)
        setRecordUuid(s.uuid);
    setTitle(editing ? QStringLiteral("Tələbəni redaktə et") : QStringLiteral("Yeni tələbə"),
             editing ? QStringLiteral("edit") : QStringLiteral("person_add"));
    setMaximumSize(720, 720);
    resize(720, 720);
    if (auto *save = findChild<QPushButton *>(QStringLiteral("saveButton")))
        save->setIcon(Icons::icon(QStringLiteral("save"), fixedColor(FixedColors::onAccent), 18));

    QVBoxLayout *form = bodyLayout();
    form->addWidget(formSectionTitle(QStringLiteral("Şəxsi məlumatlar")));

    PhotoUploadWidget::Options photo;
    photo.recordUuid = editing ? s.uuid : QString();
    photo.photoPath = editing ? s.photoPath : std::nullopt;
    photo.type = PhotoEndpointType::student;
    photo.size = 120;
    photo.label = QStringLiteral("Şəkil");
    // studentFromForm() does not read the photo widget, so a changed photo reaches the list
    // through this refresh. The container is captured instead of the dialog, so the callback needs
    // no live form.
    photo.onChanged = [&container] { studentsController(container)->refresh(); };
    m_photo = new PhotoUploadWidget(studentsClient(container), container.baseUrl(), photo);
    m_photo->setObjectName(QStringLiteral("photoUpload"));
    form->addWidget(m_photo);
    if (editing)
        form->addWidget(buildAccountBlock());

    const PersonFieldsSetup person{QStringLiteral("Oğlan"), QStringLiteral("Qız"), QDate(1950, 1, 1), QDate(2010, 1, 1),
                                   QStringLiteral("Ş.V № / Doğum şəhad.")};
    m_person = addPersonFields(form, person, personValuesOf(s));

    form->addWidget(formSectionTitle(QStringLiteral("Əlaqə")));
    m_phoneCtrl = formTextField(QStringLiteral("Telefon"), QStringLiteral("phoneField"), s.phone);
    m_phoneCtrl->setValidator(optionalPhoneError);
    m_emailCtrl = formTextField(QStringLiteral("Email"), QStringLiteral("emailField"), s.email);
    // The email is optional: text of nothing but spaces passes here, and anything else goes to the
    // email check.
    m_emailCtrl->setValidator([](const QString &v) { return v.trimmed().isEmpty() ? std::nullopt : AppValidators::email(v); });
    form->addLayout(formPair(m_phoneCtrl, m_emailCtrl));
    m_addressCtrl = new FormTextArea(QStringLiteral("Ünvan"), 2);
    m_addressCtrl->setObjectName(QStringLiteral("addressField"));
    m_addressCtrl->setText(s.address.value_or(QString()));
    form->addWidget(m_addressCtrl);

    form->addWidget(formSectionTitle(QStringLiteral("Valideyn")));
    m_parentNameCtrl = formTextField(QStringLiteral("Valideyn adı"), QStringLiteral("parentNameField"), s.parentName);
    m_parentPhoneCtrl = formTextField(QStringLiteral("Valideyn telefonu"), QStringLiteral("parentPhoneField"), s.parentPhone);
    m_parentPhoneCtrl->setValidator(optionalPhoneError);
    form->addLayout(formPair(m_parentNameCtrl, m_parentPhoneCtrl));

    form->addWidget(formSectionTitle(QStringLiteral("Məktəb")));
    m_schoolCtrl = formTextField(QStringLiteral("Məktəb"), QStringLiteral("schoolField"), s.schoolName);
    m_schoolGradeCtrl = formTextField(QStringLiteral("Sinif"), QStringLiteral("schoolGradeField"), s.schoolGrade);
    form->addLayout(formPair(m_schoolCtrl, m_schoolGradeCtrl, 3, 1));

    form->addWidget(formSectionTitle(QStringLiteral("Status")));
    m_statusCtrl = new FormComboField(QStringLiteral("Status"));
    m_statusCtrl->setObjectName(QStringLiteral("statusField"));
    // The enum travels through the combo as an int, and studentFromForm() casts it back. The
    // entries go in before the selection so that the student's status has one to match.
    for (StudentStatus st : allStudentStatuses())
        m_statusCtrl->addItem(studentStatusLabel(st), int(st));
    m_statusCtrl->setCurrentData(int(s.status));
    form->addWidget(m_statusCtrl);

    form->addWidget(formSectionTitle(QStringLiteral("CallMeBot (WhatsApp bildirişləri)")));
    m_whatsappCtrl = formTextField(QStringLiteral("WhatsApp nömrəsi"), QStringLiteral("whatsappField"), s.whatsappPhone);
    m_whatsappCtrl->setLeadingIcon(QStringLiteral("message"));
    m_whatsappCtrl->setPlaceholder(QStringLiteral("+994501234567"));
    form->addWidget(m_whatsappCtrl);
    // The field is told whether a key is stored, not the key itself.
    m_apiKeyCtrl = addMessagingKeyField(
        form, QStringLiteral("API açarı"), s.hasCallmebotApikey,
        QStringLiteral("Açarı almaq üçün CallMeBot xidmətinin WhatsApp nömrəsinə \"I allow callmebot to send me messages\" "
                       "mesajını göndərin; açar cavab mesajında gələcək."));
    form->addStretch();

    // In the order of the form: Tab follows it, and the server's errors find their fields.
    const QList<QPair<FormFieldBase *, const char *>> fields{
        {m_person.firstName, "first_name"},    {m_person.lastName, "last_name"},     {m_person.fatherName, "father_name"},
        {m_person.gender, "gender"},           {m_person.birthDate, "birth_date"},   {m_person.idCard, "id_card_number"},
        {m_phoneCtrl, "phone"},             {m_emailCtrl, "email"},            {m_addressCtrl, "address"},
        {m_parentNameCtrl, "parent_name"},  {m_parentPhoneCtrl, "parent_phone"}, {m_schoolCtrl, "school_name"},
        {m_schoolGradeCtrl, "school_grade"}, {m_statusCtrl, "status"},         {m_whatsappCtrl, "whatsapp_phone"},
        {m_apiKeyCtrl, "callmebot_apikey"},
    };
    // The keys are string literals, so the QLatin1String views made here stay valid after the list
    // is gone. A new field needs its own entry in the list to be registered with the base.
    for (const auto &[field, key] : fields)
        addField(field, QLatin1String(key));

    // Until this signal or finish() sets it, m_result stays closed, which is what show() reports
    // for a cancelled form.
    connect(this, &RecordFormDialog::saved, this, [this] { m_result = StudentFormResult::saved; });
    setSubmitTask([this] { return saveStudent(); });
}

// Draws the box that tells whether the student can sign in. It dereferences m_student, so it may
// run in edit mode alone. The box shows userId as it was when the form was built and is not
// redrawn after an account is created, because createLogin() closes the form then.
QWidget *StudentFormDialog::buildAccountBlock()
{
    const Student &s = *m_student;
    auto *block = new QFrame;
    block->setObjectName(QStringLiteral("accountBlock"));
    makeBox(block, s.userId ? BoxTone::success : BoxTone::warning);
    auto *row = new QHBoxLayout(block);
    row->setContentsMargins(14, 12, 14, 12);
    const QColor tone = fixedColor(s.userId ? FixedColors::success : FixedColors::warning);
    auto *icon = new QLabel;
    icon->setPixmap(Icons::pixmap(s.userId ? QStringLiteral("verified_user") : QStringLiteral("key_off"), tone, 24));
    auto *texts = new QVBoxLayout;
    auto *title = new QLabel(s.userId ? QStringLiteral("Login hesabı mövcuddur") : QStringLiteral("Login hesabı yoxdur"));
    title->setStyleSheet(QStringLiteral("font-weight: 600;"));
    auto *line = new QLabel(s.userId ? QStringLiteral("Bu tələbə öz hesabı ilə daxil ola bilər")
                                     : QStringLiteral("Bu tələbə hələ sistemə daxil ola bilməz"));
    setTextStyle(line, TextRole::bodySmall);
    texts->addWidget(title);
    texts->addWidget(line);
    row->addWidget(icon);
    row->addLayout(texts, 1);
    if (!s.userId) {
        auto *create = new QPushButton(Icons::icon(QStringLiteral("key"), fixedColor(FixedColors::onAccent), 18),
                                       QStringLiteral("Login yarat"));
        create->setObjectName(QStringLiteral("createLoginButton"));
        setButtonVariant(create, ButtonVariant::filled);
        // The returned task is dropped: a QCoro task starts at once and keeps running without its
        // handle.
        connect(create, &QPushButton::clicked, this, [this] { createLogin(); });
        row->addWidget(create);
    }
    return block;
}

// Builds the record to send. An edit starts from a copy of the loaded student, so values with no
// field here, such as registrationDate or discountPercent, go back unchanged; a new student gets
// its starting values in the else branch. The form's fields are then written over either one.
Student StudentFormDialog::studentFromForm() const
{
    Student s;
    if (m_student) {
        s = *m_student;
    } else {
        s.status = StudentStatus::active;
        s.registrationDate = QDate::currentDate();
        s.discountPercent = 0;
        s.hasCallmebotApikey = false;
        s.notifyParent = true;
    }
    // The dialog's one uuid: a second press after a failed create sends the same record again.
    s.uuid = recordUuid();
    // Every shown field takes the form's value, an emptied one included: the update then
    // clears it on the server. Only the key keeps "empty means keep".
    applyPersonValues(s, personFieldValues(m_person));
    s.phone = trimmedOrNone(m_phoneCtrl->text());
    s.email = trimmedOrNone(m_emailCtrl->text());
    s.address = trimmedOrNone(m_addressCtrl->text());
    s.parentName = trimmedOrNone(m_parentNameCtrl->text());
    s.parentPhone = trimmedOrNone(m_parentPhoneCtrl->text());
    s.schoolName = trimmedOrNone(m_schoolCtrl->text());
    s.schoolGrade = trimmedOrNone(m_schoolGradeCtrl->text());
    s.status = StudentStatus(m_statusCtrl->currentData().toInt());
    s.whatsappPhone = trimmedOrNone(m_whatsappCtrl->text());
    s.callmebotApikey = trimmedOrNone(m_apiKeyCtrl->text());
    return s;
}

// Answers as soon as the server does; the list refreshes behind the closing dialog.
QCoro::Task<SubmitResult> StudentFormDialog::saveStudent()
{
    QPointer<StudentFormDialog> self(this);
    StudentsController *controller = studentsController(m_container);
    // The form is read before the first wait, so what is sent is a snapshot; typing during the
    // request cannot alter it.
    const Student student = studentFromForm();
    QCoro::Task<Outcome<Student>> saving = m_student ? controller->update(student) : controller->create(student);
    const Outcome<Student> saved = co_await std::move(saving);
    if (saved)
        co_return SubmitResult::success();
    // The message needs a live dialog as its parent, hence the test. The failure itself is
    // returned either way, for the base to handle.
    if (self)
        SnackBar::error(this, saved.errorText());
    co_return SubmitResult::fromFailure(*saved.failure());
}

// Offers to create a sign-in account for the stored student and closes the form if one was made.
// It does nothing during a save, since finish() would close the dialog under the running request,
// and nothing for a new student, who has no loaded record to attach an account to.
QCoro::Task<void> StudentFormDialog::createLogin()
{
    if (isSaving() || !m_student)
        co_return;
    QPointer<StudentFormDialog> self(this);
    // Closing through finish() saves nothing, so unsaved edits need the user's consent first.
    if (isDirty()) {
        ConfirmOptions question;
        question.title = QStringLiteral("Yadda saxlanılmamış dəyişikliklər");
        question.text = QStringLiteral("Formada yadda saxlanılmamış dəyişikliklər var. Login hesabı yaradıldıqdan sonra "
                                       "forma bağlanacaq və bu dəyişikliklər itəcək. Davam edilsin?");
        question.noText = QStringLiteral("Geri");
        question.yesText = QStringLiteral("Davam et");
        question.destructive = false;
        question.objectName = QStringLiteral("unsavedChangesQuestion");
        const bool proceed = co_await confirmAction(this, question);
        if (!self || !proceed)
            co_return;
    }
    // The email, phone and name come from the loaded student, not from the fields: with an address
    // typed but not saved, the account dialog is still given the stored one, or an empty string if
    // there is none.
    const Student &s = *m_student;
    AccountCreationDialog::showDialog(this, studentsClient(m_container), s.email.value_or(QString()),
                                      s.phone.value_or(QString()), s.fullName(), AccountTarget::student, s.uuid,
                                      [self](bool created) {
                                          // A cancelled account dialog leaves the form open. A
                                          // null self means the form was destroyed meanwhile, so
                                          // there is nothing left to close.
                                          if (!self || !created)
                                              return;
                                          studentsController(self->m_container)->refresh();
                                          self->finish(StudentFormResult::accountCreated);
                                      });
}

void StudentFormDialog::finish(StudentFormResult result)
{
    // Set before accept(), which ends the wait in show(); the result must be in place when it is
    // read there.
    m_result = result;
    accept();
}

// Carries the dialog through one round: create, open, wait, read the result, delete. The container
// is held by reference through the whole wait, so it must outlive the dialog.
QCoro::Task<StudentFormResult> StudentFormDialog::show(QWidget *parent, AppContainer &container,
                                                       std::optional<Student> student)
{
    QPointer<StudentFormDialog> dialog = new StudentFormDialog(container, std::move(student), parent);
    const QPointer<RecordFormDialog> base(dialog.data());
    co_await RecordFormDialog::openAndWait(base);
    // A parent destroyed during the wait takes the dialog with it; that counts as closed, as no
    // result is left to read.
    if (!dialog)
        co_return StudentFormResult::closed;
    const StudentFormResult result = dialog->formResult();
    dialog->deleteLater();
    co_return result;
}

} // namespace dersova
