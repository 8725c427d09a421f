#pragma once
// What a form's save step answers: success, or the message to show above the buttons and the
// server's per-field errors (field key -> messages, as a 422 answer carries them).
#include <QHash>
#include <QString>
#include <QStringList>

namespace dersova {

struct SubmitResult {
    bool ok = false;
    QString message;
    QHash<QString, QStringList> fieldErrors;

    static SubmitResult success() { return {true, {}, {}}; }
    static SubmitResult failure(QString message, QHash<QString, QStringList> fieldErrors = {})
    {
        return {false, std::move(message), std::move(fieldErrors)};
    }
};

} // namespace dersova
