/*
 * Keeps key and text pairs in a hash and completes each coroutine without suspending, after first
 * giving the failure switch a chance to throw.
 */
#include "data/local/memory_secure_store.h"

#include <stdexcept>

namespace dersova {

void MemorySecureStore::checkFailing() const
{
    if (m_failing)
        throw std::runtime_error("Təhlükəsiz yaddaş əlçatan deyil");
}

// Ignores the failure switch, unlike read(), so stored texts can still be inspected while failing
// is set.
std::optional<QString> MemorySecureStore::value(const QString &key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return std::nullopt;
    return *it;
}

QCoro::Task<std::optional<QString>> MemorySecureStore::read(QString key)
{
    checkFailing();
    co_return value(key);
}

QCoro::Task<void> MemorySecureStore::write(QString key, QString value)
{
    checkFailing();
    m_values.insert(key, value);
    co_return;
}

QCoro::Task<void> MemorySecureStore::remove(QString key)
{
    checkFailing();
    m_values.remove(key);
    // Logged even when the key was absent, and repeated removals add repeated entries.
    m_removed.append(key);
    co_return;
}

} // namespace dersova
