#pragma once
// The frame and the behaviour shared by every record form (add / edit dialogs):
//
// - frame: a header (icon, title, close button), a scrolling body for the inputs, a red box for
//   errors above the buttons, "Ləğv et" and the filled save button ("Yadda saxla" by default),
//   which shows a spinner and "Saxlanılır..." while saving;
// - unsaved changes: the registered inputs are compared with their values when the dialog
//   opened; closing with changes asks first (Esc, the title bar, the close button, "Ləğv et");
// - saving: inputs, the close button, "Ləğv et", Esc and the title bar's close all do nothing
//   until the save step has answered;
// - one record uuid for the dialog's whole life: a new record keeps the same uuid on every save
//   press, so a retried create cannot make a second record;
// - errors: the fields' own rules first (nothing is sent when one fails); then the server's
//   field errors under their fields by server key, the rest and the message above the buttons;
//   the first field in error is scrolled into view and focused;
// - Tab starts at the first registered field and runs through the fields in their order, then
//   "Ləğv et" and the save button; Enter saves wherever the focus is (see setMainButton).
//
//   class RoomFormDialog : public RecordFormDialog {
//       RoomFormDialog(...) {
//           setTitle("Yeni Otaq", "meeting_room");
//           bodyLayout()->addWidget(m_name = new FormField("Otağın adı / nömrəsi *"));
//           addField(m_name, "name");
//           setSubmitTask([this] { return saveRoom(); });   // QCoro::Task<SubmitResult>
//       }
//   };
//   const bool saved = co_await RecordFormDialog::openAndWait(dialog);
//
// Object names: "formDialogTitle", "closeButton", "formBody", "formError", "cancelButton",
// "saveButton", and the question "discardQuestion" (its buttons "confirmNo" / "confirmYes").
#include "core/errors/outcome.h"
#include "ui/forms/field_error_binder.h"
#include "ui/forms/submit_result.h"
#include "ui/widgets/snack_bar.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QVariant>

#include <functional>
#include <type_traits>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace dersova {

class BusyButton;
class FormFieldBase;

class RecordFormDialog : public QDialog {
    Q_OBJECT
public:
    using SubmitTask = std::function<QCoro::Task<SubmitResult>()>;

    explicit RecordFormDialog(QWidget *parent = nullptr);
    ~RecordFormDialog() override;

    // ---- Frame
    void setTitle(const QString &title, const QString &iconName = {});
    QString title() const;
    void setSaveText(const QString &text);
    // The text of the button that closes without saving ("Ləğv et" by default).
    void setCancelText(const QString &text);
    QPushButton *saveButton() const;
    QPushButton *cancelButton() const;
    // Another button after the save button (e.g. a second way to save); the caller connects
    // clicked(). Disabled while saving; Enter stays with the main button.
    QPushButton *addFooterButton(const QString &objectName, const QString &text, const QString &iconName = {});
    QVBoxLayout *bodyLayout() const { return m_bodyLayout; }
    QWidget *body() const { return m_body; }

    // ---- Inputs
    // A field of the form: compared for unsaved changes, checked by validate(), disabled while
    // saving, and in the Tab order; `serverKey` (e.g. "name") puts the server's errors of that
    // key under it.
    void addField(FormFieldBase *field, const QString &serverKey = {});
    // Any other input (check box, spin box, plain text edit ...) compared for unsaved changes.
    void trackInput(QWidget *input);
    // A value that is no input (e.g. a date picked in a calendar) compared for unsaved changes.
    void trackValue(std::function<QVariant()> value);
    // Inputs that come after the registered fields in the Tab order, in this order (e.g. rows
    // loaded after the dialog opened: each row's inputs one after the other).
    void setTabChain(const QList<QWidget *> &inputs);
    // Whether any registered value differs from the one it had when the dialog opened.
    bool isDirty() const;
    // The current values become the unchanged state.
    void markClean();

    // ---- Identity
    // The uuid to save the record under: made once, when the dialog is created, and the same on
    // every save press. An edit dialog sets the record's own.
    QString recordUuid() const { return m_uuid; }
    void setRecordUuid(const QString &uuid) { m_uuid = uuid; }

    // ---- Saving
    // What the save button (and Enter) runs.
    void setSubmitTask(SubmitTask task) { m_task = std::move(task); }
    // Clears the errors, validates, then runs the task with the saving state on. On success the
    // dialog emits saved() and closes accepted; otherwise it shows the errors and stays open.
    // True when the task answered ok. A task that throws counts as failed ("Naməlum xəta: ...").
    QCoro::Task<bool> submit();
    QCoro::Task<bool> submit(SubmitTask task);
    bool isSaving() const { return m_saving; }
    // The registered fields' own rules; a subclass may add its own (call this one too).
    virtual bool validate();

    // Shows `fieldErrors` under their fields and `message` with the rest above the buttons; a
    // message equal to one of the field errors is not repeated, and a text longer than
    // kMaxErrorLength is cut (the whole text is then the box's tooltip).
    static constexpr int kMaxErrorLength = 200;
    void showErrors(const QString &message, const QHash<QString, QStringList> &fieldErrors = {});
    void clearErrors();
    // The text of the box above the buttons (empty while hidden).
    QString formError() const;
    FieldErrorBinder &errorBinder() { return m_binder; }

    // Refused while saving; with unsaved changes the user is asked first.
    void reject() override;

    // Opens the dialog (modal, no nested event loop) and waits until it closes; true when it
    // closed after a successful save. The dialog is not deleted: read what it holds, then
    // deleteLater() it. A dialog deleted while open (with its parent) ends the wait as not saved.
    static QCoro::Task<bool> openAndWait(QPointer<RecordFormDialog> dialog);

signals:
    // The save step answered ok (emitted before the dialog closes).
    void saved();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void setSaving(bool saving);
    void focusFirstError();
    void fitHeight();
    void arrangeTabOrder(bool focusFirst);
    QCoro::Task<void> askBeforeDiscarding();
    QList<QVariant> currentValues() const;

    QString m_uuid;
    SubmitTask m_task;
    bool m_saving = false;
    bool m_asking = false;
    bool m_shownOnce = false;
    bool m_snapshotTaken = false;

    QLabel *m_icon;
    QLabel *m_title;
    QToolButton *m_close;
    QScrollArea *m_scroll;
    QWidget *m_body;
    QVBoxLayout *m_bodyLayout;
    QLabel *m_formError;
    QWidget *m_errorBox;
    QPushButton *m_cancel;
    BusyButton *m_save;
    QHBoxLayout *m_buttons;
    QList<QPointer<QPushButton>> m_footerButtons;
    QList<QPair<QPointer<QPushButton>, QString>> m_footerIcons;
    QString m_iconName;

    QList<QPointer<FormFieldBase>> m_fields;
    QList<QPointer<QWidget>> m_tabChain;
    QList<std::function<QVariant()>> m_values;
    QList<QVariant> m_snapshot;
    FieldErrorBinder m_binder;
};

// Enter in a dialog does what its main button does, wherever the focus is (a line edit, a combo,
// a focused side button such as a photo picker or "Ləğv et"): `main` becomes the dialog's default
// button and every other push button of the dialog, also one added later, stops taking Enter.
// Space still presses a focused button. Called again (another page of the dialog) it moves Enter
// to the new main button.
void setMainButton(QDialog *dialog, QPushButton *main);

// A form's save step over a state holder's change (create or update answering an Outcome): the
// stored record goes to `keep` while the form still exists; a failure is answered, so the form
// says it once: its field errors under their fields, the rest in the box above the buttons.
//   setSubmitTask([this] { return submitOutcome<Group>(this, controller->create(g), [this](const Group &s) { m_stored = s; }); });
template<typename T>
QCoro::Task<SubmitResult> submitOutcome(QPointer<QWidget> form, QCoro::Task<Outcome<T>> saving,
                                        std::function<void(const T &)> keep)
{
    const Outcome<T> saved = co_await std::move(saving);
    if (saved) {
        if (form && keep)
            keep(saved.value());
        co_return SubmitResult::success();
    }
    co_return SubmitResult::fromFailure(*saved.failure());
}

// Opens a record form that its parent widget owns and waits until it closes. After a save,
// `savedText` shows in a green bar over that parent and the answer is the form's stored() record;
// closed without saving, none. The form is deleted afterwards.
//   return openRecordForm(new SubjectFormDialog(c, subject, parent), QStringLiteral("Fənn əlavə olundu"));
template<typename Form>
auto openRecordForm(Form *form, QString savedText) -> QCoro::Task<std::decay_t<decltype(form->stored())>>
{
    using Stored = std::decay_t<decltype(form->stored())>;
    QPointer<QWidget> owner(form->parentWidget());
    QPointer<Form> guard(form);
    QCoro::Task<bool> closed = RecordFormDialog::openAndWait(form);
    const bool saved = co_await std::move(closed);
    if (!guard)
        co_return Stored{};
    const Stored stored = saved ? guard->stored() : Stored{};
    guard->deleteLater();
    if (saved && owner)
        SnackBar::success(owner, savedText);
    co_return stored;
}

} // namespace dersova
