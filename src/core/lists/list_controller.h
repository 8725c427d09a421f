#pragma once
// The state holder of a list screen: loading / loaded / error, a query that the latest request
// always wins, and changes (create, update, delete) followed by a refresh.
//
//   ListController<Student, StudentsQuery> list(fetch, StudentsQuery{});
//   list.refresh();                                          // loads the requested query
//   list.setQuery([](StudentsQuery &q) { q.status = StudentStatus::frozen; });
//   Outcome<Student> saved = co_await list.mutate(repository->create(student));
//
// Rules:
// - Every load gets a generation number; an answer (or a failure) of an older request than the
//   latest is dropped, so a slow first search never replaces a later one.
// - A loaded list stays on screen while the next request runs (isBusy()); from any other state the
//   list goes to Loading.
// - setQuery() changes the last *requested* query, not the last loaded one, so two quick changes
//   (a search, then a status filter) both reach the server in the second request.
// - The error state keeps its query: retry()/refresh() ask for the same list again.
// - mutate() answers as soon as the operation answers; on success it emits recordsChanged() and
//   starts a refresh behind it, which the caller does not wait for.
// - A coroutine still running when the controller is destroyed touches nothing of it.
#include "core/errors/outcome.h"
#include "core/lists/list_page.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <variant>

namespace dersova {

// What a generic list view needs to know, without the item and query types.
class ListControllerBase : public QObject {
    Q_OBJECT
public:
    enum class Kind { Loading, Loaded, Error };

    using QObject::QObject;

    virtual Kind kind() const = 0;
    // The failure's message in the error state; empty in the others.
    virtual QString errorText() const = 0;
    // True while a reload runs behind a loaded list.
    virtual bool isBusy() const = 0;
    // The loaded total (the server's count of matching records); 0 when not loaded.
    virtual int total() const = 0;
    // True when loaded with no items.
    virtual bool isEmpty() const = 0;
    // Asks for the last requested query again.
    virtual void retry() = 0;

Q_SIGNALS:
    void stateChanged();
    void busyChanged(bool busy);
    // A record was created, changed or deleted through mutate().
    void recordsChanged();
};

template<typename Item, typename Query>
class ListController : public ListControllerBase {
public:
    using Page = ListPage<Item>;
    using Fetch = std::function<QCoro::Task<Page>(Query)>;

    struct Loading {};
    struct Loaded {
        QList<Item> items;
        int total = 0;
        int currentPage = 1;
        int lastPage = 1;
        Query query;
        bool fromLocalCopy = false;  // the server could not be reached: the local copy's records
        double sum = 0.0;            // the page's sum over every matching record (ListPage::sum)
        double sumPaid = 0.0;        // the part of it paid out (ListPage::sumPaid)
    };
    struct Error {
        std::shared_ptr<const Failure> failure;
        Query query;
    };
    using State = std::variant<Loading, Loaded, Error>;

    // Starts in Loading and loads nothing until load(), refresh() or setQuery() is called.
    ListController(Fetch fetch, Query initial, QObject *parent = nullptr)
        : ListControllerBase(parent), m_fetch(std::move(fetch)), m_requested(std::move(initial))
    {
    }

    const State &state() const { return m_state; }
    // The loaded state, or null.
    const Loaded *loaded() const { return std::get_if<Loaded>(&m_state); }
    // The query of the latest request (what the next setQuery() builds on).
    const Query &requestedQuery() const { return m_requested; }

    // Asks for the query; the task ends when its answer is shown or dropped as stale.
    QCoro::Task<void> load(Query query)
    {
        m_requested = query;
        const quint64 generation = ++m_generation;
        QPointer<ListControllerBase> self(this);
        if (std::holds_alternative<Loaded>(m_state))
            setBusy(true);
        else
            setState(Loading{});
        // A frame-local copy: the fetch callable must outlive its task even if this controller
        // goes away meanwhile.
        const Fetch fetch = m_fetch;
        QCoro::Task<Page> request = fetch(query);
        Settled<Page> answer = co_await settle(std::move(request));
        if (!self || generation != m_generation)
            co_return;
        if (answer.error) {
            setState(Error{captureFailure(answer.error), std::move(query)});
        } else {
            Page &page = *answer.value;
            setState(Loaded{std::move(page.items), page.total, page.currentPage, page.lastPage, std::move(query),
                            page.fromLocalCopy, page.sum, page.sumPaid});
        }
        if (self)
            setBusy(false);
    }

    // Loads the last requested query again.
    QCoro::Task<void> refresh() { return load(m_requested); }

    // A new query made from the last requested one, then loaded.
    QCoro::Task<void> setQuery(std::function<void(Query &)> change)
    {
        Query next = m_requested;
        change(next);
        return load(std::move(next));
    }

    // Runs a create, update or delete. Answers its outcome as soon as it ends; on success emits
    // recordsChanged() and starts a refresh that the caller does not wait for. A failure leaves
    // the list as it is.
    template<typename T>
    QCoro::Task<Outcome<T>> mutate(QCoro::Task<T> operation)
    {
        QPointer<ListControllerBase> self(this);
        Outcome<T> outcome = co_await attempt(std::move(operation));
        if (self && outcome.ok()) {
            Q_EMIT recordsChanged();
            if (self)
                refresh();
        }
        co_return outcome;
    }

    // As mutate(), and a failure is also shown in place of the list (its retry keeps the query):
    // the create, update and delete of a list screen's own records.
    template<typename T>
    QCoro::Task<Outcome<T>> mutateOrShowFailure(QCoro::Task<T> operation)
    {
        QPointer<ListControllerBase> self(this);
        Outcome<T> outcome = co_await mutate(std::move(operation));
        if (self && !outcome)
            showFailure(outcome.failure());
        co_return outcome;
    }

    // Shows a failure in place of the list; a request still running is dropped, and the query
    // stays for the retry.
    void showFailure(std::shared_ptr<const Failure> failure)
    {
        ++m_generation;
        QPointer<ListControllerBase> self(this);
        setState(Error{std::move(failure), m_requested});
        if (self)
            setBusy(false);
    }

    Kind kind() const override
    {
        if (std::holds_alternative<Loaded>(m_state))
            return Kind::Loaded;
        return std::holds_alternative<Error>(m_state) ? Kind::Error : Kind::Loading;
    }
    QString errorText() const override
    {
        const Error *error = std::get_if<Error>(&m_state);
        return error && error->failure ? error->failure->message() : QString();
    }
    bool isBusy() const override { return m_busy; }
    int total() const override { return loaded() ? loaded()->total : 0; }
    bool isEmpty() const override { return loaded() && loaded()->items.isEmpty(); }
    void retry() override { refresh(); }

private:
    void setState(State state)
    {
        m_state = std::move(state);
        Q_EMIT stateChanged();
    }
    void setBusy(bool busy)
    {
        if (busy == m_busy)
            return;
        m_busy = busy;
        Q_EMIT busyChanged(busy);
    }

    Fetch m_fetch;
    Query m_requested;
    State m_state = Loading{};
    quint64 m_generation = 0;
    bool m_busy = false;
};

} // namespace dersova
