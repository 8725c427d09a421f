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

class AuthController : public AuthStateSource {
    Q_OBJECT
public:
    // State AuthInitial, then the restore starts at once (not awaited).
    explicit AuthController(AuthRepository *repository, QObject *parent = nullptr);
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

    // Shares a thrown Failure as a value that keeps its concrete class.
    static std::shared_ptr<const Failure> shareFailure(const Failure &failure);

Q_SIGNALS:
    // Emitted together with authStateChanged() on every change.
    void stateChanged();

private:
    QCoro::Task<void> bootstrap();
    void setState(AuthState state);

    AuthRepository *m_repository;
    AuthState m_state = AuthInitial{};
};

} // namespace dersova
