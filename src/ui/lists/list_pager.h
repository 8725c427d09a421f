#pragma once
// The pages of a list under its table: "‹" and "›" buttons around the range shown, "51–100 / 123".
// Hidden while the whole list fits on one page.
//
//   auto *pager = new ListPager;
//   bindPager(pager, controller, [controller](int page) { controller->goToPage(page); });
//
// The pager follows the loaded state (currentPage, lastPage, total and the rows shown); a button
// asks for the page before or after the one shown, and both are inert while a page loads.
// Object names: "listPager", "pagerPrevious", "pagerNext", "pagerRange".
#include <QWidget>

#include <functional>

class QLabel;
class QToolButton;

namespace dersova {

class ListPager : public QWidget {
    Q_OBJECT
public:
    explicit ListPager(QWidget *parent = nullptr);

    // The page shown (1-based), the last page, the server's total, the rows on the page shown and
    // the page size.
    void setPage(int currentPage, int lastPage, int total, int rowsShown, int pageSize);
    // While a page loads the buttons do nothing.
    void setBusy(bool busy);
    // No page is shown (loading the first time, an error): hidden.
    void clear();

    int currentPage() const { return m_current; }
    int lastPage() const { return m_last; }
    // "51–100 / 123"
    QString rangeText() const;

signals:
    void pageRequested(int page);

private:
    void update();
    void restyle();

    QToolButton *m_previous;
    QToolButton *m_next;
    QLabel *m_range;
    int m_current = 1;
    int m_last = 1;
    int m_total = 0;
    int m_rows = 0;
    int m_pageSize = 1;
    bool m_busy = false;
};

// Keeps the pager in step with a list controller (loaded() with currentPage, lastPage, total,
// items and the query's perPage; stateChanged, busyChanged); `go` asks for a page.
template<typename List>
void bindPager(ListPager *pager, List *list, std::function<void(int)> go)
{
    auto sync = [pager, list] {
        if (const auto *page = list->loaded())
            pager->setPage(page->currentPage, page->lastPage, page->total, int(page->items.size()), page->query.perPage);
        else
            pager->clear();
        pager->setBusy(list->isBusy());
    };
    QObject::connect(list, &List::stateChanged, pager, sync);
    QObject::connect(list, &List::busyChanged, pager, [pager](bool busy) { pager->setBusy(busy); });
    QObject::connect(pager, &ListPager::pageRequested, pager, [go = std::move(go)](int page) { go(page); });
    sync();
}

} // namespace dersova
