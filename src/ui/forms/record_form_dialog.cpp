/*
 * Runs a modal form from opening to closing: it lays out a header, a scrolling body and a footer,
 * and tracks the inputs for unsaved changes. The first show takes a snapshot of the tracked
 * values, and closing compares against it and asks before dropping changes. Saving clears old
 * errors, validates the visible fields, awaits the submit task with the form disabled, then either
 * accepts the dialog or spreads the errors over the fields and the box. The flags m_saving and
 * m_asking keep a save and a discard question from overlapping. Since the dialog may be deleted
 * during a wait, the coroutines check a QPointer before touching it again.
 */
#include "ui/forms/record_form_dialog.h"

#include "core/errors/outcome.h"
#include "core/errors/settled.h"

#include "core/errors/failures.h"
#include "core/utils/signal_or_end.h"
#include "core/utils/uuid.h"
#include "ui/forms/confirm_dialog.h"
#include "ui/forms/dialog_fit.h"
#include "ui/icons/icons.h"
#include "ui/theme/stylesheet.h"
#include "ui/widgets/busy_button.h"
#include "ui/widgets/form_field.h"
#include "ui/widgets/wheel_guard.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace dersova {

namespace {

// The value of a plain input, as compared for unsaved changes.
QVariant inputValue(QWidget *w)
{
    // The first matching cast decides, and a form field answers for itself before the plain Qt
    // types are tried. A widget of no listed type gives an invalid value both times, so it does
    // not make the form dirty.
    if (auto *f = qobject_cast<FormFieldBase *>(w))
        return f->value();
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text();
    if (auto *e = qobject_cast<QPlainTextEdit *>(w))
        return e->toPlainText();
    if (auto *e = qobject_cast<QTextEdit *>(w))
        return e->toPlainText();
    if (auto *c = qobject_cast<QComboBox *>(w))
        return c->currentIndex();
    if (auto *s = qobject_cast<QSpinBox *>(w))
        return s->value();
    if (auto *s = qobject_cast<QDoubleSpinBox *>(w))
        return s->value();
    if (auto *d = qobject_cast<QDateTimeEdit *>(w))
        return d->dateTime();
    if (auto *s = qobject_cast<QAbstractSlider *>(w))
        return s->value();
    if (auto *b = qobject_cast<QAbstractButton *>(w))
        return b->isChecked();
    return {};
}

// Keeps Enter on the main button: a push button is the target of Enter while it is the dialog's
// default or while it has the focus and is auto-default (every push button of a dialog is, unless
// told otherwise), and the first auto-default one after the focus becomes the default when the
// dialog opens. So every other button loses auto-default when the dialog shows and whenever a
// button of the dialog takes the focus, and the main button is made the default again.
class MainButtonKeeper : public QObject {
public:
    // Being a child of the dialog, the keeper is deleted with it.
    MainButtonKeeper(QDialog *dialog) : QObject(dialog), m_dialog(dialog)
    {
        dialog->installEventFilter(this);
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
            // The signal covers the whole application, so focus moves in other windows are
            // filtered out here.
            if (qobject_cast<QPushButton *>(now) && now->window() == m_dialog)
                apply();
        });
    }
    void setMain(QPushButton *main)
    {
        m_main = main;
        apply();
    }
    void apply()
    {
        if (!m_main)
            return;
        const auto buttons = m_dialog->findChildren<QPushButton *>();
        for (QPushButton *b : buttons) {
            // findChildren() also reaches into child dialogs; the window() test leaves their
            // buttons, and so their own Enter target, alone.
            if (b != m_main && b->window() == m_dialog) {
                b->setAutoDefault(false);
                b->setDefault(false);
            }
        }
        m_main->setDefault(true);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Catches buttons added after setMain(). Returning false lets the event go on to the
        // dialog.
        if (watched == m_dialog && event->type() == QEvent::Show)
            apply();
        return false;
    }

private:
    QDialog *m_dialog;
    // Becomes null if the button is deleted, and apply() then does nothing.
    QPointer<QPushButton> m_main;
};

} // namespace

// Reuses the dialog's keeper if it has one, so a second call moves Enter to another button instead
// of leaving two keepers that undo each other. The search uses dynamic_cast because the keeper has
// no Q_OBJECT for qobject_cast to work with.
void setMainButton(QDialog *dialog, QPushButton *main)
{
    MainButtonKeeper *keeper = nullptr;
    for (QObject *child : dialog->children()) {
        if (auto *k = dynamic_cast<MainButtonKeeper *>(child))
            keeper = k;
    }
    if (!keeper)
        keeper = new MainButtonKeeper(dialog);
    keeper->setMain(main);
}

RecordFormDialog::RecordFormDialog(QWidget *parent) : QDialog(parent), m_uuid(newUuidV4())
{
    setObjectName(QStringLiteral("recordFormDialog"));
    setModal(true);
    keepWithinWindow(this);  // a tall form scrolls its body inside a window-sized dialog

    // Header.
    auto *header = new QHBoxLayout;
    header->setContentsMargins(24, 18, 16, 14);
    header->setSpacing(10);
    m_icon = new QLabel;
    m_icon->hide();
    m_title = new QLabel;
    m_title->setObjectName(QStringLiteral("formDialogTitle"));
    setTextStyle(m_title, TextRole::titleLarge);
    m_close = new QToolButton;
    m_close->setObjectName(QStringLiteral("closeButton"));
    m_close->setAutoRaise(true);
    m_close->setFocusPolicy(Qt::NoFocus);  // Esc closes from the keyboard; Tab starts at the fields
    m_close->setCursor(Qt::PointingHandCursor);
    header->addWidget(m_icon);
    header->addWidget(m_title, 1);
    header->addWidget(m_close);

    // Body.
    m_body = new QWidget;
    m_body->setObjectName(QStringLiteral("formBody"));
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(24, 12, 24, 16);
    m_bodyLayout->setSpacing(12);
    m_scroll = new QScrollArea;
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // With no sideways scrolling, the body has to fit the viewport's width; fitHeight() measures
    // its height at that width.
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(m_body);
    m_body->setAutoFillBackground(false);  // setWidget() turned it on: the dialog's surface shows through

    // Error box and buttons.
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("formErrorBox"));
    makeBox(box, BoxTone::danger);
    auto *boxRow = new QHBoxLayout(box);
    boxRow->setContentsMargins(12, 10, 12, 10);
    boxRow->setSpacing(8);
    auto *boxIcon = new QLabel;
    boxIcon->setObjectName(QStringLiteral("formErrorIcon"));
    boxIcon->setPixmap(Icons::pixmap(QStringLiteral("error_outline"), fixedColor(FixedColors::danger), 18));
    m_formError = new QLabel;
    m_formError->setObjectName(QStringLiteral("formError"));
    m_formError->setWordWrap(true);
    m_formError->setTextInteractionFlags(Qt::TextSelectableByMouse);
    boxRow->addWidget(boxIcon, 0, Qt::AlignTop);
    boxRow->addWidget(m_formError, 1);
    m_errorBox = box;
    m_errorBox->hide();

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addStretch();
    m_cancel = new QPushButton(QStringLiteral("Ləğv et"));
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_cancel->setAutoDefault(false);
    setButtonVariant(m_cancel, ButtonVariant::text);
    m_save = new BusyButton(QStringLiteral("Yadda saxla"));
    m_save->setObjectName(QStringLiteral("saveButton"));
    setButtonVariant(m_save, ButtonVariant::filled);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);
    m_buttons = buttons;

    auto *footer = new QVBoxLayout;
    footer->setContentsMargins(24, 12, 24, 18);
    footer->setSpacing(12);
    footer->addWidget(m_errorBox);
    footer->addLayout(buttons);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(header);
    layout->addWidget(makeDivider(Qt::Horizontal));
    layout->addWidget(m_scroll, 1);
    layout->addWidget(makeDivider(Qt::Horizontal));
    layout->addLayout(footer);
    setMainButton(this, m_save);  // Enter saves, whatever has the focus

    connect(m_close, &QToolButton::clicked, this, &RecordFormDialog::reject);
    connect(m_cancel, &QPushButton::clicked, this, &RecordFormDialog::reject);
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without
    // being held.
    connect(m_save, &QPushButton::clicked, this, [this] { submit(); });
    // Icons are drawn in a fixed colour, so a theme change has to draw them again. The direct call
    // below gives the close button its first icon.
    auto restyle = [this] {
        const AppTheme &t = AppTheme::current();
        m_close->setIcon(Icons::icon(QStringLiteral("close"), t.mutedTextColor, 20));
        if (!m_iconName.isEmpty())
            m_icon->setPixmap(Icons::pixmap(m_iconName, t.textColor, 24));
        for (const auto &[button, icon] : std::as_const(m_footerIcons)) {
            if (button)
                button->setIcon(Icons::icon(icon, t.textColor, 18));
        }
    };
    connect(AppTheme::notifier(), &ThemeNotifier::changed, this, restyle);
    restyle();
}

RecordFormDialog::~RecordFormDialog() = default;

void RecordFormDialog::setTitle(const QString &title, const QString &iconName)
{
    setWindowTitle(title);
    m_title->setText(title);
    m_iconName = iconName;
    m_icon->setVisible(!iconName.isEmpty());
    if (!iconName.isEmpty())
        m_icon->setPixmap(Icons::pixmap(iconName, AppTheme::current().textColor, 24));
}

QString RecordFormDialog::title() const { return m_title->text(); }

void RecordFormDialog::setSaveText(const QString &text) { m_save->setText(text); }

void RecordFormDialog::setCancelText(const QString &text) { m_cancel->setText(text); }

QPushButton *RecordFormDialog::saveButton() const { return m_save; }

QPushButton *RecordFormDialog::cancelButton() const { return m_cancel; }

QPushButton *RecordFormDialog::addFooterButton(const QString &objectName, const QString &text, const QString &iconName)
{
    auto *button = new QPushButton(text);
    button->setObjectName(objectName);
    button->setAutoDefault(false);
    setButtonVariant(button, ButtonVariant::outlined);
    if (!iconName.isEmpty()) {
        button->setIcon(Icons::icon(iconName, AppTheme::current().textColor, 18));
        m_footerIcons.append({button, iconName});
    }
    // Goes after the save button, at the right end of the row.
    m_buttons->addWidget(button);
    m_footerButtons << button;
    return button;
}

// ---- Inputs ------------------------------------------------------------------------------------

void RecordFormDialog::addField(FormFieldBase *field, const QString &serverKey)
{
    // Registering a field enters it into validation, error clearing, the search for the first
    // error and the tab order. With a server key it can also receive the server's errors for that
    // key.
    m_fields.append(field);
    if (!serverKey.isEmpty())
        m_binder.bind(serverKey, field);
    // The tracked function may outlive the field; the guard then gives an invalid value instead of
    // reading a deleted object.
    QPointer<FormFieldBase> guarded(field);
    trackValue([guarded] { return guarded ? guarded->value() : QVariant(); });
}

void RecordFormDialog::trackInput(QWidget *input)
{
    QPointer<QWidget> guarded(input);
    trackValue([guarded] { return guarded ? inputValue(guarded) : QVariant(); });
}

void RecordFormDialog::trackValue(std::function<QVariant()> value)
{
    m_values.append(std::move(value));
    // An input added after the snapshot brings its present value along, so m_values and m_snapshot
    // keep equal length and order. With 5 tracked inputs, a sixth makes both lists 6 long; without
    // this the lengths would differ and the form would count as changed.
    if (m_snapshotTaken)
        m_snapshot.append(m_values.last()());
}

QList<QVariant> RecordFormDialog::currentValues() const
{
    QList<QVariant> out;
    out.reserve(m_values.size());
    for (const auto &v : m_values)
        out.append(v());
    return out;
}

// Until a snapshot exists there is nothing to compare with, so the form counts as unchanged.
bool RecordFormDialog::isDirty() const { return m_snapshotTaken && currentValues() != m_snapshot; }

void RecordFormDialog::markClean()
{
    m_snapshot = currentValues();
    m_snapshotTaken = true;
}

void RecordFormDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shownOnce)
        return;
    // The steps below run on the first show alone: a later show must not take the user's edits for
    // the unchanged state or move the focus. A snapshot taken earlier through markClean() is kept.
    m_shownOnce = true;
    // What the subclass put in the inputs before the dialog opened is the unchanged state.
    if (!m_snapshotTaken)
        markClean();
    guardWheelInChildren(m_body);
    arrangeTabOrder(true);
    fitHeight();
}

// Tall enough to show the whole body (errors included) as far as the window allows; only beyond
// that does the body scroll. Never shrinks.
void RecordFormDialog::fitHeight()
{
    if (!isVisible())
        return;
    // Applies pending layout changes first, such as an error box just shown, so the sizes read
    // below are current.
    layout()->activate();
    // The height of everything but the viewport: header, dividers and footer. For a 500 high
    // dialog with a 300 viewport it is 200; a body of 450 then wants 650, and with room for 600
    // the dialog becomes 600 and the body scrolls.
    const int chrome = height() - m_scroll->viewport()->height();
    const int viewportWidth = m_scroll->viewport()->width();
    // Wrapped texts grow taller as the width shrinks, so the height is asked for the real viewport
    // width where the body supports it.
    const int body = m_body->hasHeightForWidth() ? m_body->heightForWidth(viewportWidth) : m_body->sizeHint().height();
    int wanted = chrome + body;
    wanted = qMin(wanted, dialogRoom(this).height());
    if (wanted > height())
        resize(width(), wanted);
}

void RecordFormDialog::setTabChain(const QList<QWidget *> &inputs)
{
    m_tabChain.clear();
    for (QWidget *w : inputs)
        m_tabChain.append(w);
    // Before the first show the list is just stored, as showEvent() arranges it. Afterwards the
    // order is redone without moving the user's focus.
    if (m_shownOnce)
        arrangeTabOrder(false);
}

// Links the registered fields in the order they were added, then the inputs of setTabChain(), then
// cancel and save. Deleted widgets are skipped.
void RecordFormDialog::arrangeTabOrder(bool focusFirst)
{
    QList<QWidget *> chain;
    for (const auto &f : std::as_const(m_fields)) {
        if (f && f->input())
            chain << f->input();
    }
    for (const auto &w : std::as_const(m_tabChain)) {
        if (w)
            chain << w;
    }
    // Taken before the buttons join the chain, so a form without inputs does not start on the
    // cancel button.
    QWidget *first = chain.isEmpty() ? nullptr : chain.first();
    chain << m_cancel << m_save;
    for (int i = 0; i + 1 < chain.size(); ++i)
        setTabOrder(chain.at(i), chain.at(i + 1));
    if (!focusFirst)
        return;
    if (!first) {
        // No registered field: the first input of the body that takes the focus.
        const auto children = m_body->findChildren<QWidget *>();
        for (QWidget *w : children) {
            if (w->focusPolicy() & Qt::TabFocus && w->isVisibleTo(m_body) && w->isEnabled()) {
                first = w;
                break;
            }
        }
    }
    // With the tab reason a QLineEdit selects its whole text, as when the user tabs into it.
    if (first)
        first->setFocus(Qt::TabFocusReason);
}

// ---- Saving ------------------------------------------------------------------------------------

bool RecordFormDialog::validate()
{
    bool ok = true;
    for (const auto &f : std::as_const(m_fields)) {
        if (f && f->isVisibleTo(this))
            ok = f->validate() && ok;
    }
    return ok;
}

QCoro::Task<bool> RecordFormDialog::submit()
{
    if (!m_task)
        co_return false;
    // A copy, because the task is moved onwards and m_task must remain for another try after a
    // refusal.
    SubmitTask task = m_task;
    co_return co_await submit(std::move(task));
}

QCoro::Task<bool> RecordFormDialog::submit(SubmitTask task)
{
    // The save button, Enter or a caller may ask again while a save or the discard question is
    // open; such a call does nothing and gives false.
    if (m_saving || m_asking)
        co_return false;
    clearErrors();
    if (!validate()) {
        focusFirstError();
        co_return false;
    }
    QPointer<RecordFormDialog> self(this);
    setSaving(true);
    Settled<SubmitResult> settled = co_await settle(std::move(task));
    // An error is turned into a refusal, so both kinds of failure take the same path below. The
    // value is read only when there is no error.
    SubmitResult result = settled.error ? SubmitResult::fromError(settled.error) : std::move(*settled.value);
    // The dialog was deleted during the wait: report the outcome without touching any member.
    if (!self)
        co_return result.ok;
    setSaving(false);
    if (result.ok) {
        // Done before the signal, so a slot of saved() that closes the form meets no unsaved
        // changes and no discard question.
        markClean();
        emit saved();
        // A slot of saved() may have deleted the dialog.
        if (self)
            accept();
        co_return true;
    }
    // A refusal that says nothing would leave the form open without a reason, so a general text is
    // put in.
    if (result.message.isEmpty() && result.fieldErrors.isEmpty())
        result.message = unknownErrorText({});
    showErrors(result.message, result.fieldErrors);
    co_return false;
}

void RecordFormDialog::setSaving(bool saving)
{
    // The flag is needed beside the disabled buttons: Esc reaches reject() without them, and
    // reject() checks it.
    m_saving = saving;
    m_body->setEnabled(!saving);
    m_close->setEnabled(!saving);
    m_cancel->setEnabled(!saving);
    m_save->setBusy(saving);
    for (const QPointer<QPushButton> &b : std::as_const(m_footerButtons)) {
        if (b)
            b->setEnabled(!saving);
    }
}

void RecordFormDialog::showErrors(const QString &message, const QHash<QString, QStringList> &fieldErrors)
{
    const QStringList rest = m_binder.apply(fieldErrors);
    // Servers often repeat one of the field errors as the message: it is said once, where it belongs.
    bool repeated = false;
    // Only an exact match counts as a repeat: message "X" is dropped when some field's list holds
    // "X", but a longer sentence containing it stays.
    for (const QStringList &texts : fieldErrors)
        repeated = repeated || texts.contains(message);
    QStringList lines;
    if (!message.isEmpty() && !repeated)
        lines << message;
    lines << rest;
    // A very long text is cut, so that the buttons stay on screen; the whole text is the tooltip.
    const QString text = lines.join(QLatin1Char('\n'));
    // A text of exactly kMaxErrorLength characters is shown whole; one more and it is cut and gets
    // the ellipsis.
    const bool cut = text.size() > kMaxErrorLength;
    m_formError->setText(cut ? text.left(kMaxErrorLength) + QStringLiteral("…") : text);
    m_formError->setToolTip(cut ? text : QString());
    // Stays hidden when the binder placed every error and no message is left over.
    m_errorBox->setVisible(!lines.isEmpty());
    // Comes after the errors and the box are set, as both add height, and before the scrolling,
    // which depends on the final viewport.
    fitHeight();
    focusFirstError();
}

void RecordFormDialog::clearErrors()
{
    m_binder.clear();
    // Also clears errors set by validate() on fields that have no server key.
    for (const auto &f : std::as_const(m_fields)) {
        if (f)
            f->setError(std::nullopt);
    }
    m_formError->clear();
    m_errorBox->hide();
}

QString RecordFormDialog::formError() const { return m_errorBox->isVisibleTo(this) ? m_formError->text() : QString(); }

// The topmost field showing an error is scrolled into view and gets the focus.
void RecordFormDialog::focusFirstError()
{
    FormFieldBase *first = nullptr;
    int firstY = 0;
    for (const auto &f : std::as_const(m_fields)) {
        if (!f || !f->hasError() || !f->isVisibleTo(m_body))
            continue;
        // Positions are compared in the body's coordinates, so nested fields can be ranked and the
        // order of registration does not decide. Errors at 120 and 40 give the one at 40; at equal
        // heights, as in a side-by-side pair, the field registered first wins.
        const int y = f->mapTo(m_body, QPoint(0, 0)).y();
        if (!first || y < firstY) {
            first = f;
            firstY = y;
        }
    }
    if (!first)
        return;
    m_scroll->ensureWidgetVisible(first, 0, 24);
    if (QWidget *input = first->input())
        input->setFocus(Qt::OtherFocusReason);
}

// ---- Closing -----------------------------------------------------------------------------------

void RecordFormDialog::reject()
{
    // Esc, the title bar's close (through closeEvent) and close() all come here.
    if (m_saving || m_asking)
        return;
    if (isDirty()) {
        // Returns at its first wait, so reject() ends with the dialog still open; the answer
        // closes it later.
        askBeforeDiscarding();
        return;
    }
    QDialog::reject();
}

QCoro::Task<void> RecordFormDialog::askBeforeDiscarding()
{
    QPointer<RecordFormDialog> self(this);
    // Set before the wait, so a second Esc cannot stack another question and a save cannot start
    // under it.
    m_asking = true;
    ConfirmOptions question;
    question.title = QStringLiteral("Yadda saxlanılmamış dəyişikliklər");
    question.text = QStringLiteral("Formada yadda saxlanılmamış dəyişikliklər var. Bağlasanız, onlar itəcək.");
    question.noText = QStringLiteral("Geri");
    question.yesText = QStringLiteral("Bağla");
    question.objectName = QStringLiteral("discardQuestion");
    const bool discard = co_await confirmAction(this, question);
    if (!self)
        co_return;
    m_asking = false;
    // Calls the base class directly: this class's reject() would find the form still dirty and ask
    // again.
    if (discard)
        QDialog::reject();
}

// Gives true only for a dialog that finished as accepted and still exists. The pointer is taken by
// value, so the coroutine keeps its own copy across the wait.
QCoro::Task<bool> RecordFormDialog::openAndWait(QPointer<RecordFormDialog> dialog)
{
    if (!dialog)
        co_return false;
    // Unlike exec(), open() returns at once, and the coroutine does the waiting without a nested
    // event loop.
    dialog->open();
    // A dialog deleted while open (with its parent) ends the wait too, once it is wholly gone.
    SignalOrEnd closed(dialog.data(), &QDialog::finished, EndResume::later);
    const bool came = co_await closed;
    // came is false when the dialog ended without finishing. The pointer is tested again because
    // the dialog can also go between the signal and this line.
    co_return came && dialog && dialog->result() == QDialog::Accepted;
}

} // namespace dersova
