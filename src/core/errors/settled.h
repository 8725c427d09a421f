#pragma once
// Awaiting a task and keeping its error as a value instead of letting it fly.
//
// g++ 12 does not allow co_await inside a catch block, so "await, and when that fails await
// something else" needs the error taken out of the catch block first. settle() is the one place
// that does it; everything else (attempt(), guarded(), remoteFirst(), the database worker) builds on
// it:
//
//   Settled<Page> answer = co_await settle(repository->list(query));
//   if (answer.error) { ... co_await somethingElse(); ... }
#include <QCoro/QCoroTask>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace dersova {

// The end of a task: its value, or the exception it threw.
template<typename T>
struct Settled {
    std::optional<T> value;
    std::exception_ptr error;
    bool ok() const { return !error; }
};

template<>
struct Settled<void> {
    std::exception_ptr error;
    bool ok() const { return !error; }
};

namespace detail {
template<typename T>
struct TaskValue;
template<typename T>
struct TaskValue<QCoro::Task<T>> {
    using type = T;
};
// The value type of the task a callable returns.
template<typename F>
using CallValue = typename TaskValue<std::invoke_result_t<F &>>::type;

template<typename T, typename F>
QCoro::Task<Settled<T>> settleCall(F body)
{
    // body lives in this frame, so a lambda's captures stay valid until its task ends.
    Settled<T> out;
    try {
        if constexpr (std::is_void_v<T>)
            co_await body();
        else
            out.value.emplace(co_await body());
    } catch (...) {
        out.error = std::current_exception();
    }
    co_return out;
}
} // namespace detail

// Awaits the task; never throws.
template<typename T>
QCoro::Task<Settled<T>> settle(QCoro::Task<T> task)
{
    Settled<T> out;
    try {
        if constexpr (std::is_void_v<T>)
            co_await std::move(task);
        else
            out.value.emplace(co_await std::move(task));
    } catch (...) {
        out.error = std::current_exception();
    }
    co_return out;
}

// Calls body() (a callable returning a QCoro::Task) and awaits its task; never throws. The
// callable is kept alive until its task ends.
template<typename F>
    requires std::is_invocable_v<F &>
QCoro::Task<Settled<detail::CallValue<F>>> settle(F body)
{
    return detail::settleCall<detail::CallValue<F>, F>(std::move(body));
}

} // namespace dersova
