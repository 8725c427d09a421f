#pragma once
// Texts kept by key in the platform's credential store. Tests use an in-memory store.
#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

namespace dersova {

class SecureStore {
public:
    virtual ~SecureStore() = default;
    // Missing key -> nullopt. A store failure throws std::runtime_error.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<void> write(QString key, QString value) = 0;
    virtual QCoro::Task<void> remove(QString key) = 0;
    // False when the platform has no credential store and values live only for this run.
    virtual bool isPersistent() const = 0;
};

} // namespace dersova
