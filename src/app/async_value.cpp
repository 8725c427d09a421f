#include "app/async_value.h"

namespace dersova {

void AsyncValueBase::setError(std::exception_ptr error)
{
    m_error = error;
    m_failure.reset();
    try {
        std::rethrow_exception(error);
    } catch (const Failure &f) {
        m_failure = f.clone();
        m_errorText = f.message();
    } catch (const std::exception &e) {
        m_errorText = QString::fromUtf8(e.what());
    } catch (...) {
        m_errorText = QStringLiteral("Naməlum xəta");
    }
}

void AsyncValueBase::clearError()
{
    m_error = nullptr;
    m_failure.reset();
    m_errorText.clear();
}

} // namespace dersova
