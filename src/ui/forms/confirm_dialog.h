#pragma once
// A question before an action: a title, a text, a "no" button and a "yes" button (a red "Sil"
// for destructive actions). Non-blocking: the caller awaits the answer.
// Object names: the dialog's (default "confirmDialog"), "confirmNo", "confirmYes", and the
// reason field "confirmReason".
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>

#include <optional>

class QDialog;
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

// Opens a dialog the caller made and waits for its answer: true when it was accepted. Also resumed
// (false) when the dialog goes with its parent before it was answered. The caller reads the dialog
// and then deletes it (deleteLater; never WA_DeleteOnClose, whose deletion would cancel the resume).
QCoro::Task<bool> dialogAccepted(QPointer<QDialog> dialog);

// True when the user chose the yes button; false for the no button, Esc or closing.
QCoro::Task<bool> confirmAction(QWidget *parent, ConfirmOptions options);

// The question before deleting: buttons `noText` and a red "Sil".
QCoro::Task<bool> confirmDestructive(QWidget *parent, QString title, QString text, QString noText);

// The text input of a question that needs a reason (e.g. a cancellation kept in the audit log).
struct ReasonInput {
    QString label;      // "Ləğv səbəbi *"
    QString note;       // the grey line under it
    int lines = 2;
};

// A question with a reason: the reason field has the focus; the yes button does nothing while the
// reason is blank, and Enter in the field presses it (Shift+Enter starts a new line). The answer is
// the trimmed reason after the yes button; none for the no button, Esc or closing.
QCoro::Task<std::optional<QString>> confirmWithReason(QWidget *parent, ConfirmOptions options, ReasonInput input);

} // namespace dersova
