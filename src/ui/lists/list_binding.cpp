#include "ui/lists/list_binding.h"

#include "ui/lists/list_toolbar.h"

namespace dersova {

void bindToolbar(ListToolbar *toolbar, ListControllerBase *list)
{
    auto sync = [toolbar, list] { toolbar->setTotal(list->total()); };
    QObject::connect(list, &ListControllerBase::stateChanged, toolbar, sync);
    QObject::connect(toolbar, &ListToolbar::refreshRequested, list, [list] { list->retry(); });
    sync();
}

} // namespace dersova
