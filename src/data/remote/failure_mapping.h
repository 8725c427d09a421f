#pragma once
// Turning transport errors into the Failure family: one table of rules per repository.
//
// A repository method wraps its endpoint call in guarded() (or remoteFirst() when it has a local
// copy to fall back to):
//
//   QCoro::Task<Student> StudentsRepositoryImpl::save(QCoro::Task<QJsonObject> call)
//   {
//       // A named task: g++ 12 mishandles temporaries made inside a co_await expression.
//       const QJsonObject data = co_await guarded(ErrorMapping::Students, std::move(call));
//       co_return StudentDto::fromJson(data);
//   }
//
// guarded() catches TransportError only (the status checks' errors included) and throws the
// Failure that the row gives; every other error passes unchanged.
#include "core/errors/failures.h"
#include "core/errors/settled.h"
#include "data/remote/http_types.h"

#include <QCoro/QCoroTask>
#include <exception>
#include <functional>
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
    Exams,
    Reports,
    Notifications,
    Subjects,
    SubjectsWrite,   // create and update: a name the server reports as taken gets its own text
    Assignments,
    Materials,
    Announcements,
    Transactions,
    Parent,
    Rooms,
    RoomsWrite,      // create and update: a refused record keeps the server's field errors
    Import,          // the import itself
    ImportTemplate,  // the sample file download
};

// The body's "message" when the body is a JSON object and it is a non-empty text.
std::optional<QString> bodyMessage(const TransportError &error);
// The body's "errors" when it is an object: field -> its messages as text; else empty.
FieldErrors bodyValidationErrors(const TransportError &error);

// The Failure (as an exception_ptr holding the concrete class) for this error under this row.
std::exception_ptr mapTransportError(ErrorMapping mapping, const TransportError &error);
// The transport error's own message, or the name of its kind when it has none ("connectionError",
// "connectionTimeout", "sendTimeout", "receiveTimeout", "badResponse", "cancel", "badCertificate",
// "unknown").
QString transportErrorText(const TransportError &error);

// The error when it is a TransportError; none for any other (and for no error).
std::optional<TransportError> transportError(std::exception_ptr error);
// isUnreachable() for an error that is a TransportError; false for any other.
bool unreachable(std::exception_ptr error);
[[noreturn]] void throwMapped(ErrorMapping mapping, const TransportError &error);

// True for the transport errors that mean the server could not be reached: a connection error
// or a connect, send or receive timeout. The repositories with a local copy fall back to it then.
bool isUnreachable(const TransportError &error);

// Rethrows the error: a TransportError as the Failure of the row, anything else unchanged.
[[noreturn]] void rethrowMapped(ErrorMapping mapping, std::exception_ptr error);

namespace detail {
template<typename T>
QCoro::Task<T> mapped(ErrorMapping mapping, QCoro::Task<Settled<T>> settling)
{
    Settled<T> settled = co_await std::move(settling);
    if (settled.error)
        rethrowMapped(mapping, settled.error);
    if constexpr (!std::is_void_v<T>)
        co_return std::move(*settled.value);
}
} // namespace detail

// Awaits the task; a TransportError becomes the row's Failure.
template<typename T>
QCoro::Task<T> guarded(ErrorMapping mapping, QCoro::Task<T> task)
{
    return detail::mapped<T>(mapping, settle(std::move(task)));
}

// Calls body() (a callable returning QCoro::Task<T>) and awaits it; a TransportError thrown
// anywhere inside becomes the row's Failure.
template<typename F>
    requires std::is_invocable_v<F &>
QCoro::Task<detail::CallValue<F>> guarded(ErrorMapping mapping, F body)
{
    return detail::mapped<detail::CallValue<F>>(mapping, settle(std::move(body)));
}

// A read that prefers the server and falls back to the local copy: awaits remote; when the server
// cannot be reached (isUnreachable), answers what localFallback() gives, and when that is none (or
// the error was another transport error) throws the row's Failure. Errors that are not transport
// errors pass unchanged.
template<typename T>
QCoro::Task<T> remoteFirst(ErrorMapping mapping, QCoro::Task<T> remote,
                           std::function<QCoro::Task<std::optional<T>>()> localFallback)
{
    Settled<T> settled = co_await settle(std::move(remote));
    if (!settled.error)
        co_return std::move(*settled.value);
    if (unreachable(settled.error)) {
        QCoro::Task<std::optional<T>> local = localFallback();
        std::optional<T> found = co_await std::move(local);
        if (found)
            co_return std::move(*found);
    }
    rethrowMapped(mapping, settled.error);
}

} // namespace dersova
