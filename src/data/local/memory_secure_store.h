#pragma once
// A credential store that keeps its texts in memory for this run only. Used by tests and as the
// fallback when the platform has no credential store (isPersistent() is then false).
#include "data/local/secure_store.h"

#include <QHash>
#include <QStringList>

namespace dersova {

class MemorySecureStore : public SecureStore {
public:
    MemorySecureStore() = default;

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;
    bool isPersistent() const override { return m_persistent; }

    // Test aids: direct access without awaiting, and the order of the removals so far.
    bool contains(const QString &key) const { return m_values.contains(key); }
    std::optional<QString> value(const QString &key) const;
    void setValue(const QString &key, const QString &value) { m_values.insert(key, value); }
    const QStringList &removedKeys() const { return m_removed; }
    // When set, every operation throws std::runtime_error (a failing credential store).
    void setFailing(bool failing) { m_failing = failing; }
    // Tests that stand the store in for the platform's credential store report it as kept.
    void setPersistent(bool persistent) { m_persistent = persistent; }

private:
    void checkFailing() const;

    QHash<QString, QString> m_values;
    QStringList m_removed;
    bool m_failing = false;
    bool m_persistent = false;
};

} // namespace dersova
