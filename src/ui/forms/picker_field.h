#pragma once
// A drop-down of records from a list that loads asynchronously (subjects, teachers, rooms, groups):
// while the list loads a thin progress bar stands in its place, a failed load shows its text
// there, and the loaded entries fill the drop-down.
//
//   auto *room = new PickerField(QStringLiteral("Otaq"), QStringLiteral("— Seçilməyib"));
//   bindPicker(room, roomsList(c), QStringLiteral("Otaqlar yüklənmədi: "), [keep](const QList<Room> &rooms) {
//       QList<PickerEntry> out;
//       for (const Room &r : rooms)
//           if (r.id && (r.isActive || r.id == keep)) out.append({*r.id, r.name});
//       return out;
//   });
//   room->select(group.roomId);   // kept until the entries arrive
//
// A failed load offers a retry button beside its text ("pickerRetry") that reads the list again;
// binding a field to a list that had failed reads it again as well (a form opened after the
// server came back). A field with quiet errors shows neither: its screen calls retryIfFailed()
// when its own list comes back.
// The drop-down's value() (what a form compares for unsaved changes) is the chosen id.
// The chosen id is kept across reloads of the list: a choice made before the list arrived (an
// edited record's, or a record just added through a side button) is selected once it is there.
// The drop-down takes the wheel only when focused, and its text is cut with "…" and given whole as
// its tooltip. Object names: the combo field "<objectName>Combo", "pickerLoading", "pickerError",
// "pickerEmpty".
#include "ui/widgets/form_field.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

class QLabel;
class QProgressBar;
class QToolButton;

namespace dersova {

struct PickerEntry {
    qint64 id = 0;
    QString text;
};

class PickerField : public QWidget {
    Q_OBJECT
public:
    // noneText: a first entry meaning "none" (empty: none is offered and a choice is required).
    explicit PickerField(const QString &label, const QString &noneText = {}, QWidget *parent = nullptr);

    FormComboField *combo() const { return m_combo; }
    // A small button after the drop-down (e.g. "add a subject"); the caller connects clicked().
    QToolButton *addSideButton(const QString &iconName, const QString &toolTip);
    // Empty room of a side button's width, to line up with pickers that have one.
    void addSideSpace();

    void showLoading();
    void showError(const QString &text);
    void setEntries(const QList<PickerEntry> &entries);
    const QList<PickerEntry> &entries() const { return m_entries; }
    bool isLoading() const;
    QString errorText() const;
    bool hasFailed() const { return m_hasFailed; }
    // Asks for the list again when its last load failed.
    void retryIfFailed();

    // The chosen id (also while the list loads); none for "none" or no choice.
    std::optional<qint64> selectedId() const { return m_wanted; }
    void select(std::optional<qint64> id);
    // As if the user chose "none": clears the choice and reports selectionChanged when there was one.
    void chooseNone();
    // A failed load leaves the place empty instead of saying so (a filter in a toolbar).
    void setQuietErrors(bool quiet) { m_quietErrors = quiet; }
    // A required choice: validate() shows `message` under the field while nothing is chosen.
    void setRequiredMessage(const QString &message);
    // What the field says in its place when the loaded list offers no entry (e.g. "no active
    // teacher"); empty: an empty drop-down.
    void setEmptyText(const QString &text);
    // The empty text while it is shown, else empty.
    QString emptyText() const;

signals:
    void selectionChanged(std::optional<qint64> id);
    // The retry button beside a failed load was pressed.
    void retryRequested();

private:
    void applySelection();
    QToolButton *themedIconButton(const QString &iconName, const QString &toolTip);

    QString m_noneText;
    FormComboField *m_combo;
    QProgressBar *m_loading;
    QLabel *m_error;
    QLabel *m_empty;
    QString m_emptyText;
    QToolButton *m_retry;
    QWidget *m_failed;  // the error and its retry button
    QWidget *m_slot;
    QList<PickerEntry> m_entries;
    std::optional<qint64> m_wanted;
    bool m_filling = false;
    bool m_quietErrors = false;
    bool m_hasFailed = false;
};

// Keeps the field in step with an asynchronous list (an AsyncValue<QList<T>>: changed(),
// isLoading(), hasError(), errorMessage(), value(), ensureStarted()); `entries` makes the
// drop-down's entries of the loaded list, and a failure shows errorPrefix and its message.
template<typename Source, typename Entries>
void bindPicker(PickerField *field, Source *source, QString errorPrefix, Entries entries)
{
    auto update = [field, source, errorPrefix, entries] {
        if (source->isLoading())
            field->showLoading();
        else if (source->hasError())
            field->showError(errorPrefix + source->errorMessage());
        else if (source->value())
            field->setEntries(entries(*source->value()));
    };
    QObject::connect(source, &Source::changed, field, update);
    QObject::connect(field, &PickerField::retryRequested, source, [source] { source->invalidate(); });
    if (source->hasError())
        source->invalidate();
    else
        source->ensureStarted();
    update();
}

} // namespace dersova
