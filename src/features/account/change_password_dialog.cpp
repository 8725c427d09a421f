/*
 * Lets a signed-in user replace the password in a modal dialog with three masked inputs.
 * Submitting checks the inputs locally, awaits the repository's change call and then either closes
 * with a bar on the parent window or shows what went wrong. Errors returned for single fields are
 * kept in m_serverErrors, and the same validation that guards the request runs again to place them
 * under their inputs.
 */
#include "features/account/change_password_dialog.h"

#include "core/errors/outcome.h"
#include "ui/forms/dialog_fit.h"
#include "ui/forms/record_form_dialog.h"
#include "core/validators/app_validators.h"
#include "domain/repositories/auth_repository.h"
#include "features/account/account_form_parts.h"
#include "ui/icons/icons.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/stylesheet.h"
#include "ui/widgets/progress_ring.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace dersova {

using account::ErrorBox;
using account::LabeledInput;

ChangePasswordDialog::ChangePasswordDialog(AuthRepository *repository, QWidget *parent)
    : QDialog(parent), m_repository(repository)
{
    setObjectName(QStringLiteral("changePasswordDialog"));
    setWindowTitle(QStringLiteral("Şifrəni dəyiş"));
    setModal(true);
    setMaximumWidth(460);
    setMinimumWidth(420);
    auto *v = new QVBoxLayout(this);
    fitHeightToContent(this);
    v->setContentsMargins(24, 22, 24, 20);
    v->setSpacing(14);
    m_close = account::addDialogHeader(this, v, QStringLiteral("lock"), QStringLiteral("Şifrəni dəyiş"),
                                       QStringLiteral("Mövcud şifrəni daxil edib yenisini təyin et"));
    m_current = new LabeledInput(QStringLiteral("Cari şifrə"), QStringLiteral("currentPassword"));
    m_current->addVisibilityToggle();
    m_new = new LabeledInput(QStringLiteral("Yeni şifrə"), QStringLiteral("newPassword"));
    m_new->setHelper(QStringLiteral("Minimum 8 simvol"));
    m_new->addVisibilityToggle();
    m_confirm = new LabeledInput(QStringLiteral("Yeni şifrəni təkrar daxil et"), QStringLiteral("confirmPassword"));
    m_confirm->addVisibilityToggle();
    v->addWidget(m_current);
    v->addWidget(m_new);
    v->addWidget(m_confirm);
    m_error = new ErrorBox(QStringLiteral("changePasswordError"));
    v->addWidget(m_error);

    const account::DialogButtons buttons = account::addDialogButtons(v, QStringLiteral("Şifrəni dəyiş"), QStringLiteral("check"),
                                                   QStringLiteral("changePasswordCancel"), QStringLiteral("changePasswordSubmit"));
    m_cancel = buttons.cancel;
    m_ring = buttons.ring;
    m_save = buttons.submit;

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, [this] { submit(); });
    setMainButton(this, m_save);  // Enter anywhere is the button, with its checks
    // Focus is set when the event loop next runs, after the constructor has finished; qOverload<>
    // picks the setFocus without arguments.
    QTimer::singleShot(0, m_current->edit(), qOverload<>(&QWidget::setFocus));
}

// Escape, Cancel and the window's close button arrive here, so the dialog stays open while a
// request runs. Success closes through accept and is not affected.
void ChangePasswordDialog::reject()
{
    if (!m_busy)
        QDialog::reject();
}

// Used twice by submit: before the request with no server errors stored, and after a failure to
// display them. A local error wins over a server error on the same field, and the confirmation has
// only the local check. All three fields are set on each call, so outdated messages disappear.
bool ChangePasswordDialog::validate()
{
    // value() gives an empty list for a missing key, so a field without a server error yields an
    // empty string; of several messages only the first is shown.
    auto first = [this](const char *key) -> QString {
        const QStringList l = m_serverErrors.value(QString::fromLatin1(key));
        return l.isEmpty() ? QString() : l.first();
    };
    QString e1 = AppValidators::required(m_current->text(), QStringLiteral("Cari şifrə")).value_or(QString());
    if (e1.isEmpty())
        e1 = first("current_password");
    // 7 characters are refused and 8 pass; only then is the server's message considered.
    QString e2;
    if (m_new->text().isEmpty())
        e2 = QStringLiteral("Şifrə mütləqdir");
    else if (m_new->text().size() < 8)
        e2 = QStringLiteral("Şifrə minimum 8 simvol olmalıdır");
    else
        e2 = first("new_password");
    const QString e3 = AppValidators::confirmPassword(m_confirm->text(), m_new->text()).value_or(QString());
    m_current->setError(e1);
    m_new->setError(e2);
    m_confirm->setError(e3);
    return e1.isEmpty() && e2.isEmpty() && e3.isEmpty();
}

void ChangePasswordDialog::setBusy(bool busy)
{
    m_busy = busy;
    for (QWidget *w : {static_cast<QWidget *>(m_current), static_cast<QWidget *>(m_new), static_cast<QWidget *>(m_confirm),
                       static_cast<QWidget *>(m_cancel), static_cast<QWidget *>(m_save), static_cast<QWidget *>(m_close)})
        w->setEnabled(!busy);
    m_save->setText(busy ? QStringLiteral("Yenilənir...") : QStringLiteral("Şifrəni dəyiş"));
    m_ring->setVisible(busy);
}

QCoro::Task<void> ChangePasswordDialog::submit()
{
    if (m_busy)
        co_return;
    QPointer<ChangePasswordDialog> self(this);
    m_error->setText(QString());
    // Must be emptied before validate: a refusal left from the last attempt would fail the check
    // again and no new request could go out.
    m_serverErrors.clear();
    if (!validate())
        co_return;
    if (QWidget *f = focusWidget())
        f->clearFocus();
    setBusy(true);
    QString errorText;
    FieldErrors fieldErrors;
    bool ok = false;
    try {
        co_await m_repository->changePassword(m_current->text(), m_new->text());
        ok = true;
    } catch (const ValidationFailure &f) {
        fieldErrors = f.errors();
        errorText = f.message();
    } catch (...) {
        // current_exception() is only set inside a handler, so the text is fetched here and kept
        // in a local.
        errorText = failureText(std::current_exception());
    }
    // The dialog may have been destroyed during the wait, so no member is touched before this
    // check.
    if (!self)
        co_return;
    setBusy(false);
    if (ok) {
        // The parent is read before accept, because showChangePasswordDialog makes the dialog
        // delete itself on closing. The bar hangs on the parent and outlives the dialog; without a
        // parent there is no bar.
        QWidget *anchor = parentWidget();
        accept();
        if (anchor)
            account::showBar(anchor, QStringLiteral("Şifrə uğurla dəyişdirildi"), fixedColor(FixedColors::successBar), 3000);
        co_return;
    }
    // The errors are stored first because validate reads them. Its result is ignored here, as the
    // call only marks the fields.
    m_serverErrors = fieldErrors;
    m_error->setText(errorText);
    validate();
}

// Returns as soon as the dialog is open and reports nothing back to the caller.
void showChangePasswordDialog(QWidget *parent, AuthRepository *repository)
{
    auto *dialog = new ChangePasswordDialog(repository, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

} // namespace dersova
