#include "features/settings/settings_controller.h"

#include "core/errors/outcome.h"
#include "domain/repositories/settings_repository.h"

#include <QPointer>

namespace dersova {

SettingsController::SettingsController(SettingsRepository *repository, QObject *parent)
    : QObject(parent), m_repository(repository)
{
    load();
}

void SettingsController::setState(SettingsState state)
{
    m_state = std::move(state);
    emit stateChanged();
}

QCoro::Task<void> SettingsController::load()
{
    QPointer<SettingsController> self(this);
    const quint64 generation = ++m_loads;
    setState(SettingsLoading{});
    QCoro::Task<std::optional<Setting>> reading = m_repository->getCenter();
    const Outcome<std::optional<Setting>> setting = co_await attempt(std::move(reading));
    // Only the latest load's answer is shown (a reload started meanwhile wins).
    if (!self || generation != m_loads)
        co_return;
    if (setting)
        setState(SettingsLoaded{setting.value().value_or(Setting::defaults()), false});
    else
        setState(SettingsError{setting.failure()});
}

// Runs one change of the loaded record: busy while it runs; on success the answer is the new
// record; on failure the loaded record (and the form over it) stays and lastError() says why.
template<typename F>
QCoro::Task<bool> SettingsController::change(F operation)
{
    auto *loaded = std::get_if<SettingsLoaded>(&m_state);
    if (!loaded || loaded->busy)
        co_return false;
    QPointer<SettingsController> self(this);
    const Setting before = loaded->setting;
    m_lastError.reset();
    setState(SettingsLoaded{before, true});
    const Outcome<Setting> after = co_await attempt(std::move(operation));
    if (!self)
        co_return after.ok();
    if (after) {
        setState(SettingsLoaded{after.value(), false});
        co_return true;
    }
    m_lastError = after.failure();
    setState(SettingsLoaded{before, false});
    co_return false;
}

QCoro::Task<bool> SettingsController::save(Setting setting)
{
    // Named locals: g++ 12 destroys a lambda made inside a co_await expression twice.
    auto operation = [this, setting]() { return m_repository->updateCenter(setting); };
    co_return co_await change(std::move(operation));
}

QCoro::Task<bool> SettingsController::uploadLogo(QString filePath)
{
    auto operation = [this, filePath]() { return m_repository->uploadLogo(filePath); };
    co_return co_await change(std::move(operation));
}

QCoro::Task<bool> SettingsController::deleteLogo()
{
    auto operation = [this]() { return m_repository->deleteLogo(); };
    co_return co_await change(std::move(operation));
}

} // namespace dersova
