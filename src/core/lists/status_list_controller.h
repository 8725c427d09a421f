#pragma once
// The list controller of a people screen (students, teachers): a ListController over a
// repository's list(StatusQuery), with the screen's search and status filter and the form's and
// row actions' changes.
//
//   class TeachersController : public StatusListController<Teacher, TeacherStatus, TeachersRepository> { ... };
//
// Repository: list(StatusQuery<Status>), create(Record), update(Record), remove(QString uuid), each a
// QCoro::Task that raises a Failure. Record is what a form saves; the list's Item may be a richer
// row around it (a group with the names it refers to).
#include "core/lists/list_controller.h"
#include "core/lists/status_query.h"

#include <optional>

namespace dersova {

template<typename Item, typename Status, typename Repository, typename Record = Item>
class StatusListController : public ListController<Item, StatusQuery<Status>> {
public:
    using Query = StatusQuery<Status>;
    using Base = ListController<Item, Query>;

    // Starts loading the first query (no filter, 50 newest) at once.
    explicit StatusListController(Repository *repository, QObject *parent = nullptr)
        : Base([repository](Query query) { return repository->list(std::move(query)); }, Query{}, parent),
          m_repository(repository)
    {
        this->refresh();
    }

    // The search text replaces the requested query's (blank clears it).
    QCoro::Task<void> search(QString text)
    {
        return this->setQuery([text](Query &q) {
            const bool clear = text.trimmed().isEmpty();
            q = q.copyWith(clear ? std::nullopt : std::optional<QString>(text), std::nullopt, clear);
        });
    }
    // The status replaces the requested query's (none clears it).
    QCoro::Task<void> filterByStatus(std::optional<Status> status)
    {
        return this->setQuery([status](Query &q) { q = q.copyWith(std::nullopt, status, false, !status); });
    }

    // Each answers as soon as the server does; on success recordsChanged() is emitted and the
    // list reloads behind it. A refused create or update is only answered: the form that sent it
    // says why, and the list stays on screen behind it. A failed remove (from a row, with no form
    // to say it) is also shown in place of the list (its retry keeps the query).
    QCoro::Task<Outcome<Record>> create(Record item) { return this->mutate(m_repository->create(std::move(item))); }
    QCoro::Task<Outcome<Record>> update(Record item) { return this->mutate(m_repository->update(std::move(item))); }
    QCoro::Task<Outcome<void>> remove(QString uuid) { return this->mutateOrShowFailure(m_repository->remove(std::move(uuid))); }

protected:
    Repository *repository() const { return m_repository; }

private:
    Repository *m_repository;
};

} // namespace dersova
