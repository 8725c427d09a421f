#pragma once
// Cards in columns that follow the width: as many columns as cards of at most `maxCardWidth`
// need to fill the row, every card of a row equally wide; with no maximum, one full-width column
// (a list of cards). The grid scrolls vertically; it never scrolls sideways.
#include <QLayout>
#include <QList>
#include <QScrollArea>

namespace dersova {

// The layout behind CardGrid (usable on its own in any widget).
class ReflowGridLayout : public QLayout {
    Q_OBJECT
public:
    explicit ReflowGridLayout(QWidget *parent = nullptr);
    ~ReflowGridLayout() override;

    // 0: one column.
    void setMaxItemWidth(int pixels);
    int maxItemWidth() const { return m_maxItemWidth; }
    // 0: each row as high as its tallest card wants.
    void setMaxItemHeight(int pixels);
    void setSpacing(int spacing) override;
    int spacing() const override { return m_spacing; }
    // The number of columns at a given width.
    int columnsFor(int width) const;

    void addItem(QLayoutItem *item) override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    int count() const override { return int(m_items.size()); }
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    int place(const QRect &rect, bool apply) const;

    QList<QLayoutItem *> m_items;
    int m_maxItemWidth = 0;
    int m_maxItemHeight = 0;
    int m_spacing = 12;
};

class CardGrid : public QScrollArea {
    Q_OBJECT
public:
    explicit CardGrid(QWidget *parent = nullptr);

    void setMaxCardWidth(int pixels);
    void setMaxCardHeight(int pixels);
    void setSpacing(int pixels);

    // Replaces every card (the old ones are deleted); the grid takes ownership.
    void setCards(const QList<QWidget *> &cards);
    void addCard(QWidget *card);
    void clear();
    QList<QWidget *> cards() const;
    // Columns at the current width.
    int columnCount() const;

private:
    QWidget *m_host;
    ReflowGridLayout *m_layout;
};

} // namespace dersova
