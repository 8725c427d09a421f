#include "ui/lists/card_list_screen.h"

#include "ui/lists/async_state_view.h"
#include "ui/lists/list_binding.h"
#include "ui/lists/list_toolbar.h"

#include <QVBoxLayout>

namespace dersova {

CardListView::CardListView(ListControllerBase *list, const CardListSpec &spec, QWidget *parent)
    : QWidget(parent), m_canManage(spec.canManage)
{
    m_toolbar = new ListToolbar;
    m_toolbar->setLeadingIcon(spec.icon);
    m_toolbar->setTotalFormat(spec.totalFormat);
    m_toolbar->setRefreshToolTip(spec.refreshToolTip);
    m_toolbar->setAddAction(spec.addText);
    m_toolbar->setAddVisible(spec.canManage);
    bindToolbar(m_toolbar, list);

    m_state = new AsyncStateView;
    m_state->setEmptyIcon(spec.icon);
    m_state->setEmptyTitle(spec.emptyTitle);
    m_state->setEmptyText(spec.emptyText);
    if (spec.canManage)
        m_state->setEmptyAction(spec.emptyAction);
    m_grid = new CardGrid;
    m_grid->setMaxCardWidth(spec.maxCardWidth);
    m_grid->setMaxCardHeight(spec.maxCardHeight);
    m_grid->setSpacing(spec.spacing);
    m_state->setContent(m_grid);
    m_state->bindTo(list);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(m_toolbar);
    layout->addWidget(m_state, 1);

    connect(m_toolbar, &ListToolbar::addRequested, this, &CardListView::addRequested);
    connect(m_state, &AsyncStateView::emptyActionTriggered, this, &CardListView::addRequested);
}

} // namespace dersova
