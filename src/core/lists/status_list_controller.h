#pragma once
// The list controller of a people screen (students, teachers): a ListController over a
// repository's list(StatusQuery), with the screen's search and status filter and the form's and
// row actions' changes.
//
//   class TeachersController : public StatusListController<Teacher, TeacherStatus, TeachersRepository> { ... };
//
// Repository: list(StatusQuery<Status>), create(Item), update(Item), remove(QString uuid), each a
// QCoro::Task that raises a Failure.
#include "core/lists/list_controller.h"
#include "core/lists/status_query.h"

#include <QPointer>
#include <optional>

namespace dersova {

template<typename Item, typename Status, typename Repository>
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
    // list reloads behind it. A failure is answered and also shown in place of the list (its
    // retry keeps the query).
    QCoro::Task<Outcome<Item>> create(Item item) { return change(m_repository->create(std::move(item))); }
    QCoro::Task<Outcome<Item>> update(Item item) { return change(m_repository->update(std::move(item))); }
    QCoro::Task<Outcome<void>> remove(QString uuid) { return change(m_repository->remove(std::move(uuid))); }

protected:
    Repository *repository() const { return m_repository; }

private:
    template<typename T>
    QCoro::Task<Outcome<T>> change(QCoro::Task<T> operation)
    {
        QPointer<ListControllerBase> self(this);
        Outcome<T> outcome = co_await this->mutate(std::move(operation));
        if (self && !outcome)
            this->showFailure(outcome.failure());
        co_return outcome;
    }

    Repository *m_repository;
};

} // namespace dersova
