/*
 * Paints the cells of a record table and turns mouse and keyboard input on the row's action
 * buttons into actionTriggered. Text cells go through layoutCell(), which painting, size hints and
 * tooltips share, so that what is measured is what is drawn. Action cells share actionRect() in
 * the same way between painting and hit testing. Mouse events arrive through editorEvent(), keys
 * and the pointer's leaving through eventFilter(), and both ways of activating a button end in
 * trigger(). Hover, press and keyboard focus are each kept as an index with a button number.
 */
#include "ui/lists/record_table_delegate.h"

#include "ui/icons/icons.h"
#include "ui/theme/app_theme.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace dersova {

namespace {

constexpr int kDecorationGap = 10;
constexpr int kLineGap = 2;
constexpr int kChipHeight = 24;
constexpr int kChipPaddingH = 10;
constexpr int kOneLineHeight = 48;
constexpr int kTwoLineHeight = 60;

QColor toneColor(ActionTone tone)
{
    const AppTheme &t = AppTheme::current();
    switch (tone) {
    case ActionTone::brand:
        return t.brandColor;
    case ActionTone::success:
        return fixedColor(FixedColors::success);
    case ActionTone::warning:
        return fixedColor(FixedColors::warning);
    case ActionTone::danger:
        return t.error();
    // Falls out of the switch to the muted colour at the end, as would a value outside the enum.
    case ActionTone::normal:
        break;
    }
    return t.mutedTextColor;
}

QColor faded(QColor c, qreal alpha)
{
    // Scales the alpha the colour already has: 0.8 faded by 0.5 gives 0.4.
    c.setAlphaF(c.alphaF() * alpha);
    return c;
}

} // namespace

// Where the parts of a text cell go and what of their text is shown.
struct RecordTableDelegate::CellLayout {
    QRect content;
    QPixmap pixmap;
    QRect pixmapRect;
    QFont firstFont, secondFont;
    QString first, firstShown;
    QRect firstRect;
    QString second, secondShown;
    QRect secondRect;
    QString trailing;  // muted, on the first line after firstShown
    QRect trailingRect;
    bool chip = false;
    QColor chipColor;
    QRect chipRect;
    // True when an elided text differs from the full one; toolTipAt() offers a tooltip only then.
    bool cut = false;
    Qt::Alignment alignment = Qt::AlignLeft;  // of the first line
    QColor tone;                              // the first line's own colour (invalid: the text colour)
    bool muted = false;
};

RecordTableDelegate::RecordTableDelegate(QAbstractItemView *view) : QStyledItemDelegate(view), m_view(view)
{
    view->setItemDelegate(this);
    // Both objects are watched because key presses go to the view while the pointer leaves the
    // viewport. Mouse tracking makes moves arrive with no button held, which hovering needs.
    view->installEventFilter(this);
    view->viewport()->installEventFilter(this);
    view->viewport()->setMouseTracking(true);
}

// After this m_view is null, which the other methods test before using the view. A second call
// does nothing.
void RecordTableDelegate::detachFromView()
{
    if (!m_view)
        return;
    m_view->removeEventFilter(this);
    m_view->viewport()->removeEventFilter(this);
    m_view = nullptr;
}

const RecordTableModelBase *RecordTableDelegate::recordModel(const QModelIndex &index) const
{
    // Null when the index belongs to another kind of model, such as a proxy; isActionsCell() is
    // then false and the cell is treated as text.
    return qobject_cast<const RecordTableModelBase *>(index.model());
}

bool RecordTableDelegate::isActionsCell(const QModelIndex &index) const
{
    const RecordTableModelBase *m = recordModel(index);
    return m && index.isValid() && index.column() == m->actionsColumn();
}

QRect RecordTableDelegate::actionRect(const QRect &cell, int n)
{
    // The buttons start half the cell padding in, and each further one is a button plus a gap to
    // the right.
    const int x = cell.left() + kPaddingH / 2 + n * (kActionSize + kActionGap);
    return {x, cell.center().y() - kActionSize / 2 + 1, kActionSize, kActionSize};
}

int RecordTableDelegate::actionsWidth(int count)
{
    // One gap fewer than there are buttons: three take the padding, three button sizes and two
    // gaps.
    return count <= 0 ? 0 : kPaddingH + count * kActionSize + (count - 1) * kActionGap;
}

// Narrows one rectangle step by step: the padding comes off first, then the pixmap, and the chip
// or text lines get what is left. It draws nothing, so sizeHint() and the tooltip code can call it
// too.
RecordTableDelegate::CellLayout RecordTableDelegate::layoutCell(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const AppTheme &t = AppTheme::current();
    CellLayout l;
    l.content = option.rect.adjusted(kPaddingH, 0, -kPaddingH, 0);
    QRect text = l.content;
    l.muted = index.data(RecordTableModelBase::MutedRole).toBool();
    l.tone = index.data(Qt::ForegroundRole).value<QColor>();
    const QVariant align = index.data(Qt::TextAlignmentRole);
    // Only the right-align flag is looked at; other alignments are treated as left.
    if (align.isValid() && (align.value<Qt::Alignment>() & Qt::AlignRight))
        l.alignment = Qt::AlignRight;

    l.pixmap = index.data(Qt::DecorationRole).value<QPixmap>();
    if (!l.pixmap.isNull()) {
        // Uses the logical size, so a pixmap of 64 pixels with a ratio of 2 takes 32 units in the
        // cell.
        const QSize s = l.pixmap.deviceIndependentSize().toSize();
        l.pixmapRect = QRect(QPoint(text.left(), text.center().y() - s.height() / 2 + 1), s);
        // QRect::right() is the last column inside the rectangle, hence the 1 before the gap.
        text.setLeft(l.pixmapRect.right() + 1 + kDecorationGap);
    }

    const QString chipText = index.data(RecordTableModelBase::ChipTextRole).toString();
    if (!chipText.isEmpty()) {
        l.chip = true;
        l.chipColor = index.data(RecordTableModelBase::ChipColorRole).value<QColor>();
        l.firstFont = t.font(TextRole::labelMedium);
        l.firstFont.setWeight(QFont::DemiBold);
        const QFontMetrics fm(l.firstFont);
        l.first = chipText;
        l.firstShown = fm.elidedText(chipText, Qt::ElideRight, qMax(0, text.width() - 2 * kChipPaddingH));
        // The chip hugs its text: an advance of 50 gives a width of 70. It never exceeds the space
        // left in the cell.
        const int w = qMin(text.width(), fm.horizontalAdvance(l.firstShown) + 2 * kChipPaddingH);
        const int x = l.alignment & Qt::AlignRight ? text.right() + 1 - w : text.left();
        // In a row 48 high from 0, center().y() is 23, so the chip starts at 23 - 12 + 1 = 12 and
        // leaves 12 above and below. The 1 makes up for center() rounding down.
        l.chipRect = QRect(x, text.center().y() - kChipHeight / 2 + 1, qMax(0, w), kChipHeight);
        l.firstRect = l.chipRect;
        l.cut = l.firstShown != l.first;
        // A chip cell ends here, so its second line and trailing text stay empty and sizeHint()
        // gives it the one-line height.
        return l;
    }

    const bool emphasised = index.data(RecordTableModelBase::EmphasisRole).toBool();
    l.firstFont = t.font(emphasised ? TextRole::titleMedium : TextRole::bodyMedium);
    l.firstFont.setStrikeOut(l.muted);
    l.secondFont = t.font(TextRole::bodySmall);
    l.first = index.data(Qt::DisplayRole).toString();
    l.second = index.data(RecordTableModelBase::SecondLineRole).toString();
    l.trailing = index.data(RecordTableModelBase::TrailingRole).toString();
    const QFontMetrics fm1(l.firstFont);
    const QFontMetrics fm2(l.secondFont);
    const int trailingWidth = l.trailing.isEmpty() ? 0 : QFontMetrics(t.font(TextRole::bodyMedium)).horizontalAdvance(l.trailing);
    // The trailing text's width is set aside first, so in a narrow cell the main text is shortened
    // before the trailing text loses room.
    l.firstShown = fm1.elidedText(l.first, Qt::ElideRight, qMax(0, text.width() - trailingWidth));
    if (l.second.isEmpty()) {
        l.firstRect = QRect(text.left(), text.center().y() - fm1.height() / 2 + 1, text.width(), fm1.height());
    } else {
        l.secondShown = fm2.elidedText(l.second, Qt::ElideRight, qMax(0, text.width()));
        // Both lines are centred as one block. Heights of 20 and 16 with the gap make 38; in a row
        // of 60 the block starts at 29 - 19 + 1 = 11 and leaves 11 below.
        const int total = fm1.height() + kLineGap + fm2.height();
        const int top = text.center().y() - total / 2 + 1;
        l.firstRect = QRect(text.left(), top, text.width(), fm1.height());
        l.secondRect = QRect(text.left(), top + fm1.height() + kLineGap, text.width(), fm2.height());
    }
    if (!l.trailing.isEmpty()) {
        // Starts where the shown text ends, not the full one, so it follows directly after an
        // ellipsis.
        const int x = l.firstRect.left() + fm1.horizontalAdvance(l.firstShown);
        l.trailingRect = QRect(x, l.firstRect.top(), qMax(0, l.firstRect.right() + 1 - x), l.firstRect.height());
    }
    l.cut = l.firstShown != l.first || l.secondShown != l.second;
    return l;
}

void RecordTableDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const AppTheme &t = AppTheme::current();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // Keeps drawing inside the cell; the save() above and a restore() on both ways out keep the
    // clip, pen and font from reaching the next cell.
    p->setClipRect(option.rect);
    // The current cell shows its ring only while the view itself has the keyboard focus.
    const bool focused = (option.state & QStyle::State_HasFocus) && m_view && m_view->hasFocus();
    QColor ring = t.brandColor;
    ring.setAlphaF(0.7);

    // The row separator.
    p->setPen(QPen(t.borderColor, 1));
    p->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());

    if (isActionsCell(index)) {
        const QList<RowActionState> actions = recordModel(index)->actionsAt(index.row());
        const int focus = focused ? focusedAction() : -1;
        for (int i = 0; i < actions.size(); ++i) {
            const RowActionLook &look = actions.at(i).look;
            const QRect r = actionRect(option.rect, i);
            // A disabled button gets no hover background, though it still has its tooltip.
            const bool hovered = m_hoverIndex == index && m_hoverAction == i && look.enabled;
            if (hovered) {
                p->setPen(Qt::NoPen);
                p->setBrush(t.surfaceVariantColor);
                p->drawRoundedRect(r, 8, 8);
            }
            const QColor c = look.enabled ? toneColor(look.tone) : faded(toneColor(look.tone), 0.5);
            // Rendered at the device's pixel ratio, so the icon stays sharp on a scaled display.
            const QPixmap icon = Icons::pixmap(look.icon, c, kActionIconSize, p->device()->devicePixelRatioF());
            const QRect ir(r.center().x() - kActionIconSize / 2 + 1, r.center().y() - kActionIconSize / 2 + 1,
                           kActionIconSize, kActionIconSize);
            p->drawPixmap(ir, icon);
            if (i == focus) {
                p->setPen(QPen(ring, 1.5));
                p->setBrush(Qt::NoBrush);
                // Drawn slightly inside the button so the pen's width stays within its rectangle.
                p->drawRoundedRect(QRectF(r).adjusted(1, 1, -1, -1), 8, 8);
            }
        }
        p->restore();
        return;
    }

    const CellLayout l = layoutCell(option, index);
    if (!l.pixmap.isNull())
        p->drawPixmap(l.pixmapRect, l.pixmap);
    if (l.chip) {
        // A muted row's chip is faded.
        const QColor chipColor = l.muted ? faded(l.chipColor, 0.55) : l.chipColor;
        QColor fill = chipColor;
        // Sets the alpha outright, so the fill has 0.12 whether or not the row is muted; the text
        // drawn below takes the faded colour.
        fill.setAlphaF(0.12);
        p->setPen(Qt::NoPen);
        p->setBrush(fill);
        p->drawRoundedRect(l.chipRect, kChipHeight / 2, kChipHeight / 2);
        p->setFont(l.firstFont);
        p->setPen(chipColor);
        p->drawText(l.chipRect, Qt::AlignCenter, l.firstShown);
    } else {
        p->setFont(l.firstFont);
        // Muted wins over the model's own colour, and the theme's text colour is the fallback.
        p->setPen(l.muted ? t.tertiaryTextColor : l.tone.isValid() ? l.tone : t.textColor);
        p->drawText(l.firstRect, (l.alignment & Qt::AlignRight ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, l.firstShown);
        if (!l.trailing.isEmpty()) {
            p->setFont(t.font(TextRole::bodyMedium));
            p->setPen(t.mutedTextColor);
            p->drawText(l.trailingRect, Qt::AlignLeft | Qt::AlignVCenter, l.trailing);
        }
        if (!l.second.isEmpty()) {
            p->setFont(l.secondFont);
            p->setPen(l.muted ? t.tertiaryTextColor : t.mutedTextColor);
            p->drawText(l.secondRect, (l.alignment & Qt::AlignRight ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                        l.secondShown);
        }
    }
    // An actions cell has returned by now, so this ring goes round text and chip cells; there the
    // ring goes round a single button instead.
    if (focused) {
        p->setPen(QPen(ring, 1.5));
        p->setBrush(Qt::NoBrush);
        p->drawRoundedRect(QRectF(option.rect).adjusted(2, 2, -2, -2), 6, 6);
    }
    p->restore();
}

QSize RecordTableDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (const RecordTableModelBase *m = recordModel(index); m && index.column() == m->actionsColumn())
        return {actionsWidth(m->actionCount()), kOneLineHeight};
    QStyleOptionViewItem wide = option;
    // Lays the cell out in a very wide rectangle so that ordinary texts are not shortened and the
    // hint reflects their full width.
    wide.rect = QRect(0, 0, 100000, kTwoLineHeight);
    const CellLayout l = layoutCell(wide, index);
    int w = l.pixmap.isNull() ? 0 : l.pixmapRect.width() + kDecorationGap;
    if (l.chip) {
        w += l.chipRect.width();
    } else {
        const int trailing = l.trailing.isEmpty() ? 0 : QFontMetrics(AppTheme::current().font(TextRole::bodyMedium)).horizontalAdvance(l.trailing);
        // The wider of the two lines decides, with the trailing text counted as part of the first.
        w += qMax(QFontMetrics(l.firstFont).horizontalAdvance(l.first) + trailing,
                  l.second.isEmpty() ? 0 : QFontMetrics(l.secondFont).horizontalAdvance(l.second));
    }
    return {w + 2 * kPaddingH + 1, l.second.isEmpty() ? kOneLineHeight : kTwoLineHeight};
}

// Rebuilds the option for callers that have only an index, taking the cell's place from the view.
// Once detached from the view, the option has an empty rectangle.
QStyleOptionViewItem RecordTableDelegate::optionFor(const QModelIndex &index) const
{
    QStyleOptionViewItem option;
    if (m_view) {
        option.initFrom(m_view->viewport());
        option.rect = m_view->visualRect(index);
        option.font = m_view->font();
    }
    return option;
}

QString RecordTableDelegate::displayedText(const QModelIndex &index) const
{
    if (isActionsCell(index))
        return {};
    return layoutCell(optionFor(index), index).firstShown;
}

QString RecordTableDelegate::toolTipAt(const QModelIndex &index, const QPoint &pos) const
{
    return toolTipAt(optionFor(index), index, pos);
}

QString RecordTableDelegate::toolTipAt(const QStyleOptionViewItem &option, const QModelIndex &index, const QPoint &pos) const
{
    if (isActionsCell(index)) {
        const int a = actionAt(option.rect, index, pos);
        // The position found comes from actionCount(), so actionsAt() has to return an entry for
        // every position below that count.
        return a < 0 ? QString() : recordModel(index)->actionsAt(index.row()).at(a).look.toolTip;
    }
    // Text cells show the model's tooltip only when something in them was shortened.
    return layoutCell(option, index).cut ? index.data(Qt::ToolTipRole).toString() : QString();
}

int RecordTableDelegate::actionAt(const QRect &cell, const QModelIndex &index, const QPoint &pos) const
{
    if (!isActionsCell(index))
        return -1;
    const int count = recordModel(index)->actionCount();
    // Tests the same rectangles that paint() draws, so the gaps between buttons and the padding
    // give -1.
    for (int i = 0; i < count; ++i) {
        if (actionRect(cell, i).contains(pos))
            return i;
    }
    return -1;
}

bool RecordTableDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                    const QModelIndex &index)
{
    if (event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QString tip = toolTipAt(option, index, event->pos());
    // An empty tip hides the one still open from a neighbouring button or cell, and the event
    // counts as handled either way.
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(event->globalPos(), tip, view->viewport(), option.rect);
    return true;
}

void RecordTableDelegate::setHover(const QModelIndex &index, int action)
{
    if (m_hoverIndex == index && m_hoverAction == action)
        return;
    // The old cell is scheduled for repainting before its index is overwritten, or its hover
    // background would stay behind.
    if (m_view && m_hoverIndex.isValid())
        m_view->update(m_hoverIndex);
    m_hoverIndex = index;
    m_hoverAction = action;
    if (m_view) {
        if (index.isValid())
            m_view->update(index);
        m_view->viewport()->setCursor(action >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
}

bool RecordTableDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                      const QModelIndex &index)
{
    if (!isActionsCell(index)) {
        // Moving from a button straight onto a text cell sends no Leave, so the hover is cleared
        // here.
        if (event->type() == QEvent::MouseMove)
            setHover({}, -1);
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }
    switch (event->type()) {
    case QEvent::MouseMove: {
        const auto *me = static_cast<QMouseEvent *>(event);
        setHover(index, actionAt(option.rect, index, me->position().toPoint()));
        return false;
    }
    case QEvent::MouseButtonPress:
    // The second press of a double click arrives as its own event type; treating it as a press
    // lets two quick clicks both count.
    case QEvent::MouseButtonDblClick: {
        const auto *me = static_cast<QMouseEvent *>(event);
        const int a = actionAt(option.rect, index, me->position().toPoint());
        if (me->button() != Qt::LeftButton || a < 0)
            return false;
        m_pressIndex = index;
        m_pressAction = a;
        return true;  // no selection or editing starts on a button
    }
    case QEvent::MouseButtonRelease: {
        const auto *me = static_cast<QMouseEvent *>(event);
        const int a = actionAt(option.rect, index, me->position().toPoint());
        // A click counts only when press and release fall on the same button of the same cell, so
        // dragging off a button cancels it.
        const bool same = m_pressIndex == index && m_pressAction == a && a >= 0;
        // Forgotten before trigger() emits its signal, so one press gives at most one action
        // whatever a slot does.
        m_pressIndex = QModelIndex();
        m_pressAction = -1;
        if (!same)
            return false;
        trigger(index, a);
        return true;
    }
    default:
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }
}

// Walks from `from` in steps of 1 or -1 and gives -1 once it runs off either end. With only the
// middle of three disabled, starting at 1 with step 1 finds 2, and starting at -1 finds nothing.
int RecordTableDelegate::firstEnabled(const QList<RowActionState> &actions, int from, int step) const
{
    for (int i = from; i >= 0 && i < actions.size(); i += step) {
        if (actions.at(i).look.enabled)
            return i;
    }
    return -1;
}

int RecordTableDelegate::focusedAction() const
{
    if (!m_view)
        return -1;
    const QModelIndex current = m_view->currentIndex();
    if (!isActionsCell(current))
        return -1;
    const QList<RowActionState> actions = recordModel(current)->actionsAt(current.row());
    // The remembered button holds only for the same cell and while it is still enabled; otherwise
    // focus falls to the first enabled button, or to none.
    if (m_focusIndex == current && m_focusAction >= 0 && m_focusAction < actions.size() && actions.at(m_focusAction).look.enabled)
        return m_focusAction;
    return firstEnabled(actions, 0, 1);
}

void RecordTableDelegate::trigger(const QModelIndex &index, int action)
{
    const QList<RowActionState> actions = recordModel(index)->actionsAt(index.row());
    // Checks again with fresh data from the model, since the mouse path arrives here without
    // having asked whether the button is enabled.
    if (action < 0 || action >= actions.size() || !actions.at(action).look.enabled)
        return;
    // Focus moves to the button before the signal goes out, so the arrow keys continue from the
    // one last used.
    m_focusIndex = index;
    m_focusAction = action;
    emit actionTriggered(actions.at(action).id, index.row());
}

bool RecordTableDelegate::handleKey(QKeyEvent *event)
{
    // Combinations with Ctrl, Alt or Meta are left to the view; Shift is not excluded.
    if (!m_view || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    const QModelIndex current = m_view->currentIndex();
    if (!isActionsCell(current))
        return false;
    const QList<RowActionState> actions = recordModel(current)->actionsAt(current.row());
    const int focus = focusedAction();
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const int step = event->key() == Qt::Key_Left ? -1 : 1;
        // With button 0 focused, Right searches from 1 and Left from -1, which ends at once. With
        // no enabled button focused, Right starts at 0 and Left at -1.
        const int next = firstEnabled(actions, focus < 0 ? (step > 0 ? 0 : -1) : focus + step, step);
        if (next < 0)
            return step > 0;  // nothing more to the right: stay; to the left: leave the cell
        m_focusIndex = current;
        m_focusAction = next;
        m_view->update(current);
        return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (focus >= 0)
            trigger(current, focus);
        // Consumed even when no button is enabled, so the view does not apply its own meaning of
        // these keys to an actions cell.
        return true;
    default:
        return false;
    }
}

bool RecordTableDelegate::eventFilter(QObject *watched, QEvent *event)
{
    if (m_view && watched == m_view && event->type() == QEvent::KeyPress) {
        // Returning true keeps the key from the view; unhandled keys go on to its normal
        // navigation.
        if (handleKey(static_cast<QKeyEvent *>(event)))
            return true;
    } else if (m_view && watched == m_view->viewport() && event->type() == QEvent::Leave) {
        // Once the pointer is outside, no further move arrives to clear the hover.
        setHover({}, -1);
    }
    // Only the view and its viewport are watched here; the base class's filter is for editors.
    return false;
}

} // namespace dersova
