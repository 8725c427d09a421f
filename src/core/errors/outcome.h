#pragma once
// Failures as values: what a state holder keeps and what a dialog shows.
//
//   Outcome<Student> saved = co_await attempt(repository->create(student));
//   if (!saved) showError(saved.errorText());
//
// Every error becomes a Failure on the way in: a Failure keeps its concrete class, anything else
// becomes UnknownFailure with the program's one text for an unknown error, "Naməlum xəta: <text>".
#include "core/errors/failures.h"
#include "core/errors/settled.h"

#include <QString>
#include <exception>
#include <memory>
#include <optional>
#include <utility>

namespace dersova {

// "Naməlum xəta: <detail>", or "Naməlum xəta" when there is no detail.
QString unknownErrorText(const QString &detail);

// The error as a Failure (its concrete class kept); any other error becomes
// UnknownFailure(unknownErrorText(its what())). Never null for a non-null error.
std::shared_ptr<const Failure> captureFailure(std::exception_ptr error);

// The text to show for an error: a Failure's message, else unknownErrorText(its what()).
QString failureText(std::exception_ptr error);

// The error's text form for logs of the engines: a Failure's "<Class>: <message>", another
// exception's own text, else unknownErrorText().
QString errorTextForm(std::exception_ptr error);

// The value of an operation, or the failure that stopped it.
template<typename T>
class Outcome {
public:
    static Outcome success(T value) { return Outcome(std::move(value), nullptr); }
    static Outcome failed(std::shared_ptr<const Failure> failure) { return Outcome(std::nullopt, std::move(failure)); }

    bool ok() const { return !m_failure; }
    explicit operator bool() const { return ok(); }
    // Only when ok().
    const T &value() const { return *m_value; }
    T &value() { return *m_value; }
    const T *operator->() const { return &*m_value; }
    // Null when ok().
    const std::shared_ptr<const Failure> &failure() const { return m_failure; }
    // The failure's message; empty when ok().
    QString errorText() const { return m_failure ? m_failure->message() : QString(); }

private:
    Outcome(std::optional<T> value, std::shared_ptr<const Failure> failure)
        : m_value(std::move(value)), m_failure(std::move(failure)) {}
    std::optional<T> m_value;
    std::shared_ptr<const Failure> m_failure;
};

template<>
class Outcome<void> {
public:
    static Outcome success() { return Outcome(nullptr); }
    static Outcome failed(std::shared_ptr<const Failure> failure) { return Outcome(std::move(failure)); }

    bool ok() const { return !m_failure; }
    explicit operator bool() const { return ok(); }
    const std::shared_ptr<const Failure> &failure() const { return m_failure; }
    QString errorText() const { return m_failure ? m_failure->message() : QString(); }

private:
    explicit Outcome(std::shared_ptr<const Failure> failure) : m_failure(std::move(failure)) {}
    std::shared_ptr<const Failure> m_failure;
};

// The settled end of a task as an Outcome.
template<typename T>
Outcome<T> outcomeOf(Settled<T> settled)
{
    if (settled.error)
        return Outcome<T>::failed(captureFailure(settled.error));
    if constexpr (std::is_void_v<T>)
        return Outcome<T>::success();
    else
        return Outcome<T>::success(std::move(*settled.value));
}

// Awaits the task; whatever it throws becomes the outcome's failure. Never throws.
template<typename T>
QCoro::Task<Outcome<T>> attempt(QCoro::Task<T> task)
{
    Settled<T> settled = co_await settle(std::move(task));
    co_return outcomeOf(std::move(settled));
}

// Calls body() (a callable returning a QCoro::Task) and awaits it as attempt() does; the callable
// is kept alive until its task ends.
template<typename F>
    requires std::is_invocable_v<F &>
QCoro::Task<Outcome<detail::CallValue<F>>> attempt(F body)
{
    using T = detail::CallValue<F>;
    Settled<T> settled = co_await settle(std::move(body));
    co_return outcomeOf(std::move(settled));
}

} // namespace dersova
