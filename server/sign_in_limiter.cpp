#include "sign_in_limiter.h"

namespace dersova::devserver {

qint64 SignInLimiter::waitFor(const QString &key, qint64 nowMs)
{
    auto it = m_failures.find(key);
    if (it == m_failures.end())
        return 0;
    QList<qint64> &times = *it;
    while (!times.isEmpty() && times.first() <= nowMs - m_windowMs)
        times.removeFirst();
    if (times.isEmpty()) {
        m_failures.erase(it);
        return 0;
    }
    if (times.size() < m_maxFailures)
        return 0;
    // Free again when the oldest failure that keeps the key at its limit leaves the window.
    return times.at(times.size() - m_maxFailures) + m_windowMs - nowMs;
}

void SignInLimiter::recordFailure(const QString &key, qint64 nowMs)
{
    if (!m_failures.contains(key) && m_failures.size() >= kMaxKeys) {
        dropExpired(nowMs);
        if (m_failures.size() >= kMaxKeys)
            return;  // full of live keys: the per-address count still holds such a flood
    }
    QList<qint64> &times = m_failures[key];
    times.append(nowMs);
    if (times.size() > m_maxFailures)
        times.removeFirst();  // only the latest ones decide
}

void SignInLimiter::forgetLatest(const QString &key)
{
    auto it = m_failures.find(key);
    if (it == m_failures.end())
        return;
    it->removeLast();
    if (it->isEmpty())
        m_failures.erase(it);
}

void SignInLimiter::dropExpired(qint64 nowMs)
{
    for (auto it = m_failures.begin(); it != m_failures.end();) {
        if (it->isEmpty() || it->last() <= nowMs - m_windowMs)
            it = m_failures.erase(it);
        else
            ++it;
    }
}

}  // namespace dersova::devserver
