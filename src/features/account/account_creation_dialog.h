#pragma once
// Creates the sign-in account of a student or teacher record with a generated password, then
// shows the credentials once so that the administrator can hand them over.
#include <QCoro/QCoroTask>
#include <QDialog>
#include <QPointer>
#include <functional>

class QPushButton;
class QStackedWidget;
class QToolButton;
class QLabel;

namespace dersova {

class HttpClient;
class ProgressRing;
namespace account {
class LabeledInput;
class ErrorBox;
}

enum class AccountTarget { student, teacher };
// "Tələbə" / "Müəllim".
QString accountTargetLabel(AccountTarget target);

class AccountCreationDialog : public QDialog {
    Q_OBJECT
public:
    // The password alphabet: Latin letters and digits without "O", "o", "l", "0" and "1".
    static constexpr const char *passwordAlphabet = "ABCDEFGHIJKLMNPQRSTUVWXYZabcdefghijkmnpqrstuvwxyz23456789";
    static constexpr int passwordLength = 8;

    // client: the signed-in client (ApiClient).
    AccountCreationDialog(HttpClient *client, const QString &email, const QString &phone, const QString &name,
                          AccountTarget target, const QString &uuid, QWidget *parent = nullptr);

    // Opens the dialog (it deletes itself when closed) and returns at once. onClosed is called
    // when it closes: true when an account was created and the dialog was closed from its
    // success view (the callers then refresh their lists).
    static AccountCreationDialog *showDialog(QWidget *parent, HttpClient *client, const QString &email, const QString &phone,
                                       const QString &name, AccountTarget target, const QString &uuid,
                                       std::function<void(bool created)> onClosed = {});

    // 8 characters, each drawn uniformly from the alphabet by the system's secure generator.
    static QString generatePassword();
    // The text shown for a refusal or another error, from the server's message or the error text.
    static QString errorText(const QString &raw, AccountTarget target);

    QString login() const { return m_login; }
    QString password() const { return m_password; }
    bool created() const { return m_created; }

protected:
    void reject() override;

private:
    QCoro::Task<void> submit();
    void setBusy(bool busy);
    void showSuccess();
    void copy(const QString &text, const QString &what);

    QPointer<HttpClient> m_client;
    QString m_name;
    AccountTarget m_target;
    QString m_uuid;
    bool m_busy = false;
    bool m_created = false;
    QString m_login;
    QString m_password;

    QStackedWidget *m_stack = nullptr;
    account::LabeledInput *m_email = nullptr;
    account::LabeledInput *m_phone = nullptr;
    account::LabeledInput *m_passwordField = nullptr;
    account::ErrorBox *m_error = nullptr;
    QToolButton *m_close = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_create = nullptr;
    ProgressRing *m_ring = nullptr;
    QLabel *m_successLogin = nullptr;
    QLabel *m_successPassword = nullptr;
};

} // namespace dersova
