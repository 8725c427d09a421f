/*
 * Runs a modal dialog with two pages in one stack: a form for email, phone and password, and a
 * success page that shows the credentials with copy buttons. Submitting checks the form locally,
 * then posts it to the record's account endpoint without blocking the event loop. A failure
 * becomes a line in the error box and leaves the form open for another try; a success stores the
 * login, password and created flag before the second page is built. While a request runs, the busy
 * flag holds off a second submit, a regenerated password and closing.
 */
#include "features/account/account_creation_dialog.h"

#include "ui/forms/record_form_dialog.h"

#include "ui/forms/dialog_fit.h"
#include "core/errors/failures.h"
#include "core/validators/app_validators.h"
#include "data/remote/api_client.h"
#include "features/account/account_form_parts.h"
#include "ui/icons/icons.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/stylesheet.h"
#include "ui/widgets/progress_ring.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace dersova {

using account::ErrorBox;
using account::LabeledInput;

// A value other than student is labelled as a teacher, so a third enum value would need its own
// branch here and in the path built by submit.
QString accountTargetLabel(AccountTarget target)
{
    return target == AccountTarget::student ? QStringLiteral("Tələbə") : QStringLiteral("Müəllim");
}

// Each position is drawn independently, so characters may repeat and no mix of letters and digits
// is promised. The length of 8 clears the minimum of 6 that submit checks.
QString AccountCreationDialog::generatePassword()
{
    const QString alphabet = QString::fromLatin1(passwordAlphabet);
    QString out;
    out.reserve(passwordLength);
    // bounded(n) returns 0 to n - 1: the alphabet has 57 characters, so the index runs from 0 to
    // 56 and at() stays in range.
    for (int i = 0; i < passwordLength; ++i)
        out.append(alphabet.at(static_cast<int>(QRandomGenerator::system()->bounded(alphabet.size()))));
    return out;
}

// Looks for fixed fragments, matched with case; the first branch that fits wins, and short text
// that fits none is shown as it came.
QString AccountCreationDialog::errorText(const QString &raw, AccountTarget target)
{
    if (raw.contains(QStringLiteral("artıq hesabı var")))
        return QStringLiteral("Bu ") + accountTargetLabel(target).toLower() + QStringLiteral("nin artıq hesabı var");
    if (raw.contains(QStringLiteral("unique")) || raw.contains(QStringLiteral("taken")))
        return QStringLiteral("Bu email və ya telefon artıq başqa hesab tərəfindən istifadə olunur");
    // Unrecognised text is capped: 250 characters are cut to the first 200, while exactly 200 pass
    // whole. Because the cut comes last, a known fragment far into a long text is still found.
    if (raw.size() > 200)
        return raw.left(200);
    return raw;
}

// Builds only the form page; the success page waits until there is a login to show. The email and
// phone passed in are editable starting values. The client is held by a QPointer, so one destroyed
// before submit reads as null there.
AccountCreationDialog::AccountCreationDialog(HttpClient *client, const QString &email, const QString &phone,
                                             const QString &name, AccountTarget target, const QString &uuid,
                                             QWidget *parent)
    : QDialog(parent), m_client(client), m_name(name), m_target(target), m_uuid(uuid)
{
    setObjectName(QStringLiteral("accountCreationDialog"));
    setWindowTitle(QStringLiteral("Login hesabı yarat"));
    setModal(true);
    setMaximumWidth(480);
    setMinimumWidth(440);
    const AppTheme &theme = AppTheme::current();

    auto *outer = new QVBoxLayout(this);
    fitHeightToContent(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget;
    outer->addWidget(m_stack);

    // ---- form view
    auto *form = new QWidget;
    form->setObjectName(QStringLiteral("accountFormView"));
    auto *v = new QVBoxLayout(form);
    v->setContentsMargins(24, 22, 24, 20);
    v->setSpacing(14);
    m_close = account::addDialogHeader(this, v, QStringLiteral("key"), QStringLiteral("Login hesabı yarat"),
                                       accountTargetLabel(target) + QStringLiteral(": ") + name);
    v->addWidget(account::makeNote(QStringLiteral("info"),
                                   QStringLiteral("Yaradılan login məlumatlarını tələbəyə təqdim edin. Email VƏ YA telefon mütləqdir."),
                                   fixedColor(FixedColors::indigo), QStringLiteral("accountNote")));
    m_email = new LabeledInput(QStringLiteral("Email (opsional)"), QStringLiteral("accountEmail"));
    m_email->edit()->setText(email);
    m_phone = new LabeledInput(QStringLiteral("Telefon (opsional)"), QStringLiteral("accountPhone"));
    m_phone->edit()->setPlaceholderText(QStringLiteral("+994501234567"));
    m_phone->edit()->setText(phone);
    m_passwordField = new LabeledInput(QStringLiteral("Şifrə *"), QStringLiteral("accountPassword"));
    m_passwordField->setHelper(QStringLiteral("Minimum 6 simvol"));
    m_passwordField->addLeadingIcon(QStringLiteral("lock"));
    // The form can be submitted without typing a password, but this one can be overwritten by
    // hand, which is why submit still checks its length.
    m_passwordField->edit()->setText(generatePassword());
    // Trailing actions fill from the edge inwards: the eye first, so it sits at the very end.
    m_passwordField->addVisibilityToggle();
    auto *regen = new QAction(Icons::icon(QStringLiteral("refresh"), theme.mutedTextColor, 20), QString(), m_passwordField->edit());
    regen->setObjectName(QStringLiteral("accountPasswordRegenerate"));
    regen->setToolTip(QStringLiteral("Yeni şifrə generate et"));
    m_passwordField->edit()->addAction(regen, QLineEdit::TrailingPosition);
    // Replaces whatever the field holds, typed text included, except while a request with the
    // earlier password is running.
    connect(regen, &QAction::triggered, this, [this] {
        if (!m_busy)
            m_passwordField->edit()->setText(generatePassword());
    });
    v->addWidget(m_email);
    v->addWidget(m_phone);
    v->addWidget(m_passwordField);
    m_error = new ErrorBox(QStringLiteral("accountError"));
    v->addWidget(m_error);

    const account::DialogButtons buttons = account::addDialogButtons(v, QStringLiteral("Yarat"), QStringLiteral("key"),
                                                   QStringLiteral("accountCancelButton"), QStringLiteral("accountCreateButton"));
    m_cancel = buttons.cancel;
    m_ring = buttons.ring;
    m_create = buttons.submit;
    m_stack->addWidget(form);

    // reject is virtual, so this reaches the override below with its busy and created checks.
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // submit runs at once up to its first wait and continues on its own afterwards; dropping the
    // returned task does not cancel it.
    connect(m_create, &QPushButton::clicked, this, [this] { submit(); });
    setMainButton(this, m_create);
}

// Cancel, Escape, the header's cross and the window's close button all end here, since QDialog
// turns a close event into reject.
void AccountCreationDialog::reject()
{
    if (m_busy)
        return;  // nothing closes the dialog while the request runs
    if (m_created) {
        accept();  // closing the success view still reports the account
        return;
    }
    QDialog::reject();
}

// submit calls this with true just before the request and with false once the dialog is known to
// be alive. Disabling the widgets is not enough by itself: Escape and the window's close button
// bypass them and are stopped by m_busy in reject.
void AccountCreationDialog::setBusy(bool busy)
{
    m_busy = busy;
    for (QWidget *w : {static_cast<QWidget *>(m_email), static_cast<QWidget *>(m_phone),
                       static_cast<QWidget *>(m_passwordField), static_cast<QWidget *>(m_cancel),
                       static_cast<QWidget *>(m_create), static_cast<QWidget *>(m_close)})
        w->setEnabled(!busy);
    m_create->setText(busy ? QStringLiteral("Yaranır...") : QStringLiteral("Yarat"));
    m_ring->setVisible(busy);
}

// After co_await the dialog may have been destroyed, for example with its parent. Results are
// therefore gathered in locals, which live in the coroutine's frame, and members are touched again
// only after the self check.
QCoro::Task<void> AccountCreationDialog::submit()
{
    if (m_busy)
        co_return;
    QPointer<AccountCreationDialog> self(this);
    m_error->setText(QString());

    // Local validation.
    const QString email = m_email->text().trimmed();
    const QString phone = m_phone->text().trimmed();
    // Unlike email and phone, the password is not trimmed: spaces around it count towards its
    // length and are sent.
    const QString password = m_passwordField->text();
    // Old marks are cleared and all three fields checked before leaving, so one click marks every
    // wrong field and a corrected one loses its error.
    bool ok = true;
    m_email->setError(QString());
    m_phone->setError(QString());
    m_passwordField->setError(QString());
    if (!email.isEmpty()) {
        if (auto e = AppValidators::email(email)) {
            m_email->setError(*e);
            ok = false;
        }
    }
    if (!phone.isEmpty()) {
        if (auto e = AppValidators::phone(phone, false)) {
            m_phone->setError(*e);
            ok = false;
        }
    }
    if (password.isEmpty()) {
        m_passwordField->setError(QStringLiteral("Şifrə mütləqdir"));
        ok = false;
    } else if (password.size() < 6) {
        m_passwordField->setError(QStringLiteral("Minimum 6 simvol"));
        ok = false;
    }
    if (!ok)
        co_return;
    // Both values were trimmed, so a phone of two spaces with no email also stops here. The
    // message concerns both fields and goes to the box instead of under one of them.
    if (email.isEmpty() && phone.isEmpty()) {
        m_error->setText(QStringLiteral("Email və ya telefon mütləqdir"));
        co_return;
    }
    if (!m_client) {
        m_error->setText(QStringLiteral("Server ilə əlaqə qurula bilmir"));
        co_return;
    }

    setBusy(true);
    // Percent-encoding keeps the uuid a single path segment: for a student, "a/b" gives
    // /students/a%2Fb/account.
    const QString path = (m_target == AccountTarget::student ? QStringLiteral("/students/") : QStringLiteral("/teachers/"))
        + QString::fromLatin1(QUrl::toPercentEncoding(m_uuid)) + QStringLiteral("/account");
    // A blank contact leaves its key out of the body instead of being sent as an empty string.
    QJsonObject body;
    if (!email.isEmpty())
        body.insert(QStringLiteral("email"), email);
    if (!phone.isEmpty())
        body.insert(QStringLiteral("phone"), phone);
    body.insert(QStringLiteral("password"), password);

    QString raw;
    QJsonObject data;
    bool success = false;
    try {
        const HttpResponse response = co_await m_client->post(path, body);
        ensureSuccess(response);
        // toObject() and value() give empty results for a body of another shape, so the one
        // isObject test covers a body that is no object, a missing key and a null. The exception
        // it throws ends in the std::exception handler below.
        const QJsonValue d = response.body.toObject().value(QStringLiteral("data"));
        if (!d.isObject())
            throw std::runtime_error("Cavabda \"data\" yoxdur");
        data = d.toObject();
        success = true;
    } catch (const TransportError &e) {
        // A refusal carries the server's own words in "message".
        const QString message = e.response() ? e.response()->body.toObject().value(QStringLiteral("message")).toString() : QString();
        // Prefers the server's message; a bad response without one shows its status, such as
        // "Server xətası: 500", or the exception's text if there is no status. Other kinds give
        // the hint to check the connection.
        if (!message.isEmpty())
            raw = message;
        else if (e.kind() == TransportErrorKind::BadResponse)
            raw = e.status() ? QStringLiteral("Server xətası: ") + QString::number(*e.status()) : e.message();
        else
            raw = QStringLiteral("Server ilə əlaqə qurula bilmir. İnternet bağlantınızı yoxlayın.");
    } catch (const Failure &f) {
        raw = f.message();
    } catch (const std::exception &e) {
        raw = QString::fromUtf8(e.what());
    }
    // Must come before any member access: self turns null when the dialog is destroyed, while this
    // would dangle.
    if (!self)
        co_return;
    setBusy(false);
    if (!success) {
        m_error->setText(errorText(raw, m_target));
        co_return;
    }
    // The login comes from the server's answer, not from the form; the phone is used only when the
    // answer has no email. The password is the local copy that was sent.
    const QString loginEmail = data.value(QStringLiteral("email")).toString();
    m_login = loginEmail.isEmpty() ? data.value(QStringLiteral("phone")).toString() : loginEmail;
    m_password = password;
    // Set before the success page appears, because from here on reject closes the dialog as
    // accepted.
    m_created = true;
    showSuccess();
}

void AccountCreationDialog::copy(const QString &text, const QString &what)
{
    QApplication::clipboard()->setText(text);
    account::showBar(this, what + QStringLiteral(" kopyalandı"), fixedColor(FixedColors::successBar), 2000);
}

// Expects m_login and m_password to be set, as the rows copy them while being built. The form page
// stays in the stack, out of sight.
void AccountCreationDialog::showSuccess()
{
    const AppTheme &theme = AppTheme::current();
    const QColor green = fixedColor(FixedColors::success);
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("accountSuccessView"));
    auto *v = new QVBoxLayout(view);
    v->setContentsMargins(24, 24, 24, 20);
    v->setSpacing(12);

    auto *check = new QLabel;
    check->setFixedSize(64, 64);
    check->setAlignment(Qt::AlignCenter);
    check->setPixmap(Icons::pixmap(QStringLiteral("check_circle"), green, 36));
    // A radius of 32, half of the 64-pixel side, turns the square into a circle.
    check->setStyleSheet(QStringLiteral("background: rgba(%1,%2,%3,0.12); border-radius: 32px;")
                             .arg(green.red()).arg(green.green()).arg(green.blue()));
    v->addWidget(check, 0, Qt::AlignHCenter);
    auto *title = new QLabel(QStringLiteral("Hesab yaradıldı"));
    title->setObjectName(QStringLiteral("accountSuccessTitle"));
    setTextStyle(title, TextRole::headlineSmall);
    v->addWidget(title, 0, Qt::AlignHCenter);
    auto *who = new QLabel(accountTargetLabel(m_target) + QStringLiteral(": ") + m_name);
    setTextTone(who, TextTone::muted);
    v->addWidget(who, 0, Qt::AlignHCenter);

    auto *warn = new QFrame;
    warn->setObjectName(QStringLiteral("accountCopyWarning"));
    const QColor amber = fixedColor(FixedColors::warning);
    // arg() replaces every occurrence of a marker, so three calls fill both background and border.
    // The selector names the frame because QLabel derives from QFrame, and the labels inside would
    // otherwise match too.
    warn->setStyleSheet(QStringLiteral("QFrame#accountCopyWarning { background: rgba(%1,%2,%3,0.10); border: 1px solid rgba(%1,%2,%3,0.30); border-radius: 10px; }")
                            .arg(amber.red()).arg(amber.green()).arg(amber.blue()));
    auto *wl = new QVBoxLayout(warn);
    wl->setContentsMargins(12, 10, 12, 10);
    auto *w1 = new QLabel(QStringLiteral("Bu məlumatları indi kopyalayın!"));
    QFont bf = w1->font();
    bf.setBold(true);
    w1->setFont(bf);
    auto *w2 = new QLabel(QStringLiteral("Şifrə yenidən göstərilməyəcək. Tələbəyə təqdim edin."));
    w2->setWordWrap(true);
    for (QLabel *l : {w1, w2})
        l->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;").arg(fixedColor(FixedColors::amberBar).name()));
    wl->addWidget(w1);
    wl->addWidget(w2);
    v->addWidget(warn);

    // Builds one card and appends it to the page, so the order of the calls is the order on
    // screen. The object names derive from name: accountLoginValue also gives accountLoginValueRow
    // and accountLoginValueCopy.
    auto credentialRow = [&](const QString &label, const QString &icon, const QString &value, bool mono,
                             const QString &name) {
        auto *row = new QFrame;
        row->setObjectName(name + QStringLiteral("Row"));
        row->setStyleSheet(QStringLiteral("QFrame#%1Row { background: %2; border-radius: 10px; }").arg(name, theme.surfaceVariantColor.name()));
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(12, 8, 8, 8);
        auto *ic = new QLabel;
        ic->setPixmap(Icons::pixmap(icon, theme.mutedTextColor, 18));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto *cap = new QLabel(label);
        setTextStyle(cap, TextRole::labelMedium);
        auto *val = new QLabel(value);
        val->setObjectName(name);
        val->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Without this, a typed password such as "<b>x" could be read as markup and shown
        // incomplete.
        val->setTextFormat(Qt::PlainText);
        if (mono) {
            QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
            f.setPixelSize(15);
            f.setBold(true);
            f.setLetterSpacing(QFont::AbsoluteSpacing, 2);
            val->setFont(f);
        } else {
            setTextStyle(val, TextRole::titleMedium);
        }
        texts->addWidget(cap);
        texts->addWidget(val);
        auto *btn = new QToolButton;
        btn->setObjectName(name + QStringLiteral("Copy"));
        btn->setIcon(Icons::icon(QStringLiteral("content_copy"), theme.mutedTextColor, 18));
        btn->setToolTip(QStringLiteral("Kopyala"));
        btn->setAutoRaise(true);
        // value and label are copied into the handler, since the references end with the call that
        // builds the row.
        connect(btn, &QToolButton::clicked, this, [this, value, label] { copy(value, label); });
        h->addWidget(ic);
        h->addLayout(texts, 1);
        h->addWidget(btn);
        v->addWidget(row);
        return val;
    };
    m_successLogin = credentialRow(QStringLiteral("Login"), QStringLiteral("person"), m_login, false, QStringLiteral("accountLoginValue"));
    m_successPassword = credentialRow(QStringLiteral("Şifrə"), QStringLiteral("lock"), m_password, true, QStringLiteral("accountPasswordValue"));

    auto *all = new QPushButton(QStringLiteral("Hamısını birlikdə kopyala"));
    all->setObjectName(QStringLiteral("accountCopyAllButton"));
    all->setIcon(Icons::icon(QStringLiteral("content_copy"), theme.textColor, 18));
    setButtonVariant(all, ButtonVariant::outlined);
    // Puts three lines on the clipboard: the name, the login and the password.
    connect(all, &QPushButton::clicked, this, [this] {
        copy(m_name + QStringLiteral("\nLogin: ") + m_login + QStringLiteral("\nŞifrə: ") + m_password,
             QStringLiteral("Bütün məlumatlar"));
    });
    v->addWidget(all);
    auto *close = new QPushButton(QStringLiteral("Bağla"));
    close->setObjectName(QStringLiteral("accountDoneButton"));
    setButtonVariant(close, ButtonVariant::filled);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    v->addWidget(close);

    m_stack->addWidget(view);
    m_stack->setCurrentWidget(view);
    setMainButton(this, close);
    adjustSize();
}

// The returned pointer is valid only until the dialog closes and deletes itself, so a caller that
// keeps it needs a QPointer.
AccountCreationDialog *AccountCreationDialog::showDialog(QWidget *parent, HttpClient *client, const QString &email,
                                                   const QString &phone, const QString &name, AccountTarget target,
                                                   const QString &uuid, std::function<void(bool)> onClosed)
{
    auto *dialog = new AccountCreationDialog(client, email, phone, name, target, uuid, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Calling an empty std::function throws, so the signal is connected only when a callback was
    // given.
    if (onClosed)
        connect(dialog, &QDialog::finished, dialog, [onClosed](int result) { onClosed(result == QDialog::Accepted); });
    dialog->open();
    return dialog;
}

} // namespace dersova
