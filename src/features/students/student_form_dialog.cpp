#include "features/students/student_form_dialog.h"

#include "app/app_container.h"
#include "core/format/formatters.h"
#include "core/utils/uuid.h"
#include "core/validators/app_validators.h"
#include "data/remote/api_client.h"
#include "features/account/account_creation_dialog.h"
#include "features/students/students_controller.h"
#include "features/students/students_providers.h"
#include "ui/icons/icons.h"
#include "ui/theme/stylesheet.h"
#include "ui/widgets/form_field.h"
#include "ui/widgets/photo_upload_widget.h"
#include "ui/widgets/progress_ring.h"
#include "ui/widgets/snack_bar.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QCoro/QCoroSignal>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace dersova {

namespace {

QLabel *sectionTitle(const QString &text)
{
    auto *l = new QLabel(text);
    setTextStyle(l, TextRole::titleSmall);
    l->setContentsMargins(0, 8, 0, 0);
    return l;
}

QHBoxLayout *pair(QWidget *left, QWidget *right, int leftStretch = 1, int rightStretch = 1)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(left, leftStretch);
    row->addWidget(right, rightStretch);
    return row;
}

FormField *textField(const QString &label, const QString &name, const std::optional<QString> &value)
{
    auto *f = new FormField(label);
    f->setObjectName(name);
    f->setText(value.value_or(QString()));
    return f;
}

} // namespace

std::optional<QString> StudentFormDialog::emptyToNull(const QString &text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

StudentFormDialog::StudentFormDialog(AppContainer &container, std::optional<Student> student, QWidget *parent)
    : QDialog(parent), m_container(container), m_student(std::move(student))
{
    setObjectName(QStringLiteral("studentFormDialog"));
    setModal(true);
    const bool editing = m_student.has_value();
    const Student s = m_student.value_or(Student{});
    const AppTheme &theme = AppTheme::current();
    setWindowTitle(editing ? QStringLiteral("Tələbəni redaktə et") : QStringLiteral("Yeni tələbə"));
    setMaximumSize(720, 720);
    resize(720, 720);

    // Header.
    auto *header = new QHBoxLayout;
    header->setContentsMargins(24, 18, 16, 14);
    auto *icon = new QLabel;
    icon->setPixmap(Icons::pixmap(editing ? QStringLiteral("edit") : QStringLiteral("person_add"), theme.textColor, 24));
    auto *title = new QLabel(windowTitle());
    title->setObjectName(QStringLiteral("dialogTitle"));
    setTextStyle(title, TextRole::titleLarge);
    m_close = new QToolButton;
    m_close->setObjectName(QStringLiteral("closeButton"));
    m_close->setIcon(Icons::icon(QStringLiteral("close"), theme.mutedTextColor, 20));
    header->addWidget(icon);
    header->addSpacing(8);
    header->addWidget(title, 1);
    header->addWidget(m_close);

    // Form.
    m_form = new QWidget;
    auto *form = new QVBoxLayout(m_form);
    form->setContentsMargins(24, 12, 24, 16);
    form->setSpacing(12);
    form->addWidget(sectionTitle(QStringLiteral("Şəxsi məlumatlar")));

    PhotoUploadWidget::Options photo;
    photo.recordUuid = editing ? s.uuid : QString();
    photo.photoPath = editing ? s.photoPath : std::nullopt;
    photo.type = PhotoEndpointType::student;
    photo.size = 120;
    photo.label = QStringLiteral("Şəkil");
    photo.onChanged = [&container] { studentsController(container)->refresh(); };
    m_photo = new PhotoUploadWidget(container.apiClient(), container.baseUrl(), photo);
    m_photo->setObjectName(QStringLiteral("photoUpload"));
    form->addWidget(m_photo, 0, Qt::AlignLeft);
    if (editing)
        form->addWidget(buildAccountBlock());

    m_firstNameCtrl = textField(QStringLiteral("Ad *"), QStringLiteral("firstNameField"), s.firstName);
    m_firstNameCtrl->setValidator([](const QString &v) { return AppValidators::required(v, QStringLiteral("Ad")); });
    m_lastNameCtrl = textField(QStringLiteral("Soyad *"), QStringLiteral("lastNameField"), s.lastName);
    m_lastNameCtrl->setValidator([](const QString &v) { return AppValidators::required(v, QStringLiteral("Soyad")); });
    form->addLayout(pair(m_firstNameCtrl, m_lastNameCtrl));

    m_fatherNameCtrl = textField(QStringLiteral("Ata adı"), QStringLiteral("fatherNameField"), s.fatherName);
    m_genderCtrl = new FormComboField(QStringLiteral("Cins"));
    m_genderCtrl->setObjectName(QStringLiteral("genderField"));
    m_genderCtrl->addItem(QStringLiteral("—"));
    m_genderCtrl->addItem(QStringLiteral("Oğlan"), int(Gender::male));
    m_genderCtrl->addItem(QStringLiteral("Qız"), int(Gender::female));
    if (s.gender)
        m_genderCtrl->setCurrentData(int(*s.gender));
    form->addLayout(pair(m_fatherNameCtrl, m_genderCtrl));

    m_birthDateCtrl = new FormField(QStringLiteral("Doğum tarixi"));
    m_birthDateCtrl->setObjectName(QStringLiteral("birthDateField"));
    m_birthDateCtrl->setReadOnly(true);
    QAction *calendar = m_birthDateCtrl->addTrailingAction(QStringLiteral("calendar_today"), QStringLiteral("Doğum tarixi"));
    connect(calendar, &QAction::triggered, this, &StudentFormDialog::pickBirthDate);
    m_birthDateCtrl->lineEdit()->installEventFilter(this);
    m_idCardCtrl = textField(QStringLiteral("Ş.V № / Doğum şəhad."), QStringLiteral("idCardField"), s.idCardNumber);
    form->addLayout(pair(m_birthDateCtrl, m_idCardCtrl));
    setBirthDate(s.birthDate);

    auto phoneRule = [](const QString &v) { return v.trimmed().isEmpty() ? std::nullopt : AppValidators::phone(v); };
    form->addWidget(sectionTitle(QStringLiteral("Əlaqə")));
    m_phoneCtrl = textField(QStringLiteral("Telefon"), QStringLiteral("phoneField"), s.phone);
    m_phoneCtrl->setValidator(phoneRule);
    m_emailCtrl = textField(QStringLiteral("Email"), QStringLiteral("emailField"), s.email);
    m_emailCtrl->setValidator([](const QString &v) { return v.trimmed().isEmpty() ? std::nullopt : AppValidators::email(v); });
    form->addLayout(pair(m_phoneCtrl, m_emailCtrl));
    m_addressCtrl = textField(QStringLiteral("Ünvan"), QStringLiteral("addressField"), s.address);
    form->addWidget(m_addressCtrl);

    form->addWidget(sectionTitle(QStringLiteral("Valideyn")));
    m_parentNameCtrl = textField(QStringLiteral("Valideyn adı"), QStringLiteral("parentNameField"), s.parentName);
    m_parentPhoneCtrl = textField(QStringLiteral("Valideyn telefonu"), QStringLiteral("parentPhoneField"), s.parentPhone);
    m_parentPhoneCtrl->setValidator(phoneRule);
    form->addLayout(pair(m_parentNameCtrl, m_parentPhoneCtrl));

    form->addWidget(sectionTitle(QStringLiteral("Məktəb")));
    m_schoolCtrl = textField(QStringLiteral("Məktəb"), QStringLiteral("schoolField"), s.schoolName);
    m_schoolGradeCtrl = textField(QStringLiteral("Sinif"), QStringLiteral("schoolGradeField"), s.schoolGrade);
    form->addLayout(pair(m_schoolCtrl, m_schoolGradeCtrl, 3, 1));

    form->addWidget(sectionTitle(QStringLiteral("Status")));
    m_statusCtrl = new FormComboField(QStringLiteral("Status"));
    m_statusCtrl->setObjectName(QStringLiteral("statusField"));
    for (StudentStatus st : allStudentStatuses())
        m_statusCtrl->addItem(studentStatusLabel(st), int(st));
    m_statusCtrl->setCurrentData(int(s.status));
    form->addWidget(m_statusCtrl);

    form->addWidget(sectionTitle(QStringLiteral("CallMeBot (WhatsApp bildirişləri)")));
    m_whatsappCtrl = textField(QStringLiteral("WhatsApp nömrəsi"), QStringLiteral("whatsappField"), s.whatsappPhone);
    m_whatsappCtrl->setLeadingIcon(QStringLiteral("message"));
    m_whatsappCtrl->setPlaceholder(QStringLiteral("+994501234567"));
    form->addWidget(m_whatsappCtrl);
    auto *keyCaption = new QHBoxLayout;
    auto *keyLabel = new QLabel(QStringLiteral("API açarı"));
    setTextStyle(keyLabel, TextRole::labelMedium);
    keyCaption->addWidget(keyLabel);
    if (s.hasCallmebotApikey) {
        auto *badge = new QLabel(QStringLiteral("Açar təyin olunub"));
        badge->setObjectName(QStringLiteral("keySetBadge"));
        badge->setStyleSheet(QStringLiteral("color: white; background: %1; border-radius: 8px; padding: 2px 8px; font-size: 11px;")
                                 .arg(fixedColor(FixedColors::success).name()));
        keyCaption->addWidget(badge);
    }
    keyCaption->addStretch();
    form->addLayout(keyCaption);
    m_apiKeyCtrl = new FormField(s.hasCallmebotApikey ? QStringLiteral("Yeni API açar (dəyişmək üçün)")
                                                      : QStringLiteral("CallMeBot API açarı"));
    m_apiKeyCtrl->setObjectName(QStringLiteral("apiKeyField"));
    m_apiKeyCtrl->setLeadingIcon(QStringLiteral("key"));
    m_apiKeyCtrl->setPasswordMode(true);
    if (s.hasCallmebotApikey) {
        m_apiKeyCtrl->setPlaceholder(QStringLiteral("Boş saxla — köhnə açar qalsın"));
        m_apiKeyCtrl->setHelperText(QStringLiteral("Boş saxlasanız mövcud açar dəyişdirilməyəcək"));
    } else {
        m_apiKeyCtrl->setPlaceholder(QStringLiteral("7-rəqəmli açar (CallMeBot-dan al)"));
        m_apiKeyCtrl->setHelperText(QStringLiteral(
            "Açarı almaq üçün CallMeBot xidmətinin WhatsApp nömrəsinə \"I allow callmebot to send me messages\" "
            "mesajını göndərin; açar cavab mesajında gələcək."));
    }
    form->addWidget(m_apiKeyCtrl);
    form->addStretch();

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setWidget(m_form);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->viewport()->setAutoFillBackground(false);
    m_form->setAutoFillBackground(false);

    // Buttons.
    m_formError = new QLabel;
    m_formError->setObjectName(QStringLiteral("formError"));
    m_formError->setWordWrap(true);
    setTextTone(m_formError, TextTone::danger);
    m_formError->hide();
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(24, 12, 24, 18);
    buttons->setSpacing(12);
    buttons->addWidget(m_formError, 1);
    buttons->addStretch();
    m_cancel = new QPushButton(QStringLiteral("Ləğv et"));
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    setButtonVariant(m_cancel, ButtonVariant::text);
    m_save = new QPushButton(Icons::icon(QStringLiteral("save"), fixedColor(FixedColors::onAccent), 18), QStringLiteral("Yadda saxla"));
    m_save->setObjectName(QStringLiteral("saveButton"));
    setButtonVariant(m_save, ButtonVariant::filled);
    m_spinner = new ProgressRing(18);
    m_spinner->setObjectName(QStringLiteral("savingSpinner"));
    m_spinner->hide();
    for (QWidget *b : {static_cast<QWidget *>(m_cancel), static_cast<QWidget *>(m_save)})
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_spinner);
    buttons->addWidget(m_save);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(header);
    layout->addWidget(makeDivider(Qt::Horizontal));
    layout->addWidget(scroll, 1);
    layout->addWidget(makeDivider(Qt::Horizontal));
    layout->addLayout(buttons);

    m_fieldsByKey = {
        {"first_name", m_firstNameCtrl}, {"last_name", m_lastNameCtrl},   {"father_name", m_fatherNameCtrl},
        {"gender", m_genderCtrl},        {"birth_date", m_birthDateCtrl}, {"id_card_number", m_idCardCtrl},
        {"phone", m_phoneCtrl},          {"email", m_emailCtrl},          {"address", m_addressCtrl},
        {"parent_name", m_parentNameCtrl}, {"parent_phone", m_parentPhoneCtrl}, {"school_name", m_schoolCtrl},
        {"school_grade", m_schoolGradeCtrl}, {"status", m_statusCtrl},  {"whatsapp_phone", m_whatsappCtrl},
        {"callmebot_apikey", m_apiKeyCtrl},
    };
    for (FormFieldBase *field : std::as_const(m_fieldsByKey)) {
        if (auto *text = qobject_cast<FormField *>(field))
            connect(text, &FormField::textChanged, this, [this] { m_dirty = true; });
        else if (auto *combo = qobject_cast<FormComboField *>(field))
            connect(combo, &FormComboField::currentIndexChanged, this, [this] { m_dirty = true; });
    }
    m_dirty = false;

    connect(m_close, &QToolButton::clicked, this, &StudentFormDialog::reject);
    connect(m_cancel, &QPushButton::clicked, this, &StudentFormDialog::reject);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
}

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
        connect(create, &QPushButton::clicked, this, [this] { createLogin(); });
        row->addWidget(create);
    }
    return block;
}

void StudentFormDialog::setBirthDate(std::optional<QDate> date)
{
    const bool wasDirty = m_dirty;
    m_birthDate = date;
    m_birthDateCtrl->setText(date ? azDate(*date) : QStringLiteral("Seç"));
    m_dirty = wasDirty;
}

void StudentFormDialog::pickBirthDate()
{
    if (m_saving)
        return;
    auto *picker = new QDialog(this);
    picker->setObjectName(QStringLiteral("birthDatePicker"));
    picker->setAttribute(Qt::WA_DeleteOnClose);
    picker->setWindowTitle(QStringLiteral("Doğum tarixi"));
    auto *layout = new QVBoxLayout(picker);
    auto *help = new QLabel(QStringLiteral("Doğum tarixi"));
    setTextStyle(help, TextRole::titleSmall);
    auto *calendar = new QCalendarWidget;
    calendar->setObjectName(QStringLiteral("birthDateCalendar"));
    calendar->setMinimumDate(QDate(1950, 1, 1));
    calendar->setMaximumDate(QDate::currentDate());
    calendar->setSelectedDate(m_birthDate.value_or(QDate(2010, 1, 1)));
    auto *box = new QDialogButtonBox;
    box->addButton(QStringLiteral("Ləğv et"), QDialogButtonBox::RejectRole);
    auto *ok = box->addButton(QStringLiteral("Seç"), QDialogButtonBox::AcceptRole);
    setButtonVariant(ok, ButtonVariant::filled);
    layout->addWidget(help);
    layout->addWidget(calendar);
    layout->addWidget(box);
    connect(box, &QDialogButtonBox::accepted, picker, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, picker, &QDialog::reject);
    connect(calendar, &QCalendarWidget::activated, picker, &QDialog::accept);
    connect(picker, &QDialog::accepted, this, [this, calendar] {
        setBirthDate(calendar->selectedDate());
        m_dirty = true;
    });
    picker->open();
}

bool StudentFormDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_birthDateCtrl->lineEdit() && event->type() == QEvent::MouseButtonRelease)
        pickBirthDate();
    return QDialog::eventFilter(watched, event);
}

bool StudentFormDialog::validate()
{
    bool ok = true;
    for (FormField *f : {m_firstNameCtrl, m_lastNameCtrl, m_phoneCtrl, m_emailCtrl, m_parentPhoneCtrl})
        ok = f->validate() && ok;
    return ok;
}

Student StudentFormDialog::studentFromForm() const
{
    Student s;
    if (m_student) {
        s = *m_student;
    } else {
        s.uuid = newUuidV4();
        s.status = StudentStatus::active;
        s.registrationDate = QDate::currentDate();
        s.discountPercent = 0;
        s.hasCallmebotApikey = false;
        s.notifyParent = true;
    }
    // Every shown field takes the form's value, an emptied one included: the update then
    // clears it on the server. Only the key keeps "empty means keep".
    s.firstName = m_firstNameCtrl->text().trimmed();
    s.lastName = m_lastNameCtrl->text().trimmed();
    s.fatherName = emptyToNull(m_fatherNameCtrl->text());
    const QVariant gender = m_genderCtrl->currentData();
    s.gender = gender.isValid() ? std::optional<Gender>(Gender(gender.toInt())) : std::nullopt;
    s.birthDate = m_birthDate;
    s.idCardNumber = emptyToNull(m_idCardCtrl->text());
    s.phone = emptyToNull(m_phoneCtrl->text());
    s.email = emptyToNull(m_emailCtrl->text());
    s.address = emptyToNull(m_addressCtrl->text());
    s.parentName = emptyToNull(m_parentNameCtrl->text());
    s.parentPhone = emptyToNull(m_parentPhoneCtrl->text());
    s.schoolName = emptyToNull(m_schoolCtrl->text());
    s.schoolGrade = emptyToNull(m_schoolGradeCtrl->text());
    s.status = StudentStatus(m_statusCtrl->currentData().toInt());
    s.whatsappPhone = emptyToNull(m_whatsappCtrl->text());
    s.callmebotApikey = emptyToNull(m_apiKeyCtrl->text());
    return s;
}

void StudentFormDialog::setSaving(bool saving)
{
    m_saving = saving;
    m_form->setEnabled(!saving);
    m_close->setEnabled(!saving);
    m_cancel->setEnabled(!saving);
    m_save->setEnabled(!saving);
    m_save->setText(saving ? QStringLiteral("Saxlanılır...") : QStringLiteral("Yadda saxla"));
    m_spinner->setVisible(saving);
}

void StudentFormDialog::clearServerErrors()
{
    m_formError->hide();
    for (FormFieldBase *field : std::as_const(m_fieldsByKey))
        field->setError(std::nullopt);
}

void StudentFormDialog::showFailure(const Failure &failure)
{
    QString message = failure.message();
    if (auto *invalid = dynamic_cast<const ValidationFailure *>(&failure)) {
        QStringList unplaced;
        for (auto it = invalid->errors().begin(); it != invalid->errors().end(); ++it) {
            const QString text = it.value().join(QLatin1Char(' '));
            if (FormFieldBase *field = m_fieldsByKey.value(it.key()))
                field->setError(text);
            else
                unplaced << text;
        }
        if (!unplaced.isEmpty())
            message += QStringLiteral(": ") + unplaced.join(QLatin1Char(' '));
    }
    m_formError->setText(message);
    m_formError->show();
    SnackBar::error(this, message);
}

QCoro::Task<void> StudentFormDialog::save()
{
    if (m_saving)
        co_return;
    clearServerErrors();
    if (!validate())
        co_return;
    QPointer<StudentFormDialog> self(this);
    setSaving(true);
    StudentsController *controller = studentsController(m_container);
    const Student student = studentFromForm();
    QCoro::Task<Outcome<Student>> saving = m_student ? controller->update(student) : controller->create(student);
    const Outcome<Student> saved = co_await std::move(saving);
    if (!self)
        co_return;
    setSaving(false);
    if (saved) {
        finish(StudentFormResult::saved);
        co_return;
    }
    showFailure(*saved.failure());
}

QCoro::Task<void> StudentFormDialog::createLogin()
{
    if (m_saving || !m_student)
        co_return;
    QPointer<StudentFormDialog> self(this);
    if (m_dirty) {
        QMessageBox ask(QMessageBox::Question, QStringLiteral("Yadda saxlanılmamış dəyişikliklər"),
                        QStringLiteral("Formada yadda saxlanılmamış dəyişikliklər var. Login hesabı yaradıldıqdan sonra "
                                       "forma bağlanacaq və bu dəyişikliklər itəcək. Davam edilsin?"),
                        QMessageBox::NoButton, this);
        ask.setObjectName(QStringLiteral("unsavedChangesQuestion"));
        auto *back = ask.addButton(QStringLiteral("Geri"), QMessageBox::RejectRole);
        ask.addButton(QStringLiteral("Davam et"), QMessageBox::AcceptRole);
        ask.setDefaultButton(back);
        ask.open();
        co_await qCoro(&ask, &QMessageBox::finished);
        if (!self || ask.clickedButton() == back)
            co_return;
    }
    const Student &s = *m_student;
    AccountCreationDialog::showDialog(this, m_container.apiClient(), s.email.value_or(QString()), s.phone.value_or(QString()),
                                s.fullName(), AccountTarget::student, s.uuid, [self](bool created) {
                                    if (!self || !created)
                                        return;
                                    studentsController(self->m_container)->refresh();
                                    self->finish(StudentFormResult::accountCreated);
                                });
}

void StudentFormDialog::finish(StudentFormResult result)
{
    m_result = result;
    accept();
}

void StudentFormDialog::reject()
{
    if (m_saving)
        return;
    m_result = StudentFormResult::closed;
    QDialog::reject();
}

QCoro::Task<StudentFormResult> StudentFormDialog::show(QWidget *parent, AppContainer &container,
                                                       std::optional<Student> student)
{
    // Not deleted on close: the awaited signal resumes this coroutine through a queued call to
    // the dialog, which a deletion posted on close would cancel (the caller would never resume).
    QPointer<StudentFormDialog> dialog = new StudentFormDialog(container, std::move(student), parent);
    dialog->open();
    co_await qCoro(dialog.data(), &QDialog::finished);
    if (!dialog)
        co_return StudentFormResult::closed;
    const StudentFormResult result = dialog->formResult();
    dialog->deleteLater();
    co_return result;
}

} // namespace dersova
