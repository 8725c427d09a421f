/*
 * Shows a time of day in a read-only line and lets the user change it only through a small dialog.
 * The icon, a click and two key presses all lead to openPicker(), which keeps at most one dialog
 * at a time; confirming it stores the time through setTime() and then emits timeChosen, while
 * cancelling changes nothing.
 */
#include "features/schedule/time_field.h"

#include "ui/theme/stylesheet.h"
#include "ui/widgets/wheel_guard.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace dersova {

TimeField::TimeField(const QString &label, const QString &pickerTitle, QWidget *parent)
    : FormField(label, parent), m_pickerTitle(pickerTitle)
{
    setReadOnly(true);
    lineEdit()->setCursor(Qt::PointingHandCursor);
    // QLineEdit has no clicked signal, so the mouse and key events that open the picker are caught
    // in eventFilter().
    lineEdit()->installEventFilter(this);
    connect(addTrailingAction(QStringLiteral("access_time"), pickerTitle), &QAction::triggered, this,
            [this] { openPicker(); });
    setTime(TimeOfDay{});
}

void TimeField::setTime(TimeOfDay time)
{
    m_time = time;
    setText(time.formatted());
}

QDialog *TimeField::openPicker()
{
    if (!isEnabled())
        return nullptr;
    // m_picker is a QPointer and the dialog deletes itself on close, so it turns null by itself
    // and the next call builds a new dialog with the time of that moment.
    if (m_picker)
        return m_picker;
    auto *dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("timePicker"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(m_pickerTitle);
    auto *title = new QLabel(m_pickerTitle);
    setTextStyle(title, TextRole::titleMedium);
    auto *edit = new QTimeEdit(QTime(m_time.hour, m_time.minute));
    edit->setObjectName(QStringLiteral("timePickerEdit"));
    edit->setDisplayFormat(QStringLiteral("HH:mm"));
    // Stepping up from hour 23 goes on to 00 instead of stopping.
    edit->setWrapping(true);
    edit->setMinimumHeight(44);
    guardWheel(edit);
    auto *cancel = new QPushButton(QStringLiteral("Ləğv et"));
    cancel->setObjectName(QStringLiteral("timePickerCancel"));
    setButtonVariant(cancel, ButtonVariant::text);
    auto *ok = new QPushButton(QStringLiteral("Seç"));
    ok->setObjectName(QStringLiteral("timePickerOk"));
    ok->setDefault(true);
    setButtonVariant(ok, ButtonVariant::filled);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(12);
    layout->addWidget(title);
    layout->addWidget(edit);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    connect(ok, &QPushButton::clicked, dialog, [this, dialog, edit] {
        const QTime t = edit->time();
        // Stored before the signal, so that a receiver calling time() gets the new value; choosing
        // the unchanged time emits too.
        setTime(TimeOfDay{t.hour(), t.minute()});
        dialog->accept();
        emit timeChosen(m_time);
    });
    m_picker = dialog;
    dialog->open();
    edit->setFocus();
    return dialog;
}

bool TimeField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lineEdit()) {
        if (event->type() == QEvent::MouseButtonRelease) {
            openPicker();
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            // The & binds tighter than the &&: plain Down passes on, Alt+Down opens.
            if (key->key() == Qt::Key_Space || (key->key() == Qt::Key_Down && key->modifiers() & Qt::AltModifier)) {
                openPicker();
                return true;
            }
        }
    }
    return FormField::eventFilter(watched, event);
}

} // namespace dersova
