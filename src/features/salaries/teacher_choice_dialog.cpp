/*
 * Asks for one teacher and hands back that teacher's id. The picker is filled from the container's
 * teachers list through offeredTeachers; offerFirst then keeps or makes a choice and decides
 * whether the save button can be pressed. On submit the picker's selection is copied into
 * m_chosen, and choose reads it from there once the dialog has closed.
 */
#include "features/salaries/teacher_choice_dialog.h"

#include "app/async_value.h"
#include "features/teachers/teachers_providers.h"
#include "ui/forms/picker_field.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace dersova {

TeacherChoiceDialog::TeacherChoiceDialog(AppContainer &container, QWidget *parent) : RecordFormDialog(parent)
{
    setObjectName(QStringLiteral("teacherChoiceDialog"));
    setTitle(QStringLiteral("Müəllim seç"), QStringLiteral("person"));
    setSaveText(QStringLiteral("Hesabla"));
    setCancelText(QStringLiteral("Bağla"));

    m_picker = new PickerField(QStringLiteral("Müəllim"));
    m_picker->setObjectName(QStringLiteral("teacherPicker"));
    m_picker->combo()->setObjectName(QStringLiteral("teacherPickerCombo"));
    m_picker->setEmptyText(kNoTeacherText);
    m_picker->setMinimumWidth(360);
    bodyLayout()->addWidget(m_picker);
    bodyLayout()->addStretch();

    AsyncValue<QList<Teacher>> *teachers = teachersList(container);
    bindPicker(m_picker, teachers, QStringLiteral("Müəllimlər yüklənmədi: "), &TeacherChoiceDialog::offeredTeachers);
    // After the field took the entries (the binding's connection runs first).
    connect(teachers, &AsyncValueBase::changed, this, &TeacherChoiceDialog::offerFirst);
    // Between list changes the button follows the selection itself, so clearing the choice
    // disables it at once.
    connect(m_picker, &PickerField::selectionChanged, this, [this] { saveButton()->setEnabled(m_picker->selectedId().has_value()); });
    // The list may already be loaded when the dialog is built, with no change signal to wait for,
    // so the first choice is also made here.
    offerFirst();

    setSubmitTask([this]() -> QCoro::Task<SubmitResult> {
        m_chosen = m_picker->selectedId();
        co_return m_chosen ? SubmitResult::success() : SubmitResult::failure(kNoTeacherText);
    });
    resize(440, sizeHint().height());
}

QList<PickerEntry> TeacherChoiceDialog::offeredTeachers(const QList<Teacher> &teachers)
{
    QList<PickerEntry> out;
    for (const Teacher &t : teachers) {
        // The id is optional and is dereferenced below, so the check for it must stay in front.
        if (t.id && t.status == TeacherStatus::active)
            out.append({*t.id, t.fullName()});
    }
    return out;
}

// The first teacher offered is chosen unless the user chose one that is still offered; a list
// that offers none (loading, failed, empty) leaves "Hesabla" without anything to compute.
void TeacherChoiceDialog::offerFirst()
{
    const QList<PickerEntry> &entries = m_picker->entries();
    const bool ready = !m_picker->isLoading() && !m_picker->hasFailed() && !entries.isEmpty();
    if (ready) {
        const std::optional<qint64> chosen = m_picker->selectedId();
        // With entries 4, 7, 9 and 7 chosen, the choice stays; if a reload leaves only 4 and 9,
        // then 7 is not found and 4 is selected.
        const bool offered = chosen && std::any_of(entries.begin(), entries.end(), [&](const PickerEntry &e) { return e.id == *chosen; });
        if (!offered)
            m_picker->select(entries.first().id);
    }
    saveButton()->setEnabled(ready && m_picker->selectedId().has_value());
}

QCoro::Task<std::optional<qint64>> TeacherChoiceDialog::choose(QWidget *parent, AppContainer &container)
{
    // The dialog can be deleted with its parent while this coroutine is suspended; the QPointer is
    // then null and the answer is none.
    QPointer<TeacherChoiceDialog> dialog = new TeacherChoiceDialog(container, parent);
    QCoro::Task<bool> closed = RecordFormDialog::openAndWait(dialog.data());
    const bool chosen = co_await std::move(closed);
    if (!dialog)
        co_return std::nullopt;
    // Copied out before the dialog is scheduled for deletion, because stored() returns a reference
    // into it.
    const std::optional<qint64> id = chosen ? dialog->stored() : std::nullopt;
    dialog->deleteLater();
    co_return id;
}

} // namespace dersova
