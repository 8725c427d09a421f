#pragma once
// The groups providers of the service container: one accessor per provider, each made on first
// use and kept for the run
// (the state holders and lists while their user is signed in).
#include "app/async_value.h"
#include "domain/entities/group.h"

#include <QCoro/QCoroTask>

namespace dersova {

class AppContainer;
class GroupsApi;
class GroupsController;
class GroupsRepository;

GroupsApi *groupsApi(AppContainer &c);
GroupsRepository *groupsRepository(AppContainer &c);
// The groups screen's state holder; loads at creation. A change through it drops groupsList().
GroupsController *groupsController(AppContainer &c);
// The pickers' list: the first 200 active groups, kept until invalidated.
AsyncValue<QList<GroupListItem>> *groupsList(AppContainer &c);
// Drops the pickers' list after a change to groups (its watchers load it again).
void invalidateGroupsList(AppContainer &c);

// Downloads the group's attendance document into the temporary folder and answers the file's
// path; transport errors arrive as the groups' Failures.
QCoro::Task<QString> downloadGroupAttendance(AppContainer &c, QString groupUuid);

} // namespace dersova
