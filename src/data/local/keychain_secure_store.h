#pragma once
// The platform's credential store (Windows Credential Manager, the Secret Service on Linux, the
// macOS keychain) through QtKeychain, under the service name "Dersova". Never falls back to a
// plain file.
#include "data/local/secure_store.h"

#include <QString>
#include <chrono>
#include <memory>

namespace dersova {

class KeychainSecureStore : public SecureStore {
public:
    explicit KeychainSecureStore(QString service = QStringLiteral("Dersova"));

    // A missing entry reads as nullopt and removes without error; any other store error throws
    // std::runtime_error whose text names the operation and the store's error, never the value.
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;
    bool isPersistent() const override { return true; }

    // Writes, reads back and deletes a probe entry: true when the platform store works.
    QCoro::Task<bool> probe();

private:
    QString m_service;
};

// Writes, reads back and deletes a probe entry in `store`: true when that works. Never throws.
QCoro::Task<bool> probeSecureStore(std::shared_ptr<SecureStore> store);

// `candidate` when a probe of it succeeds within `patience`, else an in-memory store whose
// isPersistent() is false (the session then lasts only for this run). A store that does not
// answer at all (a desktop keyring waiting behind a password prompt) is left behind after
// `patience`, so the program never waits for it.
QCoro::Task<std::shared_ptr<SecureStore>> chooseSecureStore(std::shared_ptr<SecureStore> candidate,
                                                            std::chrono::milliseconds patience);

// The store the program uses: chooseSecureStore() over the platform's credential store, with a
// few seconds of patience. Probes once, asynchronously; never blocks.
QCoro::Task<std::shared_ptr<SecureStore>> createPlatformSecureStore();

} // namespace dersova
