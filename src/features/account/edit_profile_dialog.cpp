/*
 * Runs the profile form: it shows a spinner until the controller has a user, then copies that
 * user's name, e-mail and phone into the fields once, while the photo follows later changes. Text
 * edits go through save(), photo changes through pickPhoto() and deletePhoto(). The two paths have
 * separate busy flags, so a photo request and a save can overlap. Each of these coroutines holds a
 * QPointer to the dialog and checks it after waiting, before it touches a member. Field errors
 * from the server are kept in m_serverErrors and shown by the same validate() that applies the
 * local rules.
 */
#include "features/account/edit_profile_dialog.h"

#include "ui/forms/record_form_dialog.h"

#include "core/errors/outcome.h"
#include "ui/forms/dialog_fit.h"
#include "core/validators/app_validators.h"
#include "features/account/account_form_parts.h"
#include "features/auth/auth_controller.h"
#include "ui/icons/icons.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/stylesheet.h"
#include "ui/widgets/avatar_with_fallback.h"
#include "ui/widgets/photo_upload_widget.h"
#include "ui/widgets/progress_ring.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace dersova {

using account::ErrorBox;
using account::LabeledInput;

namespace {
// Rethrows the stored exception to get its type back, since an exception_ptr cannot be read
// directly. Failure is caught first so that its own text is used. The pointer must not be null, so
// the callers test it before they come here.
QString errorTextOf(std::exception_ptr e)
{
    try {
        std::rethrow_exception(e);
    } catch (const Failure &f) {
        return f.toString();
    } catch (const std::exception &x) {
        return QString::fromUtf8(x.what());
    } catch (...) {
        return QStringLiteral("Naməlum xəta");
    }
}
} // namespace

// Builds both pages, connects the buttons and ends with a direct onStateChanged() call, because a
// user who is already signed in may send no further signal. With a null controller the dialog
// stays on the spinner page.
EditProfileDialog::EditProfileDialog(AuthController *controller, const QUrl &baseUrl, QWidget *parent)
    : QDialog(parent), m_controller(controller), m_baseUrl(baseUrl), m_cacheBust(QDateTime::currentMSecsSinceEpoch())
{
    setObjectName(QStringLiteral("editProfileDialog"));
    setWindowTitle(QStringLiteral("Profilim"));
    setModal(true);
    // With the minimum set at the end, the width can range from 420 to 460 px.
    setMaximumWidth(460);
    const AppTheme &theme = AppTheme::current();

    auto *outer = new QVBoxLayout(this);
    fitHeightToContent(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The order of adding matters: onStateChanged() picks the pages by index, 0 for the spinner
    // and 1 for the form.
    m_stack = new QStackedWidget;
    outer->addWidget(m_stack);

    // Shown while nobody is signed in.
    auto *waiting = new QWidget;
    auto *wl = new QVBoxLayout(waiting);
    wl->setContentsMargins(40, 40, 40, 40);
    wl->addWidget(new ProgressRing(32), 0, Qt::AlignCenter);
    m_stack->addWidget(waiting);

    auto *form = new QWidget;
    form->setObjectName(QStringLiteral("profileFormView"));
    auto *v = new QVBoxLayout(form);
    v->setContentsMargins(24, 22, 24, 20);
    v->setSpacing(14);
    m_close = account::addDialogHeader(this, v, QStringLiteral("person"), QStringLiteral("Profilim"),
                                       QStringLiteral("Adınızı və əlaqə məlumatlarınızı yeniləyin"));

    // Photo section.
    auto *photoRow = new QHBoxLayout;
    photoRow->setSpacing(16);
    m_avatar = new AvatarWithFallback(QString(), std::nullopt, baseUrl, 44, theme.brandColor);
    m_avatar->setObjectName(QStringLiteral("profileAvatar"));
    m_avatar->setInitialPixelSize(30);
    // The veil is a child of the avatar and is placed by hand, not by a layout. Its side of 88 px
    // is twice the 44 px corner radius, which makes it a circle.
    m_veil = new QWidget(m_avatar);
    m_veil->setGeometry(0, 0, 88, 88);
    m_veil->setStyleSheet(QStringLiteral("background: rgba(0,0,0,0.4); border-radius: 44px;"));
    auto *vl = new QVBoxLayout(m_veil);
    auto *veilRing = new ProgressRing(28);
    veilRing->setColor(fixedColor(FixedColors::white));
    vl->addWidget(veilRing, 0, Qt::AlignCenter);
    m_veil->hide();
    photoRow->addWidget(m_avatar, 0, Qt::AlignTop);
    auto *photoTexts = new QVBoxLayout;
    photoTexts->setSpacing(4);
    auto *pt = new QLabel(QStringLiteral("Profil şəkli"));
    setTextStyle(pt, TextRole::titleMedium);
    auto *ps = new QLabel(QStringLiteral("PNG/JPG/WebP • maks. 5 MB"));
    setTextStyle(ps, TextRole::labelSmall);
    setTextTone(ps, TextTone::tertiary);
    auto *pb = new QHBoxLayout;
    pb->setSpacing(8);
    m_pick = new QPushButton(QStringLiteral("Şəkil seç"));
    m_pick->setObjectName(QStringLiteral("profilePhotoPick"));
    setButtonVariant(m_pick, ButtonVariant::tonal);
    m_remove = new QPushButton(QStringLiteral("Sil"));
    m_remove->setObjectName(QStringLiteral("profilePhotoDelete"));
    setButtonVariant(m_remove, ButtonVariant::dangerOutlined);
    pb->addWidget(m_pick);
    pb->addWidget(m_remove);
    pb->addStretch(1);
    photoTexts->addWidget(pt);
    photoTexts->addWidget(ps);
    photoTexts->addLayout(pb);
    photoRow->addLayout(photoTexts, 1);
    v->addLayout(photoRow);

    m_name = new LabeledInput(QStringLiteral("Tam ad"), QStringLiteral("profileFullName"));
    m_name->setHelper(QStringLiteral("Sidebar və hesabatlarda görünəcək"));
    m_email = new LabeledInput(QStringLiteral("Email"), QStringLiteral("profileEmail"));
    m_phone = new LabeledInput(QStringLiteral("Telefon"), QStringLiteral("profilePhone"));
    m_phone->edit()->setPlaceholderText(QStringLiteral("+994501234567"));
    v->addWidget(m_name);
    v->addWidget(m_email);
    v->addWidget(m_phone);
    m_error = new ErrorBox(QStringLiteral("profileError"));
    v->addWidget(m_error);

    const account::DialogButtons buttons = account::addDialogButtons(v, QStringLiteral("Yadda saxla"), QStringLiteral("check"),
                                                   QStringLiteral("profileCancel"), QStringLiteral("profileSave"));
    m_cancel = buttons.cancel;
    m_ring = buttons.ring;
    m_save = buttons.submit;
    m_stack->addWidget(form);

    // reject() is virtual, so this reaches the override below and does nothing while a request
    // runs.
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    setMainButton(this, m_save);  // Enter saves; the photo buttons take Space and clicks only
    connect(m_pick, &QPushButton::clicked, this, [this] { pickPhoto(); });
    connect(m_remove, &QPushButton::clicked, this, [this] { deletePhoto(); });
    if (controller)
        connect(controller, &AuthController::stateChanged, this, &EditProfileDialog::onStateChanged);
    onStateChanged();
    setMinimumWidth(420);
}

// Cancel, Escape and closing the window all arrive here, so ignoring the call keeps the dialog
// open during a save or a photo request. accept() does not pass through here, so a finished save
// still closes the dialog while a photo is under way.
void EditProfileDialog::reject()
{
    if (!m_busy && !m_photoBusy)
        QDialog::reject();
}

// Losing the user while the dialog is open brings the spinner back. The typed text stays in the
// hidden fields, since fillOnce() fills them a single time.
void EditProfileDialog::onStateChanged()
{
    const User *user = m_controller ? m_controller->user() : nullptr;
    m_stack->setCurrentIndex(user ? 1 : 0);
    if (!user)
        return;
    fillOnce();
    refreshPhoto();
}

// Needs a signed-in user: neither m_controller nor user() is checked here, because
// onStateChanged() has already returned without one. The flag keeps later state changes from
// overwriting what is being typed.
void EditProfileDialog::fillOnce()
{
    if (m_filled)
        return;
    const User *user = m_controller->user();
    m_filled = true;
    m_name->edit()->setText(user->fullName);
    m_email->edit()->setText(user->email.value_or(QString()));
    m_phone->edit()->setText(user->phone.value_or(QString()));
    // Focus waits for the next turn of the event loop, since the first call comes from the
    // constructor, before the dialog is shown. With the edit as context, the call is dropped if
    // the edit is gone by then.
    QTimer::singleShot(0, m_name->edit(), qOverload<>(&QWidget::setFocus));
}

// Also runs after the waits in pickPhoto() and deletePhoto(), when the controller or the user may
// be gone, so it makes its own check.
void EditProfileDialog::refreshPhoto()
{
    const User *user = m_controller ? m_controller->user() : nullptr;
    if (!user)
        return;
    // An absent path and an empty one both count as no photo.
    const bool hasPhoto = user->avatarPath && !user->avatarPath->isEmpty();
    m_avatar->setName(user->fullName);
    // m_cacheBust goes along with the path, so the avatar gets a new value after an upload even if
    // the path has stayed the same.
    m_avatar->setPhoto(hasPhoto ? user->avatarPath : std::nullopt, m_cacheBust);
    m_pick->setText(hasPhoto ? QStringLiteral("Dəyişdir") : QStringLiteral("Şəkil seç"));
    m_remove->setVisible(hasPhoto);
}

// Works out all three errors before showing them, so the user sees them together. For each field a
// local error wins, and the server's first message is used only when the local rules pass. save()
// calls it before sending, with the server errors cleared, and again after a refusal.
bool EditProfileDialog::validate()
{
    auto first = [this](const char *key) -> QString {
        const QStringList l = m_serverErrors.value(QString::fromLatin1(key));
        return l.isEmpty() ? QString() : l.first();
    };
    QString e1 = AppValidators::required(m_name->text(), QStringLiteral("Ad")).value_or(QString());
    // The length is taken after trimming: " A " counts as 1 and is refused.
    if (e1.isEmpty() && m_name->text().trimmed().size() < 2)
        e1 = QStringLiteral("Ad ən azı 2 simvol olmalıdır");
    if (e1.isEmpty())
        e1 = first("full_name");
    QString e2;
    // E-mail and phone may be left empty; their format is checked only when something is typed.
    if (!m_email->text().trimmed().isEmpty())
        e2 = AppValidators::email(m_email->text().trimmed()).value_or(QString());
    if (e2.isEmpty())
        e2 = first("email");
    QString e3;
    if (!m_phone->text().trimmed().isEmpty())
        e3 = AppValidators::phone(m_phone->text().trimmed(), false).value_or(QString());
    if (e3.isEmpty())
        e3 = first("phone");
    m_name->setError(e1);
    m_email->setError(e2);
    m_phone->setError(e3);
    return e1.isEmpty() && e2.isEmpty() && e3.isEmpty();
}

// Locks the text form during a save. The photo buttons are left alone, as setPhotoBusy() handles
// them.
void EditProfileDialog::setBusy(bool busy)
{
    m_busy = busy;
    // The casts give the list one element type, which the braces need in order to be deduced.
    for (QWidget *w : {static_cast<QWidget *>(m_name), static_cast<QWidget *>(m_email), static_cast<QWidget *>(m_phone),
                       static_cast<QWidget *>(m_cancel), static_cast<QWidget *>(m_save), static_cast<QWidget *>(m_close)})
        w->setEnabled(!busy);
    m_save->setText(busy ? QStringLiteral("Yenilənir...") : QStringLiteral("Yadda saxla"));
    m_ring->setVisible(busy);
}

void EditProfileDialog::setPhotoBusy(bool busy)
{
    m_photoBusy = busy;
    m_veil->setVisible(busy);
    m_pick->setEnabled(!busy);
    m_remove->setEnabled(!busy);
}

// Sends the trimmed fields and closes the dialog on success; a failure leaves it open with the
// text as typed. The busy check stops a second save from starting while one runs.
QCoro::Task<void> EditProfileDialog::save()
{
    if (m_busy || !m_controller)
        co_return;
    // The dialog can be destroyed during the wait. The pointer then turns null and the coroutine
    // ends without using this.
    QPointer<EditProfileDialog> self(this);
    m_error->setText(QString());
    m_serverErrors.clear();
    if (!validate())
        co_return;
    if (QWidget *f = focusWidget())
        f->clearFocus();
    setBusy(true);
    const QString fullName = m_name->text().trimmed();
    const QString email = m_email->text().trimmed();
    const QString phone = m_phone->text().trimmed();
    bool ok = false;
    QString errorText;
    FieldErrors fieldErrors;
    try {
        // Built before the co_await: g++ 12 destroys conditional temporaries inside it twice.
        const std::optional<QString> emailArg = email.isEmpty() ? std::nullopt : std::optional<QString>(email);
        // An empty field is passed as no value, not as an empty string.
        const std::optional<QString> phoneArg = phone.isEmpty() ? std::nullopt : std::optional<QString>(phone);
        ok = co_await m_controller->updateProfile(emailArg, fullName, phoneArg);
        if (!ok)
            errorText = unknownErrorText(QStringLiteral("giriş edilməyib"));
    } catch (const ValidationFailure &f) {
        // Caught before the general case because it alone carries errors by field; other failures
        // give just the text for the error box.
        fieldErrors = f.errors();
        errorText = f.message();
    } catch (...) {
        errorText = failureText(std::current_exception());
    }
    if (!self)
        co_return;
    setBusy(false);
    if (ok) {
        // Read before accept(), which closes the dialog. The bar goes on the parent because the
        // dialog is no longer there to carry it.
        QWidget *anchor = parentWidget();
        accept();
        if (anchor)
            account::showBar(anchor, QStringLiteral("Profil uğurla yeniləndi"), fixedColor(FixedColors::successBar), 2000);
        co_return;
    }
    m_serverErrors = fieldErrors;
    m_error->setText(errorText);
    // Run for its effect on the fields: it now finds the fresh server errors and puts them under
    // their inputs. The result is not needed.
    validate();
}

// The busy state starts only after a file is chosen, so a cancelled choice changes nothing.
QCoro::Task<void> EditProfileDialog::pickPhoto()
{
    if (m_photoBusy || !m_controller)
        co_return;
    QPointer<EditProfileDialog> self(this);
    const QString path = PhotoUploadWidget::pickImageFile(this);
    // The dialog may also go away while the file choice is open, so the pointer is tested here as
    // well as after the upload.
    if (path.isEmpty() || !self)
        co_return;
    setPhotoBusy(true);
    std::exception_ptr error;
    try {
        co_await m_controller->uploadAvatar(path);
    } catch (...) {
        // The error is only stored here and reported further down, once the dialog is known to
        // exist.
        error = std::current_exception();
    }
    if (!self)
        co_return;
    setPhotoBusy(false);
    if (error) {
        account::showBar(this, QStringLiteral("Xəta: ") + errorTextOf(error), fixedColor(FixedColors::errorBar), 3000);
        co_return;
    }
    m_cacheBust = QDateTime::currentMSecsSinceEpoch();
    refreshPhoto();
    account::showBar(this, QStringLiteral("Avatar yükləndi"), fixedColor(FixedColors::successBar), 2000);
}

// Takes the same steps as pickPhoto() without the file choice. On failure the old photo stays on
// show, as refreshPhoto() is not reached.
QCoro::Task<void> EditProfileDialog::deletePhoto()
{
    if (m_photoBusy || !m_controller)
        co_return;
    QPointer<EditProfileDialog> self(this);
    setPhotoBusy(true);
    std::exception_ptr error;
    try {
        co_await m_controller->deleteAvatar();
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return;
    setPhotoBusy(false);
    if (error) {
        account::showBar(this, QStringLiteral("Xəta: ") + errorTextOf(error), fixedColor(FixedColors::errorBar), 3000);
        co_return;
    }
    m_cacheBust = QDateTime::currentMSecsSinceEpoch();
    refreshPhoto();
    account::showBar(this, QStringLiteral("Avatar silindi"), fixedColor(FixedColors::successBar), 2000);
}

void showEditProfileDialog(QWidget *parent, AuthController *controller, const QUrl &baseUrl)
{
    auto *dialog = new EditProfileDialog(controller, baseUrl, parent);
    // The dialog frees itself once closed, so no caller has to keep or delete it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

} // namespace dersova
