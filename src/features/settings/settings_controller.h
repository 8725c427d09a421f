#pragma once
// The centre settings screen's state holder.
#include "core/errors/failures.h"
#include "domain/entities/setting.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <memory>
#include <optional>
#include <variant>

namespace dersova {

class SettingsRepository;

struct SettingsLoading {};
struct SettingsLoaded {
    Setting setting;
    bool busy = false;  // a save or a logo change is running
};
struct SettingsError {
    std::shared_ptr<const Failure> failure;
};
using SettingsState = std::variant<SettingsLoading, SettingsLoaded, SettingsError>;

class SettingsController : public QObject {
    Q_OBJECT
public:
    // Starts loading at once.
    explicit SettingsController(SettingsRepository *repository, QObject *parent = nullptr);

    const SettingsState &state() const { return m_state; }
    // The failure of the last save or logo change, which keeps the loaded state (and so what
    // the user typed); none after a success.
    std::shared_ptr<const Failure> lastError() const { return m_lastError; }

    // None from the server gives the default record; a failure gives SettingsError (never the
    // default record, which would then be saved over the real one).
    QCoro::Task<void> load();
    // Each answers whether it succeeded; only in SettingsLoaded.
    QCoro::Task<bool> save(Setting setting);
    QCoro::Task<bool> uploadLogo(QString filePath);
    QCoro::Task<bool> deleteLogo();

signals:
    void stateChanged();

private:
    void setState(SettingsState state);
    template<typename F>
    QCoro::Task<bool> change(F operation);

    SettingsRepository *m_repository;
    SettingsState m_state = SettingsLoading{};
    std::shared_ptr<const Failure> m_lastError;
    quint64 m_loads = 0;
};

} // namespace dersova
