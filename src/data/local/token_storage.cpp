/*
 * Maps the session onto three separate entries of a SecureStore, with coroutines that await the
 * store one entry at a time. The token and the user context are saved by different calls, so
 * either can be present without the other; clear() removes both.
 */
#include "data/local/token_storage.h"

namespace dersova {

// Keeps the pointer without owning it; the store must outlive this object and any call still
// running.
TokenStorage::TokenStorage(SecureStore *store) : m_store(store) {}

bool TokenStorage::isPersistent() const
{
    return m_store->isPersistent();
}

QCoro::Task<void> TokenStorage::saveToken(QString token)
{
    co_await m_store->write(QString::fromLatin1(kTokenKey), std::move(token));
}

QCoro::Task<std::optional<QString>> TokenStorage::getToken()
{
    co_return co_await m_store->read(QString::fromLatin1(kTokenKey));
}

QCoro::Task<bool> TokenStorage::hasToken()
{
    const auto token = co_await m_store->read(QString::fromLatin1(kTokenKey));
    co_return token.has_value() && !token->isEmpty();
}

QCoro::Task<void> TokenStorage::saveUserContext(QString role, qint64 userId)
{
    co_await m_store->write(QString::fromLatin1(kUserIdKey), QString::number(userId));
    co_await m_store->write(QString::fromLatin1(kUserRoleKey), std::move(role));
}

// Surrounding spaces are ignored: " 42 " gives 42, while "42a" or an empty text gives nullopt.
QCoro::Task<std::optional<qint64>> TokenStorage::readUserId()
{
    const auto text = co_await m_store->read(QString::fromLatin1(kUserIdKey));
    if (!text)
        co_return std::nullopt;
    bool ok = false;
    const qint64 id = text->trimmed().toLongLong(&ok);
    if (!ok)
        co_return std::nullopt;
    co_return id;
}

QCoro::Task<std::optional<QString>> TokenStorage::readUserRole()
{
    co_return co_await m_store->read(QString::fromLatin1(kUserRoleKey));
}

QCoro::Task<void> TokenStorage::clear()
{
    co_await m_store->remove(QString::fromLatin1(kTokenKey));
    co_await m_store->remove(QString::fromLatin1(kUserIdKey));
    co_await m_store->remove(QString::fromLatin1(kUserRoleKey));
}

} // namespace dersova
