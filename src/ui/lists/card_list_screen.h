#pragma once
// A list screen of cards: the toolbar (icon, total, refresh, add) over the state view (loading /
// error with retry / empty / the cards), all bound to the screen's list controller.
//
//   class SubjectsScreen : public CardListScreen<Subject> {
//       SubjectsScreen(AppContainer &c, bool canManage)
//           : CardListScreen(subjectsController(c), decl(canManage)) {
//           connect(this, &CardListView::addRequested, this, [this] { openForm(std::nullopt); });
//           showCards();   // the cards of what the list holds now
//       }
//       QWidget *makeCard(const Subject &subject) override { ... }
//   };
//
// The cards are made again only when the list's records change; a reload that brings the same
// records, or a theme change, leaves them (and what has the focus) as they are.
#include "core/lists/list_controller.h"
#include "ui/lists/card_grid.h"

#include <QString>
#include <QWidget>

namespace dersova {

class AsyncStateView;
class ListToolbar;

struct CardListSpec {
    QString icon;         // on the toolbar and the empty page, e.g. "book"
    QString totalFormat;  // e.g. "Cəmi: %1 fənn"
    QString addText;      // e.g. "Yeni Fənn"
    QString emptyTitle;
    QString emptyText;
    QString emptyAction;  // e.g. "Birinci fənni əlavə et"
    QString refreshToolTip = QStringLiteral("Yenilə");
    bool canManage = true;  // false: no add button on the toolbar nor on the empty page
    int maxCardWidth = 0;   // 0: one full-width card per row
    int maxCardHeight = 0;  // 0: as high as the card wants
    int spacing = 8;
};

// The part that does not depend on the record type.
class CardListView : public QWidget {
    Q_OBJECT
public:
    CardListView(ListControllerBase *list, const CardListSpec &decl, QWidget *parent = nullptr);

    ListToolbar *toolbar() const { return m_toolbar; }
    AsyncStateView *stateView() const { return m_state; }
    CardGrid *grid() const { return m_grid; }
    bool canManage() const { return m_canManage; }

signals:
    // The add button of the toolbar or of the empty page was pressed.
    void addRequested();

private:
    ListToolbar *m_toolbar;
    AsyncStateView *m_state;
    CardGrid *m_grid;
    bool m_canManage;
};

template<typename Item, typename Query = WholeList>
class CardListScreen : public CardListView {
public:
    using List = ListController<Item, Query>;

    CardListScreen(List *list, const CardListSpec &decl, QWidget *parent = nullptr)
        : CardListView(list, decl, parent), m_list(list)
    {
        QObject::connect(list, &ListControllerBase::stateChanged, this, [this] { showCards(); });
    }

protected:
    // The card of one record.
    virtual QWidget *makeCard(const Item &item) = 0;

    List *list() const { return m_list; }

    // Shows the cards of the loaded records when they differ from those shown. The subclass calls
    // it once at the end of its constructor.
    void showCards()
    {
        const typename List::Loaded *loaded = m_list->loaded();
        if (!loaded || loaded->items == m_shown)
            return;
        m_shown = loaded->items;
        QList<QWidget *> cards;
        for (const Item &item : std::as_const(m_shown))
            cards << makeCard(item);
        grid()->setCards(cards);
    }

private:
    List *m_list;
    QList<Item> m_shown;
};

} // namespace dersova
