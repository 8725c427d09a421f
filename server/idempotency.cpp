#include "idempotency.h"

namespace dersova::devserver {

IdempotencyCache::Found IdempotencyCache::find(qint64 userId, const QByteArray &key, const QByteArray &fingerprint,
                                               qint64 nowMs)
{
    auto it = m_entries.find(userId);
    if (it == m_entries.end())
        return {};
    QList<Entry> &entries = *it;
    while (!entries.isEmpty() && entries.first().at < nowMs - kKeepMs)
        entries.removeFirst();
    for (const Entry &e : entries) {
        if (e.key == key)
            return {e.fingerprint == fingerprint ? Lookup::replay : Lookup::mismatch, e.response};
    }
    return {};
}

void IdempotencyCache::store(qint64 userId, const QByteArray &key, const QByteArray &fingerprint,
                             const HttpResponse &response, qint64 nowMs)
{
    if (response.body.size() > kMaxBodyBytes || response.deferred)
        return;
    QList<Entry> &entries = m_entries[userId];
    entries.append({key, fingerprint, response, nowMs});
    while (entries.size() > kMaxPerUser)
        entries.removeFirst();
}

}  // namespace dersova::devserver
