/*
 * Sorts an exception_ptr by rethrowing it into catch clauses. failureText() goes through
 * captureFailure(), while errorTextForm() sorts for itself because it keeps the class name and
 * leaves another exception's text without the prefix.
 */
#include "core/errors/outcome.h"

namespace dersova {

QString unknownErrorText(const QString &detail)
{
    const QString prefix = QStringLiteral("Naməlum xəta");
    return detail.isEmpty() ? prefix : prefix + QStringLiteral(": ") + detail;
}

std::shared_ptr<const Failure> captureFailure(std::exception_ptr error)
{
    // std::rethrow_exception requires a non-null pointer.
    if (!error)
        return nullptr;
    // Failure must be caught first: it derives from std::exception, whose clause would otherwise
    // take it and lose its class.
    try {
        std::rethrow_exception(error);
    } catch (const Failure &f) {
        return f.clone();
    } catch (const std::exception &e) {
        return std::make_shared<UnknownFailure>(unknownErrorText(QString::fromUtf8(e.what())));
    } catch (...) {
        return std::make_shared<UnknownFailure>(unknownErrorText(QString()));
    }
}

QString failureText(std::exception_ptr error)
{
    const std::shared_ptr<const Failure> failure = captureFailure(error);
    return failure ? failure->message() : QString();
}

QString errorTextForm(std::exception_ptr error)
{
    if (!error)
        return QString();
    try {
        std::rethrow_exception(error);
    } catch (const Failure &f) {
        return f.toString();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return unknownErrorText(QString());
    }
}

} // namespace dersova
