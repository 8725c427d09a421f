#pragma once
// The tables the two engines know, in one place: where the push engine sends a queued change of a
// table, and how the pull engine applies a pulled table. Both engines look a table up here instead
// of testing table names.
//
// Registered: "students" (upserted by uuid; a row with a pending local change is neither
// overwritten nor deleted) and "settings" (the one row replaced by the first pulled object; what
// the object does not carry keeps the old row's value; queued updates go to "settings/center" and
// carry the messaging key back from the secure store). Any other name pushes to the resource of
// the same name and is not applied by a pull (its pull time is still recorded).
#include <QJsonArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace dersova {

class DatabaseSession;

// The changed objects of one pulled table, read one at a time, so that a large pull is never
// held as parsed values all at once. at(i) throws when the i-th element is not a JSON object.
struct PulledRows {
    qsizetype count = 0;
    std::function<QJsonObject(qsizetype)> at;

    bool isEmpty() const { return count == 0; }
    // The elements of a decoded array; an element that is not an object reads as an empty one.
    static PulledRows of(const QJsonArray &array);
};

struct SyncTable {
    // A value the queue must not hold (a secret): it waits in the secure store under storeKey and
    // is put into the body as member when a queued operation of this kind is sent.
    struct PendingSecret {
        QString operation;
        QString storeKey;
        QString member;
        // A payload member (true) saying the row must go with the secret; taken out before sending.
        QString marker;
    };

    QString name;
    // The server resource of queued changes, relative to the base URL, without the leading "/".
    QString resource;
    // Applies one pulled table inside the caller's transaction; empty for a table not kept locally.
    std::function<void(DatabaseSession &, const PulledRows &changed, const QStringList &deleted)> applyPull;
    std::optional<PendingSecret> pendingSecret;
};

// The entry of a table name (a default one for a name nobody registered).
SyncTable syncTable(const QString &name);

} // namespace dersova
