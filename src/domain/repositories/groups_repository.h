#pragma once
// What the groups screens need from wherever groups are kept, memberships included.
#include "domain/entities/group.h"
#include "domain/entities/student.h"

#include <QCoro/QCoroTask>

namespace dersova {

class GroupsRepository {
public:
    virtual ~GroupsRepository() = default;
    // Every operation raises a Failure when it cannot be done.
    virtual QCoro::Task<GroupsPage> list(GroupsQuery query) = 0;
    // The server's copy of the created or updated group.
    virtual QCoro::Task<Group> create(Group group) = 0;
    virtual QCoro::Task<Group> update(Group group) = 0;
    virtual QCoro::Task<void> remove(QString uuid) = 0;
    // The students of the group.
    virtual QCoro::Task<QList<Student>> members(QString uuid) = 0;
    virtual QCoro::Task<void> addMember(QString uuid, qint64 studentId) = 0;
    virtual QCoro::Task<void> removeMember(QString uuid, qint64 studentId) = 0;
};

} // namespace dersova
