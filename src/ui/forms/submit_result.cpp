#include "ui/forms/submit_result.h"

#include "core/errors/failures.h"
#include "core/errors/outcome.h"

namespace dersova {

SubmitResult SubmitResult::fromError(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ValidationFailure &f) {
        SubmitResult result = failure(f.message());
        for (auto it = f.errors().cbegin(); it != f.errors().cend(); ++it)
            result.fieldErrors.insert(it.key(), it.value());
        return result;
    } catch (...) {
        return failure(failureText(std::current_exception()));
    }
}

} // namespace dersova
