#pragma once
// Groups and their members through the server (groups are not kept locally).
#include "domain/repositories/groups_repository.h"

namespace dersova {

class GroupsApi;

class GroupsRepositoryImpl : public GroupsRepository {
public:
    explicit GroupsRepositoryImpl(GroupsApi &api) : m_api(api) {}

    // The first page of the query ("meta" defaults: total 0, page 1, last page 1).
    QCoro::Task<GroupsPage> list(GroupsQuery query) override;
    QCoro::Task<Group> create(Group group) override;
    // Fields emptied in the form go as null, so the server clears them.
    QCoro::Task<Group> update(Group group) override;
    QCoro::Task<void> remove(QString uuid) override;
    QCoro::Task<QList<Student>> members(QString uuid) override;
    QCoro::Task<void> addMember(QString uuid, qint64 studentId) override;
    QCoro::Task<void> removeMember(QString uuid, qint64 studentId) override;

private:
    QCoro::Task<Group> save(QCoro::Task<QJsonObject> call);

    GroupsApi &m_api;
};

} // namespace dersova
