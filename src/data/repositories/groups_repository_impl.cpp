/*
 * Turns every group operation into one API call, awaits it through guarded() under the Groups
 * error mapping, and decodes any answer with the group or student DTO. Create and update share
 * save(), which reads the group back from the server's reply. Nothing from one call is remembered
 * for the next.
 */
#include "data/repositories/groups_repository_impl.h"

#include "data/remote/dto/group_dto.h"
#include "data/remote/dto/student_dto.h"
#include "data/remote/endpoints/groups_api.h"
#include "data/remote/failure_mapping.h"

namespace dersova {

QCoro::Task<GroupsPage> GroupsRepositoryImpl::list(GroupsQuery query)
{
    QCoro::Task<ListPage<QJsonObject>> call = m_api.list(query.perPage, query.search, query.status);
    const ListPage<QJsonObject> answer = co_await guarded(ErrorMapping::Groups, std::move(call));
    // Filled by position: the empty item list, total, current page, last page. Reordering the
    // fields of GroupsPage could swap the numbers unnoticed.
    GroupsPage page{{}, answer.total, answer.currentPage, answer.lastPage};
    for (const QJsonObject &row : answer.items)
        page.items.append(GroupDto::listItemFromJson(row));
    co_return page;
}

QCoro::Task<Group> GroupsRepositoryImpl::create(Group group)
{
    return save(m_api.create(GroupDto::toJson(group, Absent::omit)));
}

QCoro::Task<Group> GroupsRepositoryImpl::update(Group group)
{
    // The uuid is not moved out of group, because toJson reads the same object in this call and
    // C++ leaves the order of arguments open.
    return save(m_api.update(group.uuid, GroupDto::toJson(group, Absent::sendNull)));
}

QCoro::Task<Group> GroupsRepositoryImpl::save(QCoro::Task<QJsonObject> call)
{
    const QJsonObject data = co_await guarded(ErrorMapping::Groups, std::move(call));
    // Decoding runs after guarded() has finished, so an error thrown here reaches the caller
    // without passing through the Groups mapping.
    co_return GroupDto::fromJson(data);
}

QCoro::Task<void> GroupsRepositoryImpl::remove(QString uuid)
{
    QCoro::Task<void> call = m_api.remove(std::move(uuid));
    co_await guarded(ErrorMapping::Groups, std::move(call));
}

QCoro::Task<QList<Student>> GroupsRepositoryImpl::members(QString uuid)
{
    QCoro::Task<QList<QJsonObject>> call = m_api.members(std::move(uuid));
    const QList<QJsonObject> rows = co_await guarded(ErrorMapping::Groups, std::move(call));
    co_return StudentDto::record().fromJson(rows);
}

QCoro::Task<void> GroupsRepositoryImpl::addMember(QString uuid, qint64 studentId)
{
    QCoro::Task<void> call = m_api.attachMember(std::move(uuid), studentId);
    co_await guarded(ErrorMapping::Groups, std::move(call));
}

QCoro::Task<void> GroupsRepositoryImpl::removeMember(QString uuid, qint64 studentId)
{
    QCoro::Task<void> call = m_api.detachMember(std::move(uuid), studentId);
    co_await guarded(ErrorMapping::Groups, std::move(call));
}

} // namespace dersova
