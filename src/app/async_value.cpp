#include "app/async_value.h"

namespace dersova {

namespace {
std::shared_ptr<const Failure> copyFailure(const Failure &f)
{
    if (auto *v = dynamic_cast<const ValidationFailure *>(&f))
        return std::make_shared<ValidationFailure>(*v);
    if (auto *x = dynamic_cast<const AuthFailure *>(&f))
        return std::make_shared<AuthFailure>(*x);
    if (auto *x = dynamic_cast<const ForbiddenFailure *>(&f))
        return std::make_shared<ForbiddenFailure>(*x);
    if (auto *x = dynamic_cast<const NotFoundFailure *>(&f))
        return std::make_shared<NotFoundFailure>(*x);
    if (auto *x = dynamic_cast<const NetworkFailure *>(&f))
        return std::make_shared<NetworkFailure>(*x);
    if (auto *x = dynamic_cast<const ServerFailure *>(&f))
        return std::make_shared<ServerFailure>(*x);
    if (auto *x = dynamic_cast<const UnknownFailure *>(&f))
        return std::make_shared<UnknownFailure>(*x);
    return std::make_shared<Failure>(f);
}
} // namespace

void AsyncValueBase::setError(std::exception_ptr error)
{
    m_error = error;
    m_failure.reset();
    try {
        std::rethrow_exception(error);
    } catch (const Failure &f) {
        m_failure = copyFailure(f);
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
