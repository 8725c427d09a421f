#pragma once
// The one delegate of record tables (RecordTableModelBase): paints one or two lines of text, a
// chip or a picture per cell and the row action buttons (no widget per row). Text that does not
// fit is cut with "…" and the cell's tooltip then gives the whole value.
//
// Keyboard: the actions are reachable without a mouse. Move to the actions cell (arrow keys);
// Left/Right go from action to action (past the first one Left leaves the cell), Enter, Return
// or Space triggers the focused action. The focused action has a ring.
#include "ui/lists/record_table_model.h"

#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>

class QAbstractItemView;

namespace dersova {

class RecordTableDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kPaddingH = 12;
    static constexpr int kActionSize = 32;
    static constexpr int kActionIconSize = 20;
    static constexpr int kActionGap = 2;

    // Becomes the view's delegate and follows its keys and mouse.
    explicit RecordTableDelegate(QAbstractItemView *view);
    // Stops following the view (its destructor calls this while it is still whole).
    void detachFromView();

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    // The first line of a cell as the view paints it now (cut with "…" when it does not fit).
    QString displayedText(const QModelIndex &index) const;
    // The tooltip at `pos` (viewport coordinates) in the cell: over an action its tooltip;
    // elsewhere the whole value when any part of it is cut; otherwise empty.
    QString toolTipAt(const QModelIndex &index, const QPoint &pos) const;
    // The place of the n-th action in an actions cell.
    static QRect actionRect(const QRect &cell, int n);
    // The width an actions cell needs for `count` actions.
    static int actionsWidth(int count);
    // The action with the keyboard focus in the current cell, or -1.
    int focusedAction() const;
    // No action is under the mouse any more (it left what shows the actions).
    void clearHover() { setHover({}, -1); }

signals:
    void actionTriggered(const QString &actionId, int row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct CellLayout;
    CellLayout layoutCell(const QStyleOptionViewItem &option, const QModelIndex &index) const;
    QStyleOptionViewItem optionFor(const QModelIndex &index) const;
    QString toolTipAt(const QStyleOptionViewItem &option, const QModelIndex &index, const QPoint &pos) const;
    const RecordTableModelBase *recordModel(const QModelIndex &index) const;
    bool isActionsCell(const QModelIndex &index) const;
    int actionAt(const QRect &cell, const QModelIndex &index, const QPoint &pos) const;
    bool handleKey(QKeyEvent *event);
    int firstEnabled(const QList<RowActionState> &actions, int from, int step) const;
    void trigger(const QModelIndex &index, int action);
    void setHover(const QModelIndex &index, int action);

    QPointer<QAbstractItemView> m_view;
    QPersistentModelIndex m_focusIndex;  // the cell whose focused action is m_focusAction
    int m_focusAction = -1;
    QPersistentModelIndex m_hoverIndex;
    int m_hoverAction = -1;
    QPersistentModelIndex m_pressIndex;
    int m_pressAction = -1;
};

} // namespace dersova
