/*
 * Nests the widgets of a table screen: the table and an optional footer in a card, the card in the
 * state view, and the state view below the toolbar.
 */
#include "ui/lists/status_table_screen.h"

#include "ui/lists/async_state_view.h"
#include "ui/lists/list_binding.h"
#include "ui/lists/record_table_view.h"
#include "ui/theme/stylesheet.h"

#include <QFrame>
#include <QVBoxLayout>

namespace dersova {

void layOutTableScreen(QWidget *screen, ListToolbar *toolbar, AsyncStateView *state, RecordTableView *table,
                       QWidget *footer)
{
    auto *card = new QFrame;
    // Read once here, so the table must have its object name before the call; "groups" gives
    // "groupsCard".
    card->setObjectName(table->objectName() + QStringLiteral("Card"));
    makeCard(card);
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(4, 4, 4, 4);
    cardLayout->setSpacing(0);
    cardLayout->addWidget(table);
    if (footer)
        cardLayout->addWidget(footer);
    state->setContent(card);
    bindEmptyToToolbar(state, toolbar);

    auto *layout = new QVBoxLayout(screen);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(toolbar);
    // Stretch 1 gives the state view the height that the toolbar leaves.
    layout->addWidget(state, 1);
}

} // namespace dersova
