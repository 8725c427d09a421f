#pragma once
// Runs a task to completion in a test, turning a thrown error into a value that can be asserted
// (QCoro::waitFor hangs when the task throws, and QVERIFY cannot stand inside a coroutine).
#include "core/errors/failures.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QTimer>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

namespace dersova::test {

template<typename T>
struct Outcome {
    std::optional<T> value;
    std::exception_ptr error;
    bool finished = false;

    bool ok() const { return finished && !error; }
    // Rethrows the stored error as E and hands it to f; returns false when the error is not an E.
    template<typename E, typename F>
    bool errorAs(F &&f) const
    {
        if (!error)
            return false;
        try {
            std::rethrow_exception(error);
        } catch (const E &e) {
            f(e);
            return true;
        } catch (...) {
            return false;
        }
    }
};

template<>
struct Outcome<void> {
    std::exception_ptr error;
    bool finished = false;
    bool ok() const { return finished && !error; }
    template<typename E, typename F>
    bool errorAs(F &&f) const
    {
        if (!error)
            return false;
        try {
            std::rethrow_exception(error);
        } catch (const E &e) {
            f(e);
            return true;
        } catch (...) {
            return false;
        }
    }
};

namespace detail {
template<typename T>
QCoro::Task<void> capture(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> out)
{
    try {
        if constexpr (std::is_void_v<T>)
            co_await std::move(task);
        else
            out->value = co_await std::move(task);
    } catch (...) {
        out->error = std::current_exception();
    }
    out->finished = true;
}
} // namespace detail

// "<Class>: <message>" of the Failure an outcome ended with, "ok" without an error (another
// error: "not a Failure").
template<typename T>
QString outcomeText(const Outcome<T> &outcome)
{
    if (!outcome.error)
        return QStringLiteral("ok");
    QString text = QStringLiteral("not a Failure");
    outcome.template errorAs<Failure>([&](const Failure &f) { text = f.toString(); });
    return text;
}

// Spins the event loop until the task ends or timeoutMs passes (then finished is false).
template<typename T>
Outcome<T> await(QCoro::Task<T> task, int timeoutMs = 30000)
{
    auto out = std::make_shared<Outcome<T>>();
    detail::capture<T>(std::move(task), out);
    QDeadlineTimer deadline(timeoutMs);
    while (!out->finished && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    return std::move(*out);
}

// Spins the event loop until pred() holds or timeoutMs passes.
template<typename Pred>
bool waitUntil(Pred pred, int timeoutMs = 10000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!pred()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

} // namespace dersova::test
