/*
 * Records and clears a run's error as exception, text and Failure copy together.
 */
#include "app/async_value.h"

#include "core/errors/outcome.h"

namespace dersova {

void AsyncValueBase::setError(std::exception_ptr error)
{
    m_error = error;
    m_failure.reset();
    m_errorText = failureText(error);
    try {
        // Rethrown to learn its type; anything but a Failure leaves m_failure null.
        std::rethrow_exception(error);
    } catch (const Failure &f) {
        m_failure = f.clone();
    } catch (...) {
    }
}

void AsyncValueBase::clearError()
{
    m_error = nullptr;
    m_failure.reset();
    m_errorText.clear();
}

} // namespace dersova
