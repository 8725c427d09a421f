#pragma once
// Changes the signed-in user's password.
#include "core/errors/failures.h"

#include <QCoro/QCoroTask>
#include <QDialog>

class QPushButton;
class QToolButton;

namespace dersova {

class AuthRepository;
class ProgressRing;
namespace account {
class LabeledInput;
class ErrorBox;
}

class ChangePasswordDialog : public QDialog {
    Q_OBJECT
public:
    explicit ChangePasswordDialog(AuthRepository *repository, QWidget *parent = nullptr);

protected:
    void reject() override;

private:
    QCoro::Task<void> submit();
    bool validate();
    void setBusy(bool busy);

    AuthRepository *m_repository;
    bool m_busy = false;
    FieldErrors m_serverErrors;
    account::LabeledInput *m_current = nullptr;
    account::LabeledInput *m_new = nullptr;
    account::LabeledInput *m_confirm = nullptr;
    account::ErrorBox *m_error = nullptr;
    QToolButton *m_close = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_save = nullptr;
    ProgressRing *m_ring = nullptr;
};

// Opens the dialog over parent; returns at once. A success closes it and shows a green bar on parent.
void showChangePasswordDialog(QWidget *parent, AuthRepository *repository);

} // namespace dersova
