#include "ui/forms/confirm_dialog.h"

#include "core/utils/signal_or_end.h"
#include "ui/theme/stylesheet.h"

#include <QCoro/QCoroSignal>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace dersova {

QCoro::Task<bool> confirmAction(QWidget *parent, ConfirmOptions options)
{
    QPointer<QDialog> dialog = new QDialog(parent);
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
    dialog->open();
    // Also resumed when the dialog goes with its parent before it was answered (then: no).
    SignalOrEnd closed(dialog.data(), &QDialog::finished, EndResume::later);
    const bool answered = co_await closed;
    const bool accepted = answered && dialog && dialog->result() == QDialog::Accepted;
    if (dialog)
        dialog->deleteLater();
    co_return accepted;
}

QCoro::Task<bool> confirmDestructive(QWidget *parent, QString title, QString text, QString noText)
{
    ConfirmOptions options;
    options.title = std::move(title);
    options.text = std::move(text);
    options.noText = std::move(noText);
    return confirmAction(parent, std::move(options));
}

} // namespace dersova
