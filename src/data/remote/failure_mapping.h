#pragma once
// Turning transport errors into the Failure family: one table of rules per repository.
//
// A repository method wraps its endpoint call in guarded():
//
//   QCoro::Task<Student> StudentsRepositoryImpl::get(QString uuid)
//   {
//       co_return co_await guarded(ErrorMapping::Students, [&]() -> QCoro::Task<Student> {
//           const HttpResponse r = co_await m_api->get(uuid);   // may throw TransportError
//           ...
//           co_return student;
//       });
//   }
//
// guarded() catches TransportError only (the status checks' errors included) and throws the
// Failure that the row gives; every other error passes unchanged.
#include "core/errors/failures.h"
#include "data/remote/http_types.h"

#include <QCoro/QCoroTask>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace dersova {

// One row per repository (or group of repositories sharing a rule).
enum class ErrorMapping {
    Auth,
    Settings,
    Students,
    Teachers,
    Groups,
    Schedules,
    Payments,
    Salaries,
    Attendance,
    Reports,
    Notifications,
    Subjects,
    Assignments,
    Materials,
    Announcements,
    Transactions,
    Parent,
    Rooms,
    Import,          // the import itself
    ImportTemplate,  // the sample file download
};

// The body's "message" when the body is a JSON object and it is a non-empty text.
std::optional<QString> bodyMessage(const TransportError &error);
// The body's "errors" when it is an object: field -> its messages as text; else empty.
FieldErrors bodyValidationErrors(const TransportError &error);

// The Failure (as an exception_ptr holding the concrete class) for this error under this row.
std::exception_ptr mapTransportError(ErrorMapping mapping, const TransportError &error);
[[noreturn]] void throwMapped(ErrorMapping mapping, const TransportError &error);

namespace detail {
template<typename T>
struct TaskValue;
template<typename T>
struct TaskValue<QCoro::Task<T>> {
    using type = T;
};

template<typename T>
QCoro::Task<T> guardedTask(ErrorMapping mapping, QCoro::Task<T> task)
{
    std::exception_ptr failure;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            co_return;
        } else {
            co_return co_await std::move(task);
        }
    } catch (const TransportError &error) {
        failure = mapTransportError(mapping, error);
    }
    std::rethrow_exception(failure);
}

template<typename F, typename T>
QCoro::Task<T> guardedCall(ErrorMapping mapping, F body)
{
    // body lives in this frame, so a lambda's captures stay valid until the call ends.
    std::exception_ptr failure;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await body();
            co_return;
        } else {
            co_return co_await body();
        }
    } catch (const TransportError &error) {
        failure = mapTransportError(mapping, error);
    }
    std::rethrow_exception(failure);
}
} // namespace detail

// Awaits the task; a TransportError becomes the row's Failure.
template<typename T>
QCoro::Task<T> guarded(ErrorMapping mapping, QCoro::Task<T> task)
{
    return detail::guardedTask<T>(mapping, std::move(task));
}

// Calls body() (a callable returning QCoro::Task<T>) and awaits it; a TransportError thrown
// anywhere inside becomes the row's Failure.
template<typename F>
    requires std::is_invocable_v<F &>
auto guarded(ErrorMapping mapping, F body) -> QCoro::Task<typename detail::TaskValue<std::invoke_result_t<F &>>::type>
{
    using T = typename detail::TaskValue<std::invoke_result_t<F &>>::type;
    return detail::guardedCall<F, T>(mapping, std::move(body));
}

} // namespace dersova
