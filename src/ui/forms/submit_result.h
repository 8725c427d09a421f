#pragma once
// What a form's save step answers: success, or the message to show above the buttons and the
// server's per-field errors (field key -> messages, as a 422 answer carries them).
#include <QHash>
#include <QString>
#include <QStringList>

#include <exception>

namespace dersova {

class Failure;

struct SubmitResult {
    bool ok = false;
    QString message;
    QHash<QString, QStringList> fieldErrors;

    static SubmitResult success() { return {true, {}, {}}; }
    static SubmitResult failure(QString message, QHash<QString, QStringList> fieldErrors = {})
    {
        return {false, std::move(message), std::move(fieldErrors)};
    }
    // What a form shows for an error: a ValidationFailure's message and field errors, another
    // failure's message, and the one unknown-error text for anything else.
    static SubmitResult fromError(std::exception_ptr error);
    static SubmitResult fromFailure(const Failure &failure);
};

} // namespace dersova
