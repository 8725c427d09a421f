/*
 * Turns the repository's answers into one sign-in state and announces every change of it.
 * Construction starts the restore of the current user; login, logout and a rejected session then
 * move the state on, and the profile calls put in the user they get back. The controller can be
 * destroyed while a coroutine is suspended, so each holds a QPointer and touches members after a
 * co_await only while that is set.
 */
#include "features/auth/auth_controller.h"

#include "data/remote/endpoints/auth_api.h"
#include "domain/repositories/auth_repository.h"

#include "core/errors/settled.h"
#include "data/local/token_storage.h"

#include <QPointer>

namespace dersova {

AuthController::AuthController(AuthRepository *repository, TokenStorage *tokens, QObject *parent)
    : AuthStateSource(parent), m_repository(repository), m_tokens(tokens)
{
    // A QCoro task runs at once up to its first suspension, so the state has already left
    // AuthInitial when the constructor returns.
    bootstrap();  // runs on its own; the router follows the state changes
}

AuthController::~AuthController() = default;

void AuthController::setState(AuthState state)
{
    // Stored before the signals, so that slots reading state() see the new value.
    m_state = std::move(state);
    Q_EMIT stateChanged();
    Q_EMIT authStateChanged();
}

std::shared_ptr<const Failure> AuthController::shareFailure(const Failure &f)
{
    return f.clone();
}

QCoro::Task<void> AuthController::bootstrap()
{
    QPointer<AuthController> self(this);
    setState(AuthLoading{});
    std::optional<User> user;
    try {
        user = co_await m_repository->currentUser();
    } catch (...) {
        // An answer that cannot be read (or a store error) means nobody is signed in;
        // the restore never stays in loading.
        user.reset();
    }
    if (!self)
        co_return;
    if (user)
        setState(AuthAuthenticated{*user});
    else
        setState(AuthUnauthenticated{});
}

QCoro::Task<bool> AuthController::login(QString login, QString password)
{
    QPointer<AuthController> self(this);
    m_loginHint.clear();
    m_lastLogin = login;
    setState(AuthLoading{});
    std::shared_ptr<const Failure> failure;
    std::optional<User> user;
    try {
        const QString device = QString::fromLatin1(AuthApi::deviceName);
        user = co_await m_repository->login(device, login, password);
    } catch (const Failure &f) {
        failure = shareFailure(f);
    } catch (const std::exception &e) {
        failure = std::make_shared<UnknownFailure>(QString::fromUtf8(e.what()));
    } catch (...) {
        failure = std::make_shared<UnknownFailure>(QStringLiteral("Naməlum xəta baş verdi."));
    }
    if (!self)
        co_return false;
    if (user) {
        setState(AuthAuthenticated{*user});
        co_return true;
    }
    setState(AuthError{failure});
    co_return false;
}

QCoro::Task<void> AuthController::logout()
{
    QPointer<AuthController> self(this);
    // While this is set sessionRejected() returns early, so a 401 during sign-out does not become
    // an AuthError.
    m_signingOut = true;
    std::exception_ptr pending;
    try {
        co_await m_repository->logout();
    } catch (...) {
        // Kept for later: the user is signed out here first, and only then does the caller get the
        // exception.
        pending = std::current_exception();
    }
    if (self) {
        m_signingOut = false;
        m_lastLogin.clear();
        setState(AuthUnauthenticated{});
    }
    if (pending)
        std::rethrow_exception(pending);
}

QCoro::Task<void> AuthController::sessionRejected(QString token)
{
    const User *user = authenticatedUser(m_state);
    // Several requests may be refused together; m_rejecting lets the first one do the work.
    if (!user || m_signingOut || m_rejecting)
        co_return;
    QPointer<AuthController> self(this);
    m_rejecting = true;
    // Copied before the first co_await, since the state that holds the user may be replaced
    // meanwhile. After a restored session m_lastLogin is empty, so the e-mail or else the phone is
    // used.
    QString hint = m_lastLogin;
    if (hint.isEmpty())
        hint = user->email.value_or(user->phone.value_or(QString()));
    bool current = true;
    if (m_tokens) {
        // Only the stored session counts: a late answer to an older one changes nothing.
        QCoro::Task<Settled<std::optional<QString>>> reading = settle(m_tokens->getToken());
        Settled<std::optional<QString>> stored = co_await std::move(reading);
        if (!self)
            co_return;
        // A failed read, an empty store or another token all give false: if "A" is refused while
        // "B" is stored, the session stays. With no token store, current remains true.
        current = stored.value && *stored.value && **stored.value == token;
        if (current && isAuthenticated(m_state) && !m_signingOut) {
            QCoro::Task<Settled<void>> clearing = settle(m_tokens->clear());
            // A store that cannot forget still leaves the user signed out here.
            co_await std::move(clearing);
            if (!self)
                co_return;
        }
    }
    m_rejecting = false;
    // Checked again, because a sign-out may have run during the waits above.
    if (!current || !isAuthenticated(m_state) || m_signingOut)
        co_return;
    m_lastLogin.clear();
    // Set before setState(), so the hint is ready when listeners react to the error.
    m_loginHint = hint;
    setState(AuthError{std::make_shared<AuthFailure>(QString::fromUtf8(kSessionRejectedText))});
}

QCoro::Task<bool> AuthController::updateProfile(std::optional<QString> email, QString fullName,
                                                std::optional<QString> phone)
{
    if (!isAuthenticated(m_state))
        co_return false;
    QPointer<AuthController> self(this);
    const User user = co_await m_repository->updateProfile(email, fullName, phone);
    // The answer may come after a sign-out; without this check it would sign the user in again. A
    // thrown failure skips this line and leaves the state alone.
    if (self && isAuthenticated(m_state))
        setState(AuthAuthenticated{user});
    co_return true;
}

QCoro::Task<bool> AuthController::uploadAvatar(QString filePath)
{
    if (!isAuthenticated(m_state))
        co_return false;
    QPointer<AuthController> self(this);
    const User user = co_await m_repository->uploadAvatar(filePath);
    if (self && isAuthenticated(m_state))
        setState(AuthAuthenticated{user});
    // True means the repository call succeeded, even when the state was no longer there to update.
    co_return true;
}

QCoro::Task<bool> AuthController::deleteAvatar()
{
    if (!isAuthenticated(m_state))
        co_return false;
    QPointer<AuthController> self(this);
    const User user = co_await m_repository->deleteAvatar();
    if (self && isAuthenticated(m_state))
        setState(AuthAuthenticated{user});
    co_return true;
}

} // namespace dersova
