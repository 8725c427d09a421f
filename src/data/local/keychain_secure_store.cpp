#include "data/local/keychain_secure_store.h"

#include "data/local/memory_secure_store.h"

#include <QCoro/QCoroSignal>
#include <qt6keychain/keychain.h>
#include <stdexcept>

namespace dersova {

namespace {

struct JobDeleter {
    void operator()(QKeychain::Job *job) const { job->deleteLater(); }
};
template<typename J>
using JobPtr = std::unique_ptr<J, JobDeleter>;

template<typename J>
JobPtr<J> makeJob(const QString &service, const QString &key)
{
    JobPtr<J> job(new J(service));
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

[[noreturn]] void fail(const char *operation, const QKeychain::Job &job)
{
    // The store's own text describes the failure; it never carries the stored value.
    const QString text = QStringLiteral("Təhlükəsiz yaddaş xətası (%1, kod %2): %3")
                             .arg(QString::fromLatin1(operation))
                             .arg(int(job.error()))
                             .arg(job.errorString());
    throw std::runtime_error(text.toStdString());
}

} // namespace

KeychainSecureStore::KeychainSecureStore(QString service) : m_service(std::move(service)) {}

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key)
{
    auto job = makeJob<QKeychain::ReadPasswordJob>(m_service, key);
    job->start();
    co_await qCoro(job.get(), &QKeychain::Job::finished);
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job->error() != QKeychain::NoError)
        fail("read", *job);
    co_return job->textData();
}

QCoro::Task<void> KeychainSecureStore::write(QString key, QString value)
{
    auto job = makeJob<QKeychain::WritePasswordJob>(m_service, key);
    job->setTextData(value);
    job->start();
    co_await qCoro(job.get(), &QKeychain::Job::finished);
    if (job->error() != QKeychain::NoError)
        fail("write", *job);
}

QCoro::Task<void> KeychainSecureStore::remove(QString key)
{
    auto job = makeJob<QKeychain::DeletePasswordJob>(m_service, key);
    job->start();
    co_await qCoro(job.get(), &QKeychain::Job::finished);
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        fail("delete", *job);
}

QCoro::Task<bool> KeychainSecureStore::probe()
{
    const QString key = QStringLiteral("dv_store_probe");
    const QString value = QStringLiteral("probe");
    try {
        co_await write(key, value);
        const std::optional<QString> back = co_await read(key);
        co_await remove(key);
        co_return back == value;
    } catch (const std::runtime_error &) {
        co_return false;
    }
}

QCoro::Task<std::unique_ptr<SecureStore>> createPlatformSecureStore()
{
    auto keychain = std::make_unique<KeychainSecureStore>();
    if (co_await keychain->probe())
        co_return std::unique_ptr<SecureStore>(std::move(keychain));
    co_return std::unique_ptr<SecureStore>(std::make_unique<MemorySecureStore>());
}

} // namespace dersova
