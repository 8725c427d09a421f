/*
 * Stores secrets through QtKeychain and decides at startup whether that store is usable. Each
 * read, write or remove builds one job, starts it, suspends until its finished signal and then
 * turns the job's error into a result or an exception. chooseSecureStore() runs a probe of these
 * three steps against a timer and settles for a MemorySecureStore when the probe fails or stays
 * silent. The probe and the chooser share only the answer and a guarded pointer to the timer.
 */
#include "data/local/keychain_secure_store.h"

#include "data/local/memory_secure_store.h"

#include "core/utils/signal_or_end.h"

#include <QCoro/QCoroSignal>
#include <QPointer>
#include <QTimer>
#include <qt6keychain/keychain.h>
#include <stdexcept>

namespace dersova {

namespace {

// The coroutine resumes from the job's own finished signal, so deleting the job directly could
// destroy it while it is still emitting; deleteLater() waits for the event loop.
struct JobDeleter {
    void operator()(QKeychain::Job *job) const { job->deleteLater(); }
};
template<typename J>
using JobPtr = std::unique_ptr<J, JobDeleter>;

template<typename J>
JobPtr<J> makeJob(const QString &service, const QString &key)
{
    JobPtr<J> job(new J(service));
    // By default a job deletes itself after finishing, but error() and textData() are read after
    // that and JobDeleter already owns it.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

// Call only after the job has finished, when its error is set. The exception text is UTF-8.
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

// The service name is copied into the job before the wait; afterwards only the job is used.
QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key)
{
    auto job = makeJob<QKeychain::ReadPasswordJob>(m_service, key);
    job->start();
    co_await qCoro(job.get(), &QKeychain::Job::finished);
    // Separates a missing entry from a stored empty string, which comes back as a value.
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
    // An entry that is already absent counts as removed, so repeating the call does no harm.
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        fail("delete", *job);
}

QCoro::Task<bool> KeychainSecureStore::probe()
{
    return probeSecureStore(std::make_shared<KeychainSecureStore>(m_service));
}

QCoro::Task<bool> probeSecureStore(std::shared_ptr<SecureStore> store)
{
    const QString key = QStringLiteral("dv_store_probe");
    const QString value = QStringLiteral("probe");
    try {
        co_await store->write(key, value);
        const std::optional<QString> back = co_await store->read(key);
        co_await store->remove(key);
        // A missing entry compares unequal to the value and gives false, as does altered text.
        co_return back == value;
    } catch (const std::exception &) {
        co_return false;
    }
}

namespace {
// Runs the probe on its own: records its answer and ends the chooser's wait at once. The waiter
// may have stopped waiting (gone with its timer) long before a slow store answers.
QCoro::Task<void> probeAndTell(std::shared_ptr<SecureStore> store, std::shared_ptr<std::optional<bool>> answer,
                               QPointer<QTimer> wait)
{
    const bool works = co_await probeSecureStore(std::move(store));
    *answer = works;
    // Restarting the timer at 0 ends the wait on the next pass of the event loop.
    if (wait)
        wait->start(0);
}
} // namespace

QCoro::Task<std::shared_ptr<SecureStore>> chooseSecureStore(std::shared_ptr<SecureStore> candidate,
                                                            std::chrono::milliseconds patience)
{
    // Shared, because a late probe still writes here after the chooser has returned.
    auto answer = std::make_shared<std::optional<bool>>();
    QTimer wait;
    wait.setSingleShot(true);
    wait.start(patience);
    probeAndTell(candidate, answer, QPointer<QTimer>(&wait));  // not awaited: the timer says when to look
    // A probe that finished without suspending has already answered, so there is nothing to wait
    // for.
    if (!answer->has_value()) {
        SignalOrEnd ended(&wait, &QTimer::timeout);
        co_await ended;
    }
    // No answer yet is treated like a failed probe.
    if (answer->value_or(false))
        co_return candidate;
    co_return std::make_shared<MemorySecureStore>();
}

// A failed probe leads to the memory store at once; only a silent one uses up the five seconds.
QCoro::Task<std::shared_ptr<SecureStore>> createPlatformSecureStore()
{
    using namespace std::chrono_literals;
    QCoro::Task<std::shared_ptr<SecureStore>> choosing = chooseSecureStore(std::make_shared<KeychainSecureStore>(), 5s);
    co_return co_await std::move(choosing);
}

} // namespace dersova
