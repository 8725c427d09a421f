#pragma once
// Counts failed sign-ins per key (a login, an address) over a sliding window and tells when a
// key has used up its attempts. The number of keys kept is bounded, so a flood of made-up logins
// cannot grow it without end.

#include <QHash>
#include <QList>
#include <QString>

namespace dersova::devserver {

class SignInLimiter
{
public:
    SignInLimiter(int maxFailures, qint64 windowMs) : m_maxFailures(maxFailures), m_windowMs(windowMs) {}

    // 0 while `key` may try again at `nowMs`; else the milliseconds until it may.
    qint64 waitFor(const QString &key, qint64 nowMs);
    void recordFailure(const QString &key, qint64 nowMs);
    // Takes back the latest failure of `key` (an attempt counted before it turned out right).
    void forgetLatest(const QString &key);
    void clear(const QString &key) { m_failures.remove(key); }

    static constexpr qsizetype kMaxKeys = 10000;

private:
    void dropExpired(qint64 nowMs);

    int m_maxFailures;
    qint64 m_windowMs;
    QHash<QString, QList<qint64>> m_failures;  // per key, the failure times in order
};

}  // namespace dersova::devserver
