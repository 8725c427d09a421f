// The update check's providers of the service container.
#include "app/app_container.h"
#include "data/remote/api_client.h"
#include "features/update/app_update_service.h"

namespace dersova {

AppUpdateService *AppContainer::appUpdateService()
{
    return service<AppUpdateService>("appUpdateService",
                                     [this] { return std::make_unique<AppUpdateService>(vantoroClient()); });
}

AsyncValue<AppUpdateInfo> *AppContainer::appUpdate()
{
    // Not the user's: the check is not repeated after a sign-out.
    return kept<AppUpdateInfo>("appUpdate", [this]() { return appUpdateService()->check(); }, Lifetime::run);
}

} // namespace dersova
