#pragma once
// Answers kept per user under the "Idempotency-Key" a client sent with a write, so that the same
// write sent again (its first answer lost on the way, or the server restarted meanwhile) is
// answered with the first answer instead of being done twice. Kept in the store, in the
// transaction of the write itself; per user the latest kMaxPerUser keys of the last day.

#include "http_layer.h"
#include "sqlite_db.h"

#include <QByteArray>

namespace dersova::devserver {

namespace IdempotencyStore {

enum class Lookup { none, replay, mismatch };
struct Found {
    Lookup lookup = Lookup::none;
    HttpResponse response;  // the first answer, for a replay
};

// `fingerprint` identifies the request (method, path, body); the same key with another request
// is a mismatch.
Found find(SqliteDb &db, qint64 userId, const QByteArray &key, const QByteArray &fingerprint, qint64 nowMs);
// Keeps the answer (not one larger than kMaxBodyBytes) and lets go of the user's keys that are
// older than a day or beyond the latest kMaxPerUser.
void store(SqliteDb &db, qint64 userId, const QByteArray &key, const QByteArray &fingerprint,
           const HttpResponse &response, qint64 nowMs);

constexpr int kMaxPerUser = 200;
constexpr qint64 kKeepMs = 24LL * 60 * 60 * 1000;
constexpr qsizetype kMaxKeyLength = 200;
constexpr qsizetype kMaxBodyBytes = 1024 * 1024;

}  // namespace IdempotencyStore

}  // namespace dersova::devserver
