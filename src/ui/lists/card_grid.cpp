/*
 * Places widgets in columns of equal width and puts that layout inside a vertically scrolling
 * area. Measuring and placing share one routine, place(), which only moves widgets when told to
 * apply. The layout's setters turn negative values into 0 and invalidate it, so Qt asks for sizes
 * again. The scroll area keeps no list of cards: adding, listing and clearing all go through the
 * layout of its host widget.
 */
#include "ui/lists/card_grid.h"

#include <QWidget>

namespace dersova {

// ---------------------------------------------------------------- ReflowGridLayout

ReflowGridLayout::ReflowGridLayout(QWidget *parent) : QLayout(parent) { setContentsMargins(0, 0, 0, 0); }

// QLayout leaves its items to the subclass, so they are deleted here. The widgets inside them
// belong to their parent widget and are not deleted by this.
ReflowGridLayout::~ReflowGridLayout()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void ReflowGridLayout::setMaxItemWidth(int pixels)
{
    m_maxItemWidth = qMax(0, pixels);
    invalidate();
}

void ReflowGridLayout::setMaxItemHeight(int pixels)
{
    m_maxItemHeight = qMax(0, pixels);
    invalidate();
}

void ReflowGridLayout::setSpacing(int spacing)
{
    m_spacing = qMax(0, spacing);
    invalidate();
}

// Reached through addWidget() too. The layout owns the item until takeAt() hands it out.
void ReflowGridLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
    invalidate();
}

QLayoutItem *ReflowGridLayout::itemAt(int index) const
{
    // Qt walks a layout by index until it gets null, so an index out of range has to return null.
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

// The caller owns the returned item. The null for an empty list is what ends the takeAt(0) loops
// in the destructor and in CardGrid::clear().
QLayoutItem *ReflowGridLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem *item = m_items.takeAt(index);
    invalidate();
    return item;
}

// Rounds (width + spacing) / (maximum + spacing) up. With width 1000, maximum 300 and spacing 12
// that is 1323 / 312 = 4 columns of 241 pixels; three columns would be 325 wide, over the maximum.
int ReflowGridLayout::columnsFor(int width) const
{
    // Also keeps the division below from a zero divisor when maximum and spacing are both 0.
    if (m_maxItemWidth <= 0 || width <= 0)
        return 1;
    // Enough columns that no card is wider than the maximum.
    return qMax(1, (width + m_spacing + m_maxItemWidth + m_spacing - 1) / (m_maxItemWidth + m_spacing));
}

int ReflowGridLayout::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    // The rectangle's height can be 0, because place() reads only its position and width.
    return place(QRect(0, 0, width, 0), false) + m.top() + m.bottom();
}

QSize ReflowGridLayout::sizeHint() const
{
    const QMargins m = contentsMargins();
    // With no maximum set, 320 stands in as the preferred width.
    const int w = (m_maxItemWidth > 0 ? m_maxItemWidth : 320) + m.left() + m.right();
    return {w, heightForWidth(w)};
}

QSize ReflowGridLayout::minimumSize() const
{
    QSize s;
    // Only widths count: the widest item must fit in a single column, while the height depends on
    // the width and is left to heightForWidth().
    for (QLayoutItem *item : m_items)
        s = s.expandedTo(QSize(item->minimumSize().width(), 0));
    const QMargins m = contentsMargins();
    return s + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void ReflowGridLayout::setGeometry(const QRect &rect)
{
    // The base class stores the rectangle that geometry() returns.
    QLayout::setGeometry(rect);
    place(rect.marginsRemoved(contentsMargins()), true);
}

// Lays the visible items out in `rect` (when `apply`) and returns the height they take.
int ReflowGridLayout::place(const QRect &rect, bool apply) const
{
    QList<QLayoutItem *> visible;
    for (QLayoutItem *item : m_items) {
        // The item of a hidden widget is empty, so it takes no cell and the cards after it move
        // up.
        if (!item->isEmpty())
            visible << item;
    }
    const int columns = columnsFor(rect.width());
    // The division drops the remainder: 1001 pixels in 4 columns with spacing 12 gives 241 each
    // and leaves one pixel free at the right.
    const int itemWidth = qMax(0, (rect.width() - (columns - 1) * m_spacing) / columns);
    int y = rect.top();
    for (int start = 0; start < visible.size(); start += columns) {
        int rowHeight = 0;
        const int end = qMin(int(visible.size()), start + columns);
        for (int i = start; i < end; ++i) {
            QLayoutItem *item = visible.at(i);
            int h = item->hasHeightForWidth() ? item->heightForWidth(itemWidth) : item->sizeHint().height();
            if (m_maxItemHeight > 0)
                h = qMin(h, m_maxItemHeight);
            rowHeight = qMax(rowHeight, h);
        }
        // The row's height is known only after the loop above, so placing needs a second pass; it
        // gives each card of the row that same height.
        if (apply) {
            for (int i = start; i < end; ++i) {
                const int col = i - start;
                visible.at(i)->setGeometry(QRect(rect.left() + col * (itemWidth + m_spacing), y, itemWidth, rowHeight));
            }
        }
        // Spacing goes between rows only: rows of 100 and 80 with spacing 12 take 192.
        y += rowHeight + (end < visible.size() ? m_spacing : 0);
    }
    return y - rect.top();
}

// ---------------------------------------------------------------- CardGrid

CardGrid::CardGrid(QWidget *parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("cardGrid"));
    // The host follows the viewport's width, and this is what makes the columns reflow on a
    // resize.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_host = new QWidget;
    m_host->setObjectName(QStringLiteral("cardGridHost"));
    m_layout = new ReflowGridLayout(m_host);
    setWidget(m_host);
    // The page shows through between the cards, in either theme (setWidget() turned the host's
    // own fill on, and the viewport fills with the style's window colour).
    m_host->setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
}

void CardGrid::setMaxCardWidth(int pixels) { m_layout->setMaxItemWidth(pixels); }

void CardGrid::setMaxCardHeight(int pixels) { m_layout->setMaxItemHeight(pixels); }

void CardGrid::setSpacing(int pixels) { m_layout->setSpacing(pixels); }

void CardGrid::setCards(const QList<QWidget *> &cards)
{
    clear();
    for (QWidget *card : cards)
        addCard(card);
}

// addWidget() also makes the card a child of the host, which then owns it.
void CardGrid::addCard(QWidget *card) { m_layout->addWidget(card); }

void CardGrid::clear()
{
    while (QLayoutItem *item = m_layout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // Later: the card may be the sender of the signal that led here.
            w->hide();
            // Leaves the host at once, while the deletion itself waits for the event loop.
            w->setParent(nullptr);
            w->deleteLater();
        }
        delete item;
    }
}

QList<QWidget *> CardGrid::cards() const
{
    QList<QWidget *> out;
    for (int i = 0; i < m_layout->count(); ++i) {
        if (QWidget *w = m_layout->itemAt(i)->widget())
            out << w;
    }
    return out;
}

// Measures the viewport, since a visible vertical scroll bar can take width from the grid.
int CardGrid::columnCount() const { return m_layout->columnsFor(viewport()->width()); }

} // namespace dersova
