/*
 * Builds the groups services on request and keeps them in the container under string keys. Each
 * accessor pulls in the one it depends on: the controller asks for the repository, which asks for
 * the API, which asks for the client. A change reported by the controller drops the pickers' list,
 * so both sides must use the same "groupsList" key.
 */
#include "features/groups/groups_providers.h"

#include "app/app_container.h"
#include "data/remote/api_client.h"
#include "data/remote/endpoints/groups_api.h"
#include "data/remote/failure_mapping.h"
#include "data/remote/pdf_service.h"
#include "data/repositories/groups_repository_impl.h"
#include "features/groups/groups_controller.h"

namespace dersova {

GroupsApi *groupsApi(AppContainer &c)
{
    return c.service<GroupsApi>("groupsApi", [&c] { return std::make_unique<GroupsApi>(*c.apiClient()); });
}

GroupsRepository *groupsRepository(AppContainer &c)
{
    return c.service<GroupsRepository>("groupsRepository", [&c]() -> std::unique_ptr<GroupsRepository> {
        return std::make_unique<GroupsRepositoryImpl>(*groupsApi(c));
    });
}

GroupsController *groupsController(AppContainer &c)
{
    return c.userHolder<GroupsController>("groupsController", [&c] {
        auto controller = std::make_unique<GroupsController>(groupsRepository(c));
        // The container is the connection's context object, so the lambda cannot run after it is
        // destroyed.
        QObject::connect(controller.get(), &ListControllerBase::recordsChanged, &c, [&c] { invalidateGroupsList(c); });
        return controller;
    });
}

AsyncValue<QList<GroupListItem>> *groupsList(AppContainer &c)
{
    return c.kept<QList<GroupListItem>>("groupsList", [&c]() -> QCoro::Task<QList<GroupListItem>> {
        GroupsQuery query;
        query.status = GroupStatus::active;
        query.perPage = 200;
        // Only this one page is asked for: with 230 active groups, 30 are left out of the pickers.
        const GroupsPage page = co_await groupsRepository(c)->list(query);
        co_return page.items;
    });
}

void invalidateGroupsList(AppContainer &c)
{
    // Until a picker has asked for the list there is no entry to drop.
    if (c.has("groupsList"))
        c.invalidate("groupsList");
}

QCoro::Task<QString> downloadGroupAttendance(AppContainer &c, QString groupUuid)
{
    return guarded(ErrorMapping::Groups, c.pdfService()->groupAttendance(std::move(groupUuid)));
}

} // namespace dersova
