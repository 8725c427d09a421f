#include "features/settings/settings_controller.h"

#include "domain/repositories/settings_repository.h"
#include "features/students/students_controller.h"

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
    setState(SettingsLoading{});
    std::exception_ptr error;
    try {
        const std::optional<Setting> setting = co_await m_repository->getCenter();
        if (self)
            setState(SettingsLoaded{setting.value_or(Setting::defaults()), false});
        co_return;
    } catch (...) {
        error = std::current_exception();
    }
    if (self)
        setState(SettingsError{captureFailure(error)});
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
    std::exception_ptr error;
    try {
        const Setting after = co_await operation();
        if (self)
            setState(SettingsLoaded{after, false});
        co_return true;
    } catch (...) {
        error = std::current_exception();
    }
    if (self) {
        m_lastError = captureFailure(error);
        setState(SettingsLoaded{before, false});
    }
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
