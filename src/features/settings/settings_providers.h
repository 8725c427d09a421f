#pragma once
// The centre settings providers of the service container.
namespace dersova {

class AppContainer;
class SettingsApi;
class SettingsController;
class SettingsRepository;

SettingsApi *settingsApi(AppContainer &c);
// Over the API, the local database and the credential store (for an offline save's key).
SettingsRepository *settingsRepository(AppContainer &c);
// The settings screen's state holder; loads at creation.
SettingsController *settingsController(AppContainer &c);

} // namespace dersova
