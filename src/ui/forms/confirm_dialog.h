#pragma once
// A question before an action: a title, a text, a "no" button and a "yes" button (a red "Sil"
// for destructive actions). Non-blocking: the caller awaits the answer.
// Object names: the dialog's (default "confirmDialog"), "confirmNo", "confirmYes".
#include <QCoro/QCoroTask>
#include <QString>

class QWidget;

namespace dersova {

struct ConfirmOptions {
    QString title;
    QString text;
    QString noText;
    QString yesText = QStringLiteral("Sil");
    bool destructive = true;  // the yes button red
    QString objectName = QStringLiteral("confirmDialog");
};

// True when the user chose the yes button; false for the no button, Esc or closing.
QCoro::Task<bool> confirmAction(QWidget *parent, ConfirmOptions options);

// The question before deleting: buttons `noText` and a red "Sil".
QCoro::Task<bool> confirmDestructive(QWidget *parent, QString title, QString text, QString noText);

} // namespace dersova
