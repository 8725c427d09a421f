/*
 * Connects toolbar, state view and list controller by signals, keeping no state of its own.
 */
#include "ui/lists/list_binding.h"

#include "ui/lists/async_state_view.h"
#include "ui/lists/list_toolbar.h"

namespace dersova {

void bindEmptyToToolbar(AsyncStateView *view, ListToolbar *toolbar)
{
    // The view keeps the probe and may outlive the toolbar; the guarded pointer then makes it
    // answer false.
    QPointer<ListToolbar> bar(toolbar);
    view->setFilterProbe([bar] { return bar && bar->isFiltering(); });
    QObject::connect(view, &AsyncStateView::clearFiltersRequested, toolbar, &ListToolbar::clearFilters);
}

void bindToolbar(ListToolbar *toolbar, ListControllerBase *list)
{
    auto sync = [toolbar, list] { toolbar->setTotal(list->total()); };
    QObject::connect(list, &ListControllerBase::stateChanged, toolbar, sync);
    QObject::connect(toolbar, &ListToolbar::refreshRequested, list, [list] { list->retry(); });
    // Shows the current total without waiting for the first signal.
    sync();
}

} // namespace dersova
