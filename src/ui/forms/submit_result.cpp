/*
 * Turns a failed save into the answer a form can show: exceptions are first captured as a Failure,
 * and only a ValidationFailure adds field errors to the message.
 */
#include "ui/forms/submit_result.h"

#include "core/errors/failures.h"
#include "core/errors/outcome.h"

namespace dersova {

SubmitResult SubmitResult::fromError(std::exception_ptr error)
{
    return fromFailure(*captureFailure(error));
}

SubmitResult SubmitResult::fromFailure(const Failure &f)
{
    SubmitResult result = failure(f.message());
    if (auto *invalid = dynamic_cast<const ValidationFailure *>(&f))
        result.fieldErrors = QHash<QString, QStringList>(invalid->errors().cbegin(), invalid->errors().cend());
    return result;
}

} // namespace dersova
