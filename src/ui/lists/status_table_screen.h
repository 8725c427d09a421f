#pragma once
// The shared frame of a table screen with a search box and a status filter (students, teachers,
// groups):
//
//   layOutTableScreen(this, m_toolbar, m_state, m_table);          // table in a card, under the toolbar
//   bindStatusToolbar(m_toolbar, m_controller, allGroupStatuses(), groupStatusLabel);
//
// bindStatusToolbar adds the "Status" filter ("Hamısı" and the statuses, object name
// "statusFilter"), shows the query the controller was last asked for (it outlives the screen, so
// the box and the list never disagree), and sends typing and choices to its search() and
// filterByStatus().
#include "ui/lists/list_toolbar.h"
#include "ui/widgets/form_field.h"

#include <QList>
#include <QSignalBlocker>
#include <QString>
#include <optional>

namespace dersova {

class AsyncStateView;
class RecordTableView;

// The table in a card as the state view's content, under the toolbar; no margin of its own (the
// shell gives the section its margin). The card's object name is the table's followed by "Card".
// A footer (e.g. a ListPager) goes into the card under the table.
void layOutTableScreen(QWidget *screen, ListToolbar *toolbar, AsyncStateView *state, RecordTableView *table,
                       QWidget *footer = nullptr);

template<typename Controller, typename Status, typename Label>
void bindStatusToolbar(ListToolbar *toolbar, Controller *controller, const QList<Status> &statuses, Label label,
                       int maxWidth = 200)
{
    QList<FilterItem> items{{QStringLiteral("Hamısı"), {}}};
    for (Status s : statuses)
        items.append({label(s), int(s)});
    FormComboField *filter = toolbar->addFilter(QStringLiteral("statusFilter"), QStringLiteral("Status"), items, maxWidth);
    const auto &query = controller->requestedQuery();
    toolbar->setSearchText(query.search.value_or(QString()));
    {
        const QSignalBlocker quiet(filter);
        if (!query.status || !filter->setCurrentData(int(*query.status)))
            filter->setCurrentIndex(0);
    }
    QObject::connect(toolbar, &ListToolbar::searchChanged, controller, [controller](const QString &text) { controller->search(text); });
    QObject::connect(toolbar, &ListToolbar::filterChanged, controller, [controller](const QString &, const QVariant &data) {
        controller->filterByStatus(data.isValid() ? std::optional<Status>(Status(data.toInt())) : std::nullopt);
    });
}

} // namespace dersova
