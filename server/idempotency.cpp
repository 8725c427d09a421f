/*
 * Keeps answers in an SQLite table by user and key: find gives one back with a verdict on whether
 * the fingerprint matches, and store writes one, then prunes that user's rows.
 */
#include "idempotency.h"

namespace dersova::devserver::IdempotencyStore {

Found find(SqliteDb &db, qint64 userId, const QByteArray &key, const QByteArray &fingerprint, qint64 nowMs)
{
    // store prunes only the rows of the user it writes for, so expired rows can still be present
    // and are filtered out here.
    const QVariantMap row = db.one(QStringLiteral("SELECT fingerprint, status, content_type, body FROM idempotency_keys "
                                                  "WHERE user_id = ? AND idem_key = ? AND created_at >= ?"),
                                   {userId, key, nowMs - kKeepMs});
    if (row.isEmpty())
        return {};
    Found found;
    // A mismatch carries the stored response too, so check lookup before using it.
    found.lookup = row.value(QStringLiteral("fingerprint")).toByteArray() == fingerprint ? Lookup::replay : Lookup::mismatch;
    found.response.status = row.value(QStringLiteral("status")).toInt();
    found.response.contentType = row.value(QStringLiteral("content_type")).toByteArray();
    found.response.body = row.value(QStringLiteral("body")).toByteArray();
    return found;
}

void store(SqliteDb &db, qint64 userId, const QByteArray &key, const QByteArray &fingerprint,
           const HttpResponse &response, qint64 nowMs)
{
    // An oversized body leaves the table untouched, including a row already under this key.
    if (response.body.size() > kMaxBodyBytes)
        return;
    // The extraHeaders are not stored, so a replayed answer comes without them.
    db.exec(QStringLiteral("INSERT OR REPLACE INTO idempotency_keys(user_id, idem_key, fingerprint, status, "
                           "content_type, body, created_at) VALUES(?,?,?,?,?,?,?)"),
            {userId, key, fingerprint, response.status, response.contentType, response.body, nowMs});
    // Runs after the insert so that the new row counts towards kMaxPerUser; rowid breaks ties
    // between equal times.
    db.exec(QStringLiteral("DELETE FROM idempotency_keys WHERE user_id = ? AND (created_at < ? OR rowid NOT IN "
                           "(SELECT rowid FROM idempotency_keys WHERE user_id = ? ORDER BY created_at DESC, rowid DESC "
                           "LIMIT ?))"),
            {userId, nowMs - kKeepMs, userId, kMaxPerUser});
}

}  // namespace dersova::devserver::IdempotencyStore
