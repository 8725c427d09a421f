/*
 * Declares a modal dialog that waits for a signed-in user, then lets name, e-mail and phone be
 * saved together while the photo is changed on its own. Controller changes enter at
 * onStateChanged(), which picks the page and refreshes it. The coroutines raise and lower the busy
 * flags, and reject() refuses to close while either is set.
 */
#pragma once
// Edits the signed-in user's name, e-mail, phone and photo.
#include "core/errors/failures.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QPointer>
#include <QUrl>

class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace dersova {

class AuthController;
class AvatarWithFallback;
class ProgressRing;
namespace account {
class LabeledInput;
class ErrorBox;
}

class EditProfileDialog : public QDialog {
    Q_OBJECT
public:
    // baseUrl: the server's base URL (for the photo address).
    EditProfileDialog(AuthController *controller, const QUrl &baseUrl, QWidget *parent = nullptr);

    qint64 cacheBust() const { return m_cacheBust; }

protected:
    void reject() override;

private:
    void onStateChanged();
    void fillOnce();
    void refreshPhoto();
    bool validate();
    void setBusy(bool busy);
    void setPhotoBusy(bool busy);
    QCoro::Task<void> save();
    QCoro::Task<void> pickPhoto();
    QCoro::Task<void> deletePhoto();

    // Turns null if the controller is destroyed first, so it is tested before each request.
    QPointer<AuthController> m_controller;
    QUrl m_baseUrl;
    // Milliseconds since the epoch, renewed after each successful upload or delete.
    qint64 m_cacheBust;
    bool m_filled = false;
    bool m_busy = false;
    bool m_photoBusy = false;
    FieldErrors m_serverErrors;

    QStackedWidget *m_stack = nullptr;
    AvatarWithFallback *m_avatar = nullptr;
    QWidget *m_veil = nullptr;
    QPushButton *m_pick = nullptr;
    QPushButton *m_remove = nullptr;
    account::LabeledInput *m_name = nullptr;
    account::LabeledInput *m_email = nullptr;
    account::LabeledInput *m_phone = nullptr;
    account::ErrorBox *m_error = nullptr;
    QToolButton *m_close = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_save = nullptr;
    ProgressRing *m_ring = nullptr;
};

// Opens the dialog over parent; returns at once.
void showEditProfileDialog(QWidget *parent, AuthController *controller, const QUrl &baseUrl);

} // namespace dersova
