/*
 * Builds the form for one exam, fills it from an existing exam or with defaults, and stores it
 * through the exams repository. The constructor creates the fields, registers them with the form
 * base and hands it save() as the submit task. save() starts from the original exam, overwrites
 * what the form edits and picks update or create. m_original decides the mode throughout: when it
 * is set there is no group picker and the group stays as stored.
 */
#include "features/exams/exam_form_dialog.h"

#include "core/utils/json_helpers.h"
#include "core/validators/app_validators.h"
#include "domain/repositories/exams_repository.h"
#include "features/attendance/group_picker.h"
#include "features/exams/exams_providers.h"
#include "ui/forms/picker_field.h"
#include "ui/widgets/form_field.h"
#include "ui/widgets/wheel_guard.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QScreen>
#include <QLineEdit>
#include <QVBoxLayout>

namespace dersova {

// The exam is moved into m_original before the body runs, so the body has to read m_original, and
// isEditing() already gives the right mode for the title and button texts.
ExamFormDialog::ExamFormDialog(AppContainer &container, std::optional<Exam> exam, QWidget *parent)
    : RecordFormDialog(parent), m_container(container), m_original(std::move(exam))
{
    setObjectName(QStringLiteral("examFormDialog"));
    setTitle(isEditing() ? QStringLiteral("İmtahanı redaktə et") : QStringLiteral("Yeni İmtahan"), QStringLiteral("quiz"));
    setSaveText(isEditing() ? QStringLiteral("Yadda saxla") : QStringLiteral("Yarat"));

    // When editing, m_group stays null, and save() relies on that to leave the stored group alone.
    if (!isEditing()) {
        m_group = new PickerField(QStringLiteral("Qrup *"));
        m_group->setObjectName(QStringLiteral("groupPicker"));
        m_group->combo()->setObjectName(QStringLiteral("groupCombo"));
        m_group->setRequiredMessage(QStringLiteral("Qrup seçilməlidir"));
        bindGroupPicker(m_group, container, GroupLabel::name, [](const QString &) { return QStringLiteral("Qruplar yüklənmədi"); });
        bodyLayout()->addWidget(m_group);
        addField(m_group->combo(), QStringLiteral("group_id"));
    }
    m_title = new FormField(QStringLiteral("Başlıq *"));
    m_title->setObjectName(QStringLiteral("titleField"));
    m_title->setPlaceholder(QStringLiteral("May aralıq imtahanı"));
    m_title->setValidator([](const QString &t) { return AppValidators::required(t, QStringLiteral("Başlıq")); });
    bodyLayout()->addWidget(m_title);

    auto *pair = new QHBoxLayout;
    pair->setSpacing(12);
    m_type = new FormComboField(QStringLiteral("Növ *"));
    m_type->setObjectName(QStringLiteral("typeField"));
    for (const QString &type : examTypeValues())
        m_type->addItem(examTypeLabel(type), type);
    guardWheel(m_type->comboBox());
    m_maxScore = new FormField(QStringLiteral("Max bal *"));
    m_maxScore->setObjectName(QStringLiteral("maxScoreField"));
    m_maxScore->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_maxScore->setValidator([](const QString &t) { return AppValidators::positiveNumber(t); });
    pair->addWidget(m_type, 1);
    pair->addWidget(m_maxScore, 1);
    bodyLayout()->addLayout(pair);

    m_date = new FormDateField(QStringLiteral("İmtahan tarixi *"));
    m_date->setObjectName(QStringLiteral("examDateField"));
    m_date->setRange(QDate(2020, 1, 1), QDate(2030, 1, 1));
    m_date->setPickerStart(QDate::currentDate());
    FormDateField *date = m_date;
    // The text argument is ignored: what counts is whether the field holds a date. An exam whose
    // stored date did not read fails here until the user picks one.
    m_date->setValidator([date](const QString &) -> std::optional<QString> {
        if (!date->date())
            return QStringLiteral("İmtahan tarixi seçin");
        return std::nullopt;
    });
    bodyLayout()->addWidget(m_date);
    m_description = new FormTextArea(QStringLiteral("Açıqlama (opsional)"), 2);
    m_description->setObjectName(QStringLiteral("descriptionField"));
    bodyLayout()->addWidget(m_description);
    bodyLayout()->addStretch();
    addField(m_title, QStringLiteral("title"));
    addField(m_type, QStringLiteral("type"));
    addField(m_maxScore, QStringLiteral("max_score"));
    addField(m_date, QStringLiteral("exam_date"));
    addField(m_description, QStringLiteral("description"));
    // No date is tracked as an invalid QVariant, which differs from a set date, so picking the
    // first one changes the tracked value.
    trackValue([date] { return date->date() ? QVariant(*date->date()) : QVariant(); });

    if (m_original) {
        setRecordUuid(m_original->uuid);
        m_title->setText(m_original->title);
        // An exam stored with an empty type opens as midterm, and saving it writes that type.
        m_type->setCurrentData(m_original->type.isEmpty() ? QStringLiteral("midterm") : m_original->type);
        m_maxScore->setText(scoreText(m_original->effectiveMaxScore()));
        m_description->setText(m_original->description.value_or(QString()));
        m_date->setDate(m_original->examDate);  // none when the stored date does not read
    } else {
        // A new exam starts as a midterm with a maximum of 100, dated today, which leaves the
        // group and the title to fill in.
        m_type->setCurrentData(QStringLiteral("midterm"));
        m_maxScore->setText(QStringLiteral("100"));
        m_date->setDate(QDate::currentDate());
    }
    setSubmitTask([this] { return save(); });
    setMaximumWidth(540);
    // Room for every field with its error line (the group list may still be loading now).
    int height = qMax(sizeHint().height(), 640);
    // On a low screen this cap wins over the 640 minimum: with 700 free pixels the height becomes
    // 700 * 9 / 10 = 630.
    if (const QScreen *s = screen())
        height = qMin(height, s->availableGeometry().height() * 9 / 10);
    resize(540, height);
}

void ExamFormDialog::showEvent(QShowEvent *event)
{
    // The base class goes first, so the focus set below comes after whatever it does on show.
    RecordFormDialog::showEvent(event);
    m_title->lineEdit()->setFocus();  // the title is what is typed first
}

QCoro::Task<SubmitResult> ExamFormDialog::save()
{
    QPointer<ExamFormDialog> self(this);
    // Copying the original keeps what the form does not edit, such as the uuid and the group.
    Exam exam = m_original.value_or(Exam{});
    if (m_group)
        exam.groupId = m_group->selectedId();
    // Tested in both modes, because the group of a stored exam is optional too.
    if (!exam.groupId)
        co_return SubmitResult::failure(QStringLiteral("Qrup seçin"));
    exam.title = m_title->text();
    exam.type = m_type->currentData().toString();
    // Text that does not read as a number becomes 100, the same maximum a new exam starts with.
    exam.maxScore = toDoubleNullable(m_maxScore->text().trimmed()).value_or(100.0);
    exam.examDate = m_date->date();
    exam.description = m_description->text();
    ExamsRepository *repository = examsRepository(m_container);
    // Both calls give the same task type, so the two modes share one await and one way of handling
    // the result.
    QCoro::Task<void> request = isEditing() ? repository->update(exam) : repository->create(exam);
    co_await std::move(request);  // a failure is shown by the form and keeps it open
    // The dialog can be gone after the await, so the flag is set through the guard. If the request
    // throws, control leaves at the await and m_stored stays false.
    if (self)
        self->m_stored = true;
    co_return SubmitResult::success();
}

QCoro::Task<bool> ExamFormDialog::showDialog(QWidget *parent, AppContainer &container, std::optional<Exam> exam)
{
    auto *dialog = new ExamFormDialog(container, std::move(exam), parent);
    // The message is chosen before the wait starts, while the dialog is sure to exist.
    return openRecordForm(dialog, dialog->isEditing() ? QStringLiteral("İmtahan yeniləndi") : QStringLiteral("İmtahan yaradıldı"));
}

} // namespace dersova
