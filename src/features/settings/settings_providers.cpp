/*
 * Hands the container a name and a factory for the settings API, repository and controller. Each
 * factory fetches what its object is built on, so asking for the controller brings up the whole
 * chain.
 */
#include "features/settings/settings_providers.h"

#include "app/app_container.h"
#include "data/remote/api_client.h"
#include "data/remote/endpoints/settings_api.h"
#include "data/repositories/settings_repository_impl.h"
#include "features/settings/settings_controller.h"

namespace dersova {

SettingsApi *settingsApi(AppContainer &c)
{
    return c.service<SettingsApi>("settingsApi", [&c] { return std::make_unique<SettingsApi>(*c.apiClient()); });
}

SettingsRepository *settingsRepository(AppContainer &c)
{
    // The return type is spelled out because the lambda makes the derived class.
    return c.service<SettingsRepository>("settingsRepository", [&c]() -> std::unique_ptr<SettingsRepository> {
        return std::make_unique<SettingsRepositoryImpl>(*settingsApi(c), c.appDatabase(), c.secureStore());
    });
}

SettingsController *settingsController(AppContainer &c)
{
    return c.userHolder<SettingsController>("settingsController",
                                         [&c] { return std::make_unique<SettingsController>(settingsRepository(c)); });
}

} // namespace dersova
