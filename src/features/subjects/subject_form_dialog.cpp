#include "features/subjects/subject_form_dialog.h"

#include "domain/repositories/subjects_repository.h"
#include "features/subjects/subjects_providers.h"
#include "ui/forms/dialog_fit.h"
#include "ui/forms/form_parts.h"
#include "ui/widgets/form_field.h"

#include <QVBoxLayout>

namespace dersova {

namespace {
// What the subjects repository answers for a name another subject already has.
const QString kNameTaken = QStringLiteral("Bu adla fənn artıq mövcuddur");
} // namespace

SubjectFormDialog::SubjectFormDialog(AppContainer &container, std::optional<Subject> subject, QWidget *parent)
    : RecordFormDialog(parent), m_container(container), m_original(std::move(subject))
{
    setObjectName(QStringLiteral("subjectFormDialog"));
    setTitle(isEditing() ? QStringLiteral("Fənni redaktə et") : QStringLiteral("Yeni Fənn"), QStringLiteral("book"));
    setSaveText(isEditing() ? QStringLiteral("Yadda saxla") : QStringLiteral("Əlavə et"));

    m_name = new FormField(QStringLiteral("Fənnin adı *"));
    m_name->setObjectName(QStringLiteral("nameField"));
    m_name->setPlaceholder(QStringLiteral("Riyaziyyat, İngilis dili..."));
    m_name->setValidator(subjectNameError);
    m_description = new FormTextArea(QStringLiteral("Açıqlama (opsional)"), 3);
    m_description->setObjectName(QStringLiteral("descriptionField"));
    m_description->setPlaceholder(QStringLiteral("Bu fənn haqqında qısa məlumat"));
    bodyLayout()->addWidget(m_name);
    bodyLayout()->addWidget(m_description);
    bodyLayout()->addStretch();
    addField(m_name, QStringLiteral("name"));
    addField(m_description, QStringLiteral("description"));

    if (m_original) {
        setRecordUuid(m_original->uuid);
        m_name->setText(m_original->name);
        m_description->setText(m_original->description.value_or(QString()));
    }
    setSubmitTask([this] { return save(); });
    setMaximumWidth(460);
    resize(460, sizeHint().height());
    reserveRoomForErrors(this, "name");  // a refusal shows without the dialog growing
}

QCoro::Task<SubmitResult> SubjectFormDialog::save()
{
    QPointer<SubjectFormDialog> self(this);
    AppContainer &container = m_container;
    Subject subject = m_original.value_or(Subject{});
    subject.uuid = recordUuid();  // the same on every press: a create sent again reaches the same record
    subject.name = m_name->text();
    subject.description = m_description->text();  // tidied by the repository; emptied means cleared
    SubjectsRepository *repository = subjectsRepository(container);
    QCoro::Task<Subject> request = isEditing() ? repository->update(subject) : repository->create(subject);

    std::optional<Subject> stored;
    std::optional<ValidationFailure> refused;
    try {
        stored = co_await std::move(request);
    } catch (const ValidationFailure &failure) {
        refused = failure;
    }
    if (refused) {
        // Under the fields and in the box above the buttons; a taken name is said in one wording
        // under the name, whatever words the server used.
        FieldErrors errors = refused->errors();
        if (refused->message() == kNameTaken)
            errors.insert(QStringLiteral("name"), {kNameTaken});
        co_return refusalInFieldsAndBox(self, refused->message(), errors);
    }
    invalidateSubjectsList(container);
    if (self)
        self->m_stored = stored;
    co_return SubmitResult::success();
}

QCoro::Task<std::optional<Subject>> SubjectFormDialog::showDialog(QWidget *parent, AppContainer &container, std::optional<Subject> subject)
{
    auto *dialog = new SubjectFormDialog(container, std::move(subject), parent);
    return openRecordForm(dialog, dialog->isEditing() ? QStringLiteral("Fənn yeniləndi") : QStringLiteral("Fənn əlavə olundu"));
}

} // namespace dersova
