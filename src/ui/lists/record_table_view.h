#pragma once
// The table of a list screen over a RecordTableModel: the painting delegate, the heading, row
// heights, column widths from the model's declarations, no selection, keyboard focus for the row
// actions (Tab enters and leaves the table; arrows move inside it).
//
// No column is ever left out: a table wider than its place scrolls sideways, and the row actions
// stay in view meanwhile. While the columns overflow, the actions column is pinned to the right
// edge (a strip over the viewport, object name "pinnedActions", that paints the visible rows'
// actions and takes their clicks and tooltips); the other columns scroll under it, and the last
// of them comes out from under it when the table is scrolled fully to the right.
#include "ui/lists/record_table_delegate.h"

#include <QTableView>

namespace dersova {

class PinnedActions;

class RecordTableView : public QTableView {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 60;

    explicit RecordTableView(QWidget *parent = nullptr);
    ~RecordTableView() override;

    // Also applies the column widths of a RecordTableModelBase.
    void setModel(QAbstractItemModel *model) override;
    RecordTableDelegate *recordDelegate() const { return m_delegate; }

    // Whether the actions are pinned to the right edge now (the columns overflow).
    bool actionsPinned() const;
    // The width the pinned actions cover at the viewport's right edge (0 when not pinned).
    int pinnedWidth() const;
    // The strip of pinned actions (hidden while the columns fit).
    QWidget *pinnedActionsStrip() const;

    // Scrolls so that the cell is seen whole, next to the pinned actions rather than under them;
    // a cell of the pinned actions scrolls only up or down.
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

signals:
    // A row action was clicked or triggered from the keyboard.
    void actionTriggered(const QString &actionId, int row);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyColumnWidths();
    void fitStretchColumns();

    RecordTableDelegate *m_delegate;
    PinnedActions *m_pinned;
};

} // namespace dersova
