#include "ui/forms/confirm_dialog.h"

#include "core/utils/signal_or_end.h"
#include "ui/forms/record_form_dialog.h"
#include "ui/theme/stylesheet.h"
#include "ui/widgets/form_field.h"

#include <QCoro/QCoroSignal>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace dersova {

namespace {

struct Question {
    QPointer<QDialog> dialog;
    QVBoxLayout *layout;
    QPushButton *no;
    QPushButton *yes;
};

// The dialog of a question, not opened yet: the heading, the text, then the buttons (anything
// inserted before the last item of `layout` goes above the buttons).
Question makeQuestion(QWidget *parent, const ConfirmOptions &options)
{
    Question q;
    q.dialog = new QDialog(parent);
    QDialog *dialog = q.dialog;
    dialog->setObjectName(options.objectName);
    dialog->setWindowTitle(options.title);
    // Deleted after the answer, not on close: the awaited signal resumes this coroutine through a
    // queued call to the dialog, which a deletion posted on close would cancel.
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(12);
    auto *heading = new QLabel(options.title);
    setTextStyle(heading, TextRole::titleLarge);
    auto *body = new QLabel(options.text);
    body->setWordWrap(true);
    body->setMinimumWidth(360);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *no = new QPushButton(options.noText);
    no->setObjectName(QStringLiteral("confirmNo"));
    setButtonVariant(no, ButtonVariant::text);
    auto *yes = new QPushButton(options.yesText);
    yes->setObjectName(QStringLiteral("confirmYes"));
    setButtonVariant(yes, options.destructive ? ButtonVariant::danger : ButtonVariant::filled);
    // Enter answers "no": a destructive step needs a deliberate press.
    no->setDefault(true);
    yes->setAutoDefault(false);
    buttons->addWidget(no);
    buttons->addWidget(yes);
    layout->addWidget(heading);
    layout->addWidget(body);
    layout->addLayout(buttons);
    QObject::connect(no, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(yes, &QPushButton::clicked, dialog, &QDialog::accept);
    q.layout = layout;
    q.no = no;
    q.yes = yes;
    return q;
}

// Enter in the reason presses the yes button (when it may be pressed); Shift+Enter is a new line.
class EnterPresses : public QObject {
public:
    EnterPresses(QObject *parent, QPushButton *button) : QObject(parent), m_button(button) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || (key->modifiers() & Qt::ShiftModifier))
            return false;
        if (m_button && m_button->isEnabled())
            m_button->click();
        return true;
    }

private:
    QPointer<QPushButton> m_button;
};

} // namespace

QCoro::Task<bool> dialogAccepted(QPointer<QDialog> dialog)
{
    if (!dialog)
        co_return false;
    dialog->open();
    SignalOrEnd closed(dialog.data(), &QDialog::finished, EndResume::later);
    const bool ended = co_await closed;
    co_return ended && dialog && dialog->result() == QDialog::Accepted;
}

QCoro::Task<bool> confirmAction(QWidget *parent, ConfirmOptions options)
{
    QPointer<QDialog> dialog = makeQuestion(parent, options).dialog;
    const bool yes = co_await dialogAccepted(dialog);
    if (dialog)
        dialog->deleteLater();
    co_return yes;
}

QCoro::Task<bool> confirmDestructive(QWidget *parent, QString title, QString text, QString noText)
{
    ConfirmOptions options;
    options.title = std::move(title);
    options.text = std::move(text);
    options.noText = std::move(noText);
    return confirmAction(parent, std::move(options));
}

QCoro::Task<std::optional<QString>> confirmWithReason(QWidget *parent, ConfirmOptions options, ReasonInput input)
{
    const Question q = makeQuestion(parent, options);
    QPointer<QDialog> dialog = q.dialog;
    auto *reason = new FormTextArea(input.label, input.lines);
    reason->setObjectName(QStringLiteral("confirmReason"));
    reason->setHelperText(input.note);
    q.layout->insertWidget(q.layout->count() - 1, reason);
    QPushButton *yes = q.yes;
    auto update = [yes, reason] { yes->setEnabled(!reason->text().trimmed().isEmpty()); };
    QObject::connect(reason, &FormTextArea::textChanged, yes, update);
    update();
    // Enter answers yes here (a reason was written on purpose); the dialog's default follows it.
    setMainButton(dialog, yes);
    reason->textEdit()->installEventFilter(new EnterPresses(reason, yes));
    QCoro::Task<bool> waiting = dialogAccepted(dialog);
    reason->textEdit()->setFocus(Qt::OtherFocusReason);
    const bool accepted = co_await std::move(waiting);
    std::optional<QString> answer;
    if (accepted && dialog) {
        const QString text = reason->text().trimmed();
        if (!text.isEmpty())
            answer = text;
    }
    if (dialog)
        dialog->deleteLater();
    co_return answer;
}

} // namespace dersova
