/*
 * Builds a toolbar above a state view that holds a card grid, and ties both to one list
 * controller. Data flows from the controller to the toolbar's total and the state view's page,
 * while refresh and retry go back to it.
 */
#include "ui/lists/card_list_screen.h"

#include "ui/lists/async_state_view.h"
#include "ui/lists/list_binding.h"
#include "ui/lists/list_toolbar.h"

#include <QVBoxLayout>

namespace dersova {

CardListView::CardListView(ListControllerBase *list, const CardListSpec &decl, QWidget *parent)
    : QWidget(parent), m_canManage(decl.canManage)
{
    m_toolbar = new ListToolbar;
    m_toolbar->setLeadingIcon(decl.icon);
    m_toolbar->setTotalFormat(decl.totalFormat);
    m_toolbar->setRefreshToolTip(decl.refreshToolTip);
    m_toolbar->setAddAction(decl.addText);
    m_toolbar->setAddVisible(decl.canManage);
    bindToolbar(m_toolbar, list);

    m_state = new AsyncStateView;
    m_state->setEmptyIcon(decl.icon);
    m_state->setEmptyTitle(decl.emptyTitle);
    m_state->setEmptyText(decl.emptyText);
    // Without this call the empty page has no add button.
    if (decl.canManage)
        m_state->setEmptyAction(decl.emptyAction);
    m_grid = new CardGrid;
    m_grid->setMaxCardWidth(decl.maxCardWidth);
    m_grid->setMaxCardHeight(decl.maxCardHeight);
    m_grid->setSpacing(decl.spacing);
    m_state->setContent(m_grid);
    // Set before bindTo(), which syncs at once and may already show the empty page, where the
    // probe is asked.
    bindEmptyToToolbar(m_state, m_toolbar);
    m_state->bindTo(list);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(m_toolbar);
    // The stretch gives the state view all the height the toolbar leaves.
    layout->addWidget(m_state, 1);

    // Both add buttons end in the same signal, so a screen handles adding in one place.
    connect(m_toolbar, &ListToolbar::addRequested, this, &CardListView::addRequested);
    connect(m_state, &AsyncStateView::emptyActionTriggered, this, &CardListView::addRequested);
}

} // namespace dersova
