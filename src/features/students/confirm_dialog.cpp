/*
 * Asks a yes/no question without blocking the event loop and hands the answer back as a bool. The
 * coroutine builds the dialog, opens it and sleeps on its finished signal; the two buttons do no
 * more than reject or accept, and the result code carried by that signal becomes the answer.
 */
#include "features/students/confirm_dialog.h"

#include "ui/theme/stylesheet.h"

#include <QCoro/QCoroSignal>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace dersova {

QCoro::Task<bool> confirmDestructive(QWidget *parent, QString title, QString text, QString noText)
{
    // A parent owns the dialog and may destroy it during the wait, so the pointer clears itself
    // and is tested again before the deletion.
    QPointer<QDialog> dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("confirmDialog"));
    dialog->setWindowTitle(title);
    // Deleted after the answer, not on close: the awaited signal resumes this coroutine through a
    // queued call to the dialog, which a deletion posted on close would cancel.
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(12);
    auto *heading = new QLabel(title);
    setTextStyle(heading, TextRole::titleLarge);
    auto *body = new QLabel(text);
    body->setWordWrap(true);
    body->setMinimumWidth(360);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *no = new QPushButton(noText);
    no->setObjectName(QStringLiteral("confirmNo"));
    setButtonVariant(no, ButtonVariant::text);
    auto *yes = new QPushButton(QStringLiteral("Sil"));
    yes->setObjectName(QStringLiteral("confirmYes"));
    setButtonVariant(yes, ButtonVariant::danger);
    buttons->addWidget(no);
    buttons->addWidget(yes);
    layout->addWidget(heading);
    layout->addWidget(body);
    layout->addLayout(buttons);
    QObject::connect(no, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(yes, &QPushButton::clicked, dialog, &QDialog::accept);
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (dialog)
        dialog->deleteLater();
    // Anything but accept counts as no: Escape ends in reject, so it gives false like the "no"
    // button.
    co_return result == QDialog::Accepted;
}

} // namespace dersova
