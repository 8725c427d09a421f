#pragma once
// Answers kept per user under the "Idempotency-Key" a client sent with a write, so that the same
// write sent again (its first answer lost on the way) is answered with the first answer instead
// of being done twice. Bounded: per user the latest kMaxPerUser keys of the last day.

#include "http_layer.h"

#include <QByteArray>
#include <QHash>
#include <QList>

#include <optional>

namespace dersova::devserver {

class IdempotencyCache
{
public:
    enum class Lookup { none, replay, mismatch };
    struct Found {
        Lookup lookup = Lookup::none;
        HttpResponse response;  // the first answer, for a replay
    };

    // `fingerprint` identifies the request (method, path, body); the same key with another
    // request is a mismatch.
    Found find(qint64 userId, const QByteArray &key, const QByteArray &fingerprint, qint64 nowMs);
    void store(qint64 userId, const QByteArray &key, const QByteArray &fingerprint, const HttpResponse &response,
               qint64 nowMs);

    static constexpr int kMaxPerUser = 200;
    static constexpr qint64 kKeepMs = 24LL * 60 * 60 * 1000;
    static constexpr qsizetype kMaxKeyLength = 200;
    static constexpr qsizetype kMaxBodyBytes = 1024 * 1024;  // larger answers are not kept

private:
    struct Entry {
        QByteArray key;
        QByteArray fingerprint;
        HttpResponse response;
        qint64 at = 0;
    };
    QHash<qint64, QList<Entry>> m_entries;  // per user, oldest first
};

}  // namespace dersova::devserver
