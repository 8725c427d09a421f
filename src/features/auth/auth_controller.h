#pragma once
// The one holder of the sign-in state. It restores the stored session as soon as it is created,
// signs in and out, and keeps the signed-in user current after profile changes.
#include "app/auth_state_source.h"
#include "domain/entities/auth_state.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <optional>

namespace dersova {

class AuthRepository;
class TokenStorage;

class AuthController : public AuthStateSource {
    Q_OBJECT
public:
    // The reason shown on the sign-in page when the server stopped accepting the session.
    static constexpr const char *kSessionRejectedText = "Sessiyanız artıq etibarlı deyil. Yenidən daxil olun.";

    // State AuthInitial, then the restore starts at once (not awaited). tokens (optional) is the
    // stored session that sessionRejected() compares and clears.
    explicit AuthController(AuthRepository *repository, TokenStorage *tokens = nullptr, QObject *parent = nullptr);
    ~AuthController() override;

    AuthState state() const { return m_state; }
    AuthState authState() const override { return m_state; }
    const User *user() const { return authenticatedUser(m_state); }

    // AuthLoading, then AuthAuthenticated (true) or AuthError (false). Never throws.
    QCoro::Task<bool> login(QString login, QString password);
    // Tells the server when reachable, clears the stored session, then AuthUnauthenticated.
    QCoro::Task<void> logout();
    // Only while signed in (else false, nothing sent). Success replaces the user and answers true;
    // a failure is thrown to the caller and the state stays as it was.
    QCoro::Task<bool> updateProfile(std::optional<QString> email, QString fullName, std::optional<QString> phone);
    QCoro::Task<bool> uploadAvatar(QString filePath);
    QCoro::Task<bool> deleteAvatar();

    // The server answered 401 to a request that carried `token`. When that is the signed-in
    // session (not an older one, not during sign-out), the stored session is cleared and the
    // state becomes AuthError with kSessionRejectedText: the router shows the sign-in page with
    // the reason, and loginHint() keeps the login to put back into the form.
    QCoro::Task<void> sessionRejected(QString token);
    // The login to prefill after a rejected session (what the user typed to sign in, else the
    // user's e-mail or phone); empty otherwise. A new sign-in attempt clears it.
    QString loginHint() const { return m_loginHint; }

    // Shares a thrown Failure as a value that keeps its concrete class.
    static std::shared_ptr<const Failure> shareFailure(const Failure &failure);

Q_SIGNALS:
    // Emitted together with authStateChanged() on every change.
    void stateChanged();

private:
    QCoro::Task<void> bootstrap();
    void setState(AuthState state);

    AuthRepository *m_repository;
    TokenStorage *m_tokens;
    AuthState m_state = AuthInitial{};
    QString m_lastLogin;   // as typed for the current session
    QString m_loginHint;
    bool m_signingOut = false;
    bool m_rejecting = false;
};

} // namespace dersova
