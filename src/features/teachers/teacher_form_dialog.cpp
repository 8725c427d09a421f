/*
 * Builds the form that creates or edits a teacher, fills it from the record and turns it back into
 * a record to save. The constructor lays out the fields, registers them with the base class and
 * gives it saveTeacher as the submit task. Subject choices live in m_selected and not in the
 * chips, because showSubjects deletes and rebuilds the chips when the shared subjects list
 * changes. The photo, the CV and the sign-in account are changed apart from the save, and each
 * change refreshes the teachers holders at once. The coroutines keep a QPointer to the dialog,
 * since it can be gone when an await ends.
 */
#include "features/teachers/teacher_form_dialog.h"

#include "app/app_container.h"
#include "core/format/formatters.h"
#include "core/validators/app_validators.h"
#include "features/account/account_creation_dialog.h"
#include "features/subjects/subject_form_dialog.h"
#include "features/subjects/subjects_providers.h"
#include "features/teachers/cv_upload_widget.h"
#include "features/teachers/teachers_controller.h"
#include "features/teachers/teachers_providers.h"
#include "ui/forms/form_parts.h"
#include "ui/icons/icons.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/stylesheet.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/form_field.h"
#include "ui/widgets/photo_upload_widget.h"
#include "ui/widgets/snack_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace dersova {

namespace {

// The address where CallMeBot's WhatsApp contact takes the permission message.
const QString kCallMeBotContact = QStringLiteral("https://www.callmebot.com/blog/free-api-whatsapp-messages/");

QLabel *sectionTitle(const QString &text) { return formSectionTitle(text.toUpper()); }

} // namespace

std::optional<double> TeacherFormDialog::parseAmount(const QString &text)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v) || v < 0)
        return std::nullopt;
    return v;
}

// The order of the steps matters: m_selected is filled before the chips and the change tracking
// read it, the controls exist before addField gets them, and updateSalaryFields and showSubjects
// run after the widgets they touch are made.
TeacherFormDialog::TeacherFormDialog(AppContainer &container, std::optional<Teacher> teacher, QWidget *parent)
    : RecordFormDialog(parent), m_container(container), m_teacher(std::move(teacher))
{
    setObjectName(QStringLiteral("teacherFormDialog"));
    const bool editing = m_teacher.has_value();
    // A new teacher is laid out from a default Teacher, so the same lines fill the form in both
    // cases. This is a copy for the layout only; later changes go to m_teacher.
    const Teacher t = m_teacher.value_or(Teacher{});
    if (editing)
        setRecordUuid(t.uuid);
    for (qint64 id : t.subjectIds)
        m_selected.insert(id);
    setTitle(editing ? QStringLiteral("Müəllimi redaktə et") : QStringLiteral("Yeni müəllim"),
             editing ? QStringLiteral("edit") : QStringLiteral("person_add"));
    setMaximumSize(760, 760);
    resize(760, 760);

    QVBoxLayout *form = bodyLayout();
    form->addWidget(sectionTitle(QStringLiteral("Şəxsi məlumatlar")));
    PhotoUploadWidget::Options photo;
    photo.recordUuid = editing ? t.uuid : QString();
    photo.photoPath = t.photoPath;
    photo.type = PhotoEndpointType::teacher;
    photo.size = 120;
    photo.label = QStringLiteral("Şəkil");
    // Two separate holders keep teachers: the pickers' list and the controller's page. Both are
    // told, or one of them could go on showing the old photo.
    photo.onChanged = [&container] {
        invalidateTeachersList(container);
        teachersController(container)->refresh();
    };
    m_photo = new PhotoUploadWidget(teachersClient(container), container.baseUrl(), photo);
    m_photo->setObjectName(QStringLiteral("photoUpload"));
    form->addWidget(m_photo);
    // buildAccountBlock reads m_teacher, so it must not run for a new teacher, where the optional
    // is empty. m_accountBlock then stays null.
    if (editing) {
        m_accountBlock = buildAccountBlock();
        form->addWidget(m_accountBlock);
    }

    const PersonFieldsSetup person{QStringLiteral("Kişi"), QStringLiteral("Qadın"), QDate(1940, 1, 1), QDate(1985, 1, 1),
                                   QStringLiteral("Ş.V № / VÖEN")};
    m_person = addPersonFields(form, person, personValuesOf(t));

    form->addWidget(sectionTitle(QStringLiteral("Əlaqə")));
    m_phoneCtrl = formTextField(QStringLiteral("Telefon"), QStringLiteral("phoneField"), t.phone);
    m_phoneCtrl->setValidator(optionalPhoneError);
    m_emailCtrl = formTextField(QStringLiteral("Email"), QStringLiteral("emailField"), t.email);
    // The address is optional: blank text passes, and only text with something in it reaches the
    // email rule.
    m_emailCtrl->setValidator([](const QString &v) { return v.trimmed().isEmpty() ? std::nullopt : AppValidators::email(v); });
    form->addLayout(formPair(m_phoneCtrl, m_emailCtrl));
    m_addressCtrl = new FormTextArea(QStringLiteral("Ünvan"), 2);
    m_addressCtrl->setObjectName(QStringLiteral("addressField"));
    m_addressCtrl->setText(t.address.value_or(QString()));
    form->addWidget(m_addressCtrl);
    m_whatsappCtrl = formTextField(QStringLiteral("WhatsApp nömrəsi (CallMeBot bildirişləri üçün)"), QStringLiteral("whatsappField"),
                               t.whatsappPhone);
    m_whatsappCtrl->setLeadingIcon(QStringLiteral("message"));
    // Not checked: the number is written as the messaging service wants it, which need not be
    // the phone rule's form.
    form->addWidget(m_whatsappCtrl);

    // The field is given the flag that a key is stored, not the key itself.
    m_apiKeyCtrl = addMessagingKeyField(
        form, QStringLiteral("CallMeBot API açarı"), t.hasCallmebotApikey,
        QStringLiteral("CallMeBot-un WhatsApp nömrəsinə (%1) \"I allow callmebot to send me messages\" mesajını göndərin — açar "
                       "gələcək.")
            .arg(kCallMeBotContact));

    auto *subjectsHeader = new QHBoxLayout;
    subjectsHeader->addWidget(sectionTitle(QStringLiteral("Fənn(lər)")), 1);
    auto *newSubject = new QPushButton(Icons::icon(QStringLiteral("add"), AppTheme::current().textColor, 16),
                                       QStringLiteral("Yeni fənn"));
    newSubject->setObjectName(QStringLiteral("newSubjectButton"));
    setButtonVariant(newSubject, ButtonVariant::text);
    connect(newSubject, &QPushButton::clicked, this, [this] { addSubject(); });
    subjectsHeader->addWidget(newSubject, 0, Qt::AlignBottom);
    form->addLayout(subjectsHeader);
    m_subjectsLoading = new QProgressBar;
    // A range of 0 to 0 makes QProgressBar show a busy indicator instead of a percentage.
    m_subjectsLoading->setRange(0, 0);
    m_subjectsLoading->setFixedHeight(3);
    m_subjectsLoading->setTextVisible(false);
    form->addWidget(m_subjectsLoading);
    m_subjectsNote = new QLabel;
    m_subjectsNote->setObjectName(QStringLiteral("subjectsNote"));
    m_subjectsNote->setWordWrap(true);
    form->addWidget(m_subjectsNote);
    // This container stays for the life of the dialog; showSubjects empties and refills only its
    // layout.
    m_chips = new QWidget;
    m_chips->setObjectName(QStringLiteral("subjectChips"));
    m_chipLayout = new FlowLayout(m_chips, 8);
    form->addWidget(m_chips);

    form->addWidget(sectionTitle(QStringLiteral("İş və maaş")));
    m_hireDateCtrl = new FormDateField(QStringLiteral("İşə qəbul tarixi"));
    m_hireDateCtrl->setObjectName(QStringLiteral("hireDateField"));
    // The upper end lets a teacher be entered up to 30 days ahead: on 10 March the last day is 9
    // April.
    m_hireDateCtrl->setRange(QDate(2000, 1, 1), QDate::currentDate().addDays(30));
    m_hireDateCtrl->setPickerStart(QDate::currentDate());
    m_hireDateCtrl->setPickerTitle(QStringLiteral("İşə qəbul tarixi"));
    // A new teacher shows "Seç"; saved without a choice, the hire date is the day of saving.
    m_hireDateCtrl->setDate(editing ? t.hireDate : std::nullopt);
    m_statusCtrl = new FormComboField(QStringLiteral("Status"));
    m_statusCtrl->setObjectName(QStringLiteral("statusField"));
    for (TeacherStatus s : allTeacherStatuses())
        m_statusCtrl->addItem(teacherStatusLabel(s), int(s));
    // The enum goes through the combo's data as an int, and teacherFromForm casts it back. The
    // items have to be there before one can be made current.
    m_statusCtrl->setCurrentData(int(t.status));
    form->addLayout(formPair(m_hireDateCtrl, m_statusCtrl));
    m_salaryTypeCtrl = new FormComboField(QStringLiteral("Maaş tipi"));
    m_salaryTypeCtrl->setObjectName(QStringLiteral("salaryTypeField"));
    for (SalaryType s : allSalaryTypes())
        m_salaryTypeCtrl->addItem(salaryTypeLabel(s), int(s));
    m_salaryTypeCtrl->setCurrentData(int(t.salaryType));
    form->addWidget(m_salaryTypeCtrl);
    // Makes a rule bound to its own field, because the answer depends on whether that field is
    // enabled: an amount that does not apply to the salary type passes whatever it holds. An
    // enabled field refuses what parseAmount refuses, so empty text is an error and "0" is
    // accepted.
    const auto amountRule = [](FormField *field) {
        return [field](const QString &v) -> std::optional<QString> {
            if (!field->isEnabled() || parseAmount(v))
                return std::nullopt;
            return QStringLiteral("Məbləğ 0 və ya müsbət ədəd olmalıdır (məs: 12,50)");
        };
    };
    m_hourlyRateCtrl = formTextField(QStringLiteral("Saatlıq dərəcə (AZN)"), QStringLiteral("hourlyRateField"),
                                 formatFixed(t.hourlyRate, 2));
    m_hourlyRateCtrl->setValidator(amountRule(m_hourlyRateCtrl));
    m_hourlyRateCtrl->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_monthlySalaryCtrl = formTextField(QStringLiteral("Aylıq maaş (AZN)"), QStringLiteral("monthlySalaryField"),
                                    formatFixed(t.monthlySalary, 2));
    m_monthlySalaryCtrl->setValidator(amountRule(m_monthlySalaryCtrl));
    m_monthlySalaryCtrl->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    form->addLayout(formPair(m_hourlyRateCtrl, m_monthlySalaryCtrl));
    m_bankCardCtrl = formTextField(QStringLiteral("Bank kartı"), QStringLiteral("bankCardField"), t.bankCard);
    form->addWidget(m_bankCardCtrl);

    form->addWidget(sectionTitle(QStringLiteral("Sənədlər")));
    CvUploadWidget::Options cv;
    cv.uuid = editing ? t.uuid : QString();
    cv.cvPath = t.cvPath;
    cv.onChanged = [this](const Teacher &stored) { cvChanged(stored); };
    m_cv = new CvUploadWidget(teachersRepository(container), container.baseUrl(), cv);
    form->addWidget(m_cv);
    form->addStretch();

    // In the order of the form: Tab follows it, and the server's errors find their fields.
    const QList<QPair<FormFieldBase *, const char *>> fields{
        {m_person.firstName, "first_name"},  {m_person.lastName, "last_name"},   {m_person.fatherName, "father_name"},
        {m_person.gender, "gender"},         {m_person.birthDate, "birth_date"}, {m_person.idCard, "id_card_number"},
        {m_phoneCtrl, "phone"},           {m_emailCtrl, "email"},          {m_addressCtrl, "address"},
        {m_whatsappCtrl, "whatsapp_phone"}, {m_apiKeyCtrl, "callmebot_apikey"}, {m_hireDateCtrl, "hire_date"},
        {m_statusCtrl, "status"},         {m_salaryTypeCtrl, "salary_type"}, {m_hourlyRateCtrl, "hourly_rate"},
        {m_monthlySalaryCtrl, "monthly_salary"}, {m_bankCardCtrl, "bank_card"},
    };
    for (const auto &[field, key] : fields)
        addField(field, QLatin1String(key));
    // A QSet has no fixed order, so the ids are sorted before they are compared: choosing 7 and
    // then 3 gives the same value, 3 and 7, as choosing them the other way round. Unsorted, an
    // unchanged choice could look like an edit.
    trackValue([this] {
        QList<qint64> ids = m_selected.values();
        std::sort(ids.begin(), ids.end());
        return QVariant::fromValue(ids);
    });

    connect(m_salaryTypeCtrl, &FormComboField::currentIndexChanged, this, &TeacherFormDialog::updateSalaryFields);
    // The type was set before the signal was connected, so one call by hand puts the two amount
    // fields in their starting state.
    updateSalaryFields();
    AsyncValue<QList<Subject>> *subjects = subjectsList(container);
    // Connected before ensureStarted, so a change during the start is not missed. The direct
    // showSubjects call after it covers a list that is loaded already and has nothing new to
    // report.
    connect(subjects, &AsyncValueBase::changed, this, &TeacherFormDialog::showSubjects);
    subjects->ensureStarted();
    showSubjects();

    // Without this signal m_result stays closed, and that is what show() returns.
    connect(this, &RecordFormDialog::saved, this, [this] { m_result = TeacherFormResult::saved; });
    setSubmitTask([this] { return saveTeacher(); });
}

// Makes the parts of the block but leaves the icon, the texts and the tone to showAccount. That
// method finds the labels and the button by the object names given here, so a name changed here
// must change there too. Needs m_teacher to hold a record.
QWidget *TeacherFormDialog::buildAccountBlock()
{
    auto *block = new QFrame;
    block->setObjectName(QStringLiteral("accountBlock"));
    auto *row = new QHBoxLayout(block);
    row->setContentsMargins(14, 12, 14, 12);
    auto *icon = new QLabel;
    icon->setObjectName(QStringLiteral("accountIcon"));
    auto *texts = new QVBoxLayout;
    auto *title = new QLabel;
    title->setObjectName(QStringLiteral("accountTitle"));
    title->setStyleSheet(QStringLiteral("font-weight: 600;"));
    auto *line = new QLabel;
    line->setObjectName(QStringLiteral("accountText"));
    setTextStyle(line, TextRole::bodySmall);
    texts->addWidget(title);
    texts->addWidget(line);
    row->addWidget(icon);
    row->addLayout(texts, 1);
    auto *create = new QPushButton(Icons::icon(QStringLiteral("key"), fixedColor(FixedColors::onAccent), 18),
                                   QStringLiteral("Login yarat"));
    create->setObjectName(QStringLiteral("createLoginButton"));
    setButtonVariant(create, ButtonVariant::filled);
    connect(create, &QPushButton::clicked, this, [this] { createLogin(); });
    row->addWidget(create);
    // Set here although the caller assigns it too: showAccount works through the member and runs
    // before this method returns.
    m_accountBlock = block;
    showAccount(m_teacher->userId.has_value());
    return block;
}

// Switches the block between its two states and can be called again, as createLogin does after a
// new account. It relies on the block being a QFrame that holds each part under its name.
void TeacherFormDialog::showAccount(bool linked)
{
    makeBox(qobject_cast<QFrame *>(m_accountBlock), linked ? BoxTone::success : BoxTone::warning);
    const QColor tone = fixedColor(linked ? FixedColors::success : FixedColors::warning);
    m_accountBlock->findChild<QLabel *>(QStringLiteral("accountIcon"))
        ->setPixmap(Icons::pixmap(linked ? QStringLiteral("verified_user") : QStringLiteral("key_off"), tone, 24));
    m_accountBlock->findChild<QLabel *>(QStringLiteral("accountTitle"))
        ->setText(linked ? QStringLiteral("Login hesabı mövcuddur") : QStringLiteral("Login hesabı yoxdur"));
    m_accountBlock->findChild<QLabel *>(QStringLiteral("accountText"))
        ->setText(linked ? QStringLiteral("Bu müəllim öz hesabı ilə daxil ola bilər")
                         : QStringLiteral("Bu müəllim hələ sistemə daxil ola bilməz"));
    m_accountBlock->findChild<QPushButton *>(QStringLiteral("createLoginButton"))->setVisible(!linked);
}

// Redraws the bar, the note and the chips from the list's present state and from m_selected, so it
// can be repeated without losing a choice. Loading, error and data are asked for separately: if
// the list still holds data while it loads or after an error, the chips are drawn as well.
void TeacherFormDialog::showSubjects()
{
    const AsyncValue<QList<Subject>> *subjects = subjectsList(m_container);
    m_subjectsLoading->setVisible(subjects->isLoading());
    // takeAt gives back only the layout item, so the chip itself is deleted apart from it. Taking
    // index 0 each time skips none, as the rest move up.
    while (QLayoutItem *item = m_chipLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // An error goes first. The hint about an empty list needs data that has arrived and is empty,
    // so it does not appear while there is no data yet.
    const QString note = subjects->hasError()
        ? QStringLiteral("Fənnlər yüklənmədi: ") + subjects->errorMessage()
        : (subjects->hasData() && subjects->value()->isEmpty()
               ? QStringLiteral("Hələ heç bir fənn əlavə edilməyib. Yuxarıdakı \"Yeni fənn\" düyməsini istifadə edin.")
               : QString());
    m_subjectsNote->setText(note);
    m_subjectsNote->setStyleSheet(QStringLiteral("color: %1;").arg(
        fixedColor(subjects->hasError() ? FixedColors::danger : FixedColors::warning).name()));
    m_subjectsNote->setVisible(!note.isEmpty());
    // m_selected is untouched here, so the choice comes back when a later call has data to draw.
    if (!subjects->hasData())
        return;
    for (const Subject &s : *subjects->value()) {
        // m_selected holds ids, so a subject without one could not be chosen.
        if (!s.id)
            continue;
        // Copied because the handler below outlives this loop, while s refers into a list that can
        // be replaced.
        const qint64 id = *s.id;
        auto *chip = new QPushButton(s.name);
        chip->setObjectName(QStringLiteral("subjectChip%1").arg(id));
        chip->setProperty("chip", true);
        chip->setCheckable(true);
        // Set before toggled is connected, so drawing a chosen chip does not run the handler.
        chip->setChecked(m_selected.contains(id));
        // The list can change in the middle of a save; chips made then start disabled.
        chip->setEnabled(!isSaving());
        connect(chip, &QPushButton::toggled, this, [this, id](bool on) {
            if (on)
                m_selected.insert(id);
            else
                m_selected.remove(id);
        });
        m_chipLayout->addWidget(chip);
    }
    m_chips->updateGeometry();
}

// Enables the amounts that the chosen type pays by. The text of a disabled field is left as it is,
// so switching the type there and back loses nothing typed.
void TeacherFormDialog::updateSalaryFields()
{
    const SalaryType type = SalaryType(m_salaryTypeCtrl->currentData().toInt());
    m_hourlyRateCtrl->setEnabled(paidHourly(type));
    m_monthlySalaryCtrl->setEnabled(paidMonthly(type));
    for (FormField *f : {m_hourlyRateCtrl, m_monthlySalaryCtrl}) {
        // An error from before the switch would otherwise stay on a field that can no longer be
        // edited and that amountRule now lets pass.
        if (!f->isEnabled())
            f->setError(std::nullopt);
    }
}

// When editing, it starts from a copy of m_teacher, so values without an input field here go along
// with the record, such as the CV path that cvChanged keeps current. It changes nothing in the
// dialog.
Teacher TeacherFormDialog::teacherFromForm() const
{
    Teacher t;
    if (m_teacher) {
        t = *m_teacher;
    } else {
        t.status = TeacherStatus::active;
        t.salaryType = SalaryType::hourly;
    }
    // The dialog's one uuid: a second press after a failed create sends the same record again.
    t.uuid = recordUuid();
    // Every field takes the form's value, an emptied one included: the update then clears it on
    // the server. Only the key keeps "empty means keep".
    applyPersonValues(t, personFieldValues(m_person));
    t.phone = trimmedOrNone(m_phoneCtrl->text());
    t.email = trimmedOrNone(m_emailCtrl->text());
    t.address = trimmedOrNone(m_addressCtrl->text());
    t.whatsappPhone = trimmedOrNone(m_whatsappCtrl->text());
    t.callmebotApikey = trimmedOrNone(m_apiKeyCtrl->text());
    t.hireDate = m_hireDateCtrl->date();
    // Only a new teacher gets today's date; an edited one with an empty date keeps it empty.
    if (!m_teacher && !t.hireDate)
        t.hireDate = QDate::currentDate();
    t.status = TeacherStatus(m_statusCtrl->currentData().toInt());
    t.salaryType = SalaryType(m_salaryTypeCtrl->currentData().toInt());
    // A field that does not apply to the salary type keeps the record's amount.
    if (const std::optional<double> rate = parseAmount(m_hourlyRateCtrl->text()))
        t.hourlyRate = *rate;
    if (const std::optional<double> salary = parseAmount(m_monthlySalaryCtrl->text()))
        t.monthlySalary = *salary;
    t.bankCard = trimmedOrNone(m_bankCardCtrl->text());
    t.subjectIds.clear();
    // With a list of 1, 2, 3 and the choice 9, 3, 1, this pass gives 1, 3 and the next one adds 9.
    // If the list has no data, the next pass adds all the chosen ids, in the set's own order.
    if (const AsyncValue<QList<Subject>> *subjects = subjectsList(m_container); subjects->hasData()) {
        for (const Subject &s : *subjects->value()) {  // in the order of the subjects list
            if (s.id && m_selected.contains(*s.id))
                t.subjectIds.append(*s.id);
        }
    }
    for (qint64 id : m_selected) {  // chosen ones the list does not hold (yet) are kept
        if (!t.subjectIds.contains(id))
            t.subjectIds.append(id);
    }
    return t;
}

// Answers as soon as the server does; the list refreshes behind the closing dialog.
QCoro::Task<SubmitResult> TeacherFormDialog::saveTeacher()
{
    QPointer<TeacherFormDialog> self(this);
    TeachersController *controller = teachersController(m_container);
    // A local of the coroutine, so the record stays alive and unchanged until the awaited task
    // ends, whatever happens to the form meanwhile.
    const Teacher teacher = teacherFromForm();
    QCoro::Task<Outcome<Teacher>> saving = m_teacher ? controller->update(teacher) : controller->create(teacher);
    const Outcome<Teacher> saved = co_await std::move(saving);
    if (saved)
        co_return SubmitResult::success();
    // The dialog may have been destroyed during the wait. The message needs it as parent and is
    // left out then, while the result below is built from locals alone.
    if (self)
        SnackBar::error(this, saved.errorText(), 4000);
    co_return SubmitResult::fromFailure(*saved.failure());
}

// The account is made beside the form: what is typed stays, and the block says the teacher can
// now sign in.
QCoro::Task<void> TeacherFormDialog::createLogin()
{
    // The account is made for a teacher's uuid, so there must be a stored record, and it is not
    // started while a save is running.
    if (isSaving() || !m_teacher)
        co_return;
    QPointer<TeacherFormDialog> self(this);
    const Teacher &t = *m_teacher;
    // The e-mail and phone offered come from the stored record, not from unsaved typing in the
    // form. The callback can come after this form is gone, so it holds the QPointer and reaches
    // the container through it.
    AccountCreationDialog::showDialog(this, teachersClient(m_container), t.email.value_or(QString()),
                                      t.phone.value_or(QString()), t.fullName(), AccountTarget::teacher, t.uuid,
                                      [self](bool created) {
                                          if (!self || !created)
                                              return;
                                          invalidateTeachersList(self->m_container);
                                          teachersController(self->m_container)->refresh();
                                          self->showAccount(true);
                                          SnackBar::success(self, QStringLiteral("Login hesabı yaradıldı"), 4000);
                                      });
}

// The click handler drops the returned task and the coroutine runs on by itself. That is why the
// dialog is tested after the await, before any member is touched.
QCoro::Task<void> TeacherFormDialog::addSubject()
{
    QPointer<TeacherFormDialog> self(this);
    const std::optional<Subject> created = co_await SubjectFormDialog::showDialog(this, m_container, std::nullopt);
    if (!self || !created || !created->id)
        co_return;
    // Chosen before the list is fetched again, so the chip is drawn checked once the list holds
    // the subject. Until then teacherFromForm takes the id from m_selected.
    m_selected.insert(*created->id);
    invalidateSubjectsList(m_container);
    showSubjects();
}

// The CV panel answered with the server's record: the form keeps its CV path (and nothing the
// user typed changes).
void TeacherFormDialog::cvChanged(const Teacher &stored)
{
    // teacherFromForm copies m_teacher, so without this the next save would carry the CV path the
    // dialog was opened with. A new teacher has no record to update.
    if (m_teacher)
        m_teacher->cvPath = stored.cvPath;
    invalidateTeachersList(m_container);
    teachersController(m_container)->refresh();
}

QCoro::Task<TeacherFormResult> TeacherFormDialog::show(QWidget *parent, AppContainer &container,
                                                       std::optional<Teacher> teacher)
{
    // The parent can delete the dialog during the wait; the QPointer is then null and the answer
    // is closed.
    QPointer<TeacherFormDialog> dialog = new TeacherFormDialog(container, std::move(teacher), parent);
    const QPointer<RecordFormDialog> base(dialog.data());
    co_await RecordFormDialog::openAndWait(base);
    if (!dialog)
        co_return TeacherFormResult::closed;
    const TeacherFormResult result = dialog->formResult();
    // The result is read before this. deleteLater leaves the deletion to the event loop, so
    // handlers of the dialog still on the call stack can finish first.
    dialog->deleteLater();
    co_return result;
}

} // namespace dersova
