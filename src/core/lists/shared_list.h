#pragma once
// A list screen's controller over a whole list that other views share through a cache (the
// service container's kept async value of, say, all subjects), so that one reload reaches every
// view that shows the list:
//
//   auto controller = sharedListController<Subject>(subjectsList(c));
//
// - The first load shows what the cache holds (waiting for it when it is still loading);
//   refresh() and retry() reload the cache from the server.
// - When anyone else reloads the cache (invalidates it), the controller follows.
// - A change made through the controller's mutate() reloads the cache.
//
// Shared is the cache type: a QObject with changed(), isLoading(), invalidate() and
// result() -> QCoro::Task<QList<Item>> (AsyncValue<QList<Item>> has them).
#include "core/lists/list_controller.h"

#include <QPointer>
#include <memory>

namespace dersova {

namespace detail {
template<typename Item>
QCoro::Task<ListPage<Item>> wholePage(QCoro::Task<QList<Item>> all)
{
    QList<Item> items = co_await std::move(all);
    co_return ListPage<Item>::whole(std::move(items));
}

template<typename Item>
QCoro::Task<QList<Item>> sharedListGone()
{
    throw UnknownFailure(QStringLiteral("Dəyər artıq mövcud deyil"));
    co_return QList<Item>{};
}
} // namespace detail

template<typename Item, typename Shared>
std::unique_ptr<ListController<Item, WholeList>> sharedListController(Shared *shared)
{
    struct Link {
        QPointer<Shared> source;
        bool first = true;
        bool reloading = false;  // the controller itself is reloading the cache
    };
    auto link = std::make_shared<Link>();
    link->source = shared;
    auto fetch = [link](WholeList) -> QCoro::Task<ListPage<Item>> {
        if (!link->source)
            return detail::wholePage<Item>(detail::sharedListGone<Item>());
        if (!link->first && !link->source->isLoading()) {
            link->reloading = true;
            link->source->invalidate();
            link->reloading = false;
        }
        link->first = false;
        return detail::wholePage<Item>(link->source->result());
    };
    auto controller = std::make_unique<ListController<Item, WholeList>>(std::move(fetch), WholeList{});
    ListController<Item, WholeList> *list = controller.get();
    QObject::connect(shared, &Shared::changed, list, [link, list] {
        if (link->source && link->source->isLoading() && !link->reloading)
            list->refresh();
    });
    QObject::connect(list, &ListControllerBase::recordsChanged, shared, [link] {
        if (link->source && !link->source->isLoading()) {
            link->reloading = true;
            link->source->invalidate();
            link->reloading = false;
        }
    });
    list->refresh();
    return controller;
}

} // namespace dersova
