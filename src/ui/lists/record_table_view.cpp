#include "ui/lists/record_table_view.h"

#include "ui/theme/app_theme.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

namespace dersova {

// The actions column kept at the viewport's right edge while the table scrolls sideways. It
// paints the visible rows' actions with the table's own delegate and hands mouse events to it as
// if they fell on the real cells, so hover, clicks, tooltips and the keyboard's focus ring are the
// table's own. A child of the table (not of its viewport, whose children move with the scroll).
class PinnedActions : public QWidget {
public:
    explicit PinnedActions(RecordTableView *view) : QWidget(view), m_view(view)
    {
        setObjectName(QStringLiteral("pinnedActions"));
        setMouseTracking(true);
        hide();
        view->installEventFilter(this);
    }

    const RecordTableModelBase *recordModel() const { return qobject_cast<const RecordTableModelBase *>(m_view->model()); }

    int stripWidth() const
    {
        const RecordTableModelBase *m = recordModel();
        return m && m->actionsColumn() >= 0 ? m_view->columnWidth(m->actionsColumn()) : 0;
    }

    bool wanted() const { return stripWidth() > 0 && m_view->horizontalScrollBar()->maximum() > 0; }

    void place()
    {
        if (!wanted()) {
            hide();
            return;
        }
        const QRect viewport = m_view->viewport()->geometry();
        const int header = m_view->horizontalHeader()->isVisible() ? m_view->horizontalHeader()->height() : 0;
        const int w = stripWidth();
        setGeometry(viewport.right() + 1 - w, viewport.top() - header, w, viewport.height() + header);
        show();
        raise();
        update();
    }

protected:
    int headerHeight() const { return height() - m_view->viewport()->height(); }

    // A row's cell in this strip.
    QRect cellRect(int row) const
    {
        return {0, headerHeight() + m_view->rowViewportPosition(row), width(), m_view->rowHeight(row)};
    }

    void paintEvent(QPaintEvent *) override
    {
        const RecordTableModelBase *m = recordModel();
        if (!m)
            return;
        const AppTheme &t = AppTheme::current();
        QPainter p(this);
        const int header = headerHeight();
        p.fillRect(QRect(0, 0, width(), header), t.surfaceVariantColor);
        p.fillRect(QRect(0, header, width(), height() - header), t.surfaceColor);
        p.setPen(t.borderColor);
        p.drawLine(0, header - 1, width(), header - 1);
        const int first = m_view->rowAt(0);
        const int last = m_view->rowAt(m_view->viewport()->height() - 1);
        const int column = m->actionsColumn();
        for (int row = qMax(0, first); first >= 0 && row <= (last < 0 ? m->rowCount() - 1 : last); ++row) {
            QStyleOptionViewItem option;
            option.initFrom(m_view->viewport());
            option.rect = cellRect(row);
            option.state = QStyle::State_Enabled;
            const QModelIndex index = m->index(row, column);
            if (index == m_view->currentIndex())
                option.state |= QStyle::State_HasFocus;
            p.save();
            p.setClipRect(QRect(0, header, width(), height() - header));
            m_view->recordDelegate()->paint(&p, option, index);
            p.restore();
        }
        // The columns pass under it: a line marks its edge.
        p.setPen(t.borderColor);
        p.drawLine(0, 0, 0, height());
    }

    bool event(QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            forwardMouse(static_cast<QMouseEvent *>(event));
            return true;
        case QEvent::ToolTip:
            showToolTip(static_cast<QHelpEvent *>(event));
            return true;
        case QEvent::Leave:
            m_view->recordDelegate()->clearHover();
            update();
            break;
        default:
            break;
        }
        return QWidget::event(event);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The focus ring follows the table's focus and its keys.
        if (watched == m_view && (event->type() == QEvent::KeyPress || event->type() == QEvent::FocusIn
                                  || event->type() == QEvent::FocusOut))
            update();
        return QWidget::eventFilter(watched, event);
    }

private:
    // The real cell under a point of the strip, and the point as it falls in that cell.
    QModelIndex cellAt(const QPoint &pos, QPoint *inCell, QRect *cell) const
    {
        const RecordTableModelBase *m = recordModel();
        if (!m || pos.y() < headerHeight())
            return {};
        const int row = m_view->rowAt(pos.y() - headerHeight());
        if (row < 0)
            return {};
        const QModelIndex index = m->index(row, m->actionsColumn());
        *cell = m_view->visualRect(index);
        *inCell = pos - cellRect(row).topLeft() + cell->topLeft();
        return index;
    }

    void forwardMouse(QMouseEvent *event)
    {
        QPoint inCell;
        QRect cell;
        const QModelIndex index = cellAt(event->position().toPoint(), &inCell, &cell);
        bool overAction = false;
        if (index.isValid()) {
            QMouseEvent moved(event->type(), QPointF(inCell), event->globalPosition(), event->button(), event->buttons(),
                              event->modifiers());
            QStyleOptionViewItem option;
            option.initFrom(m_view->viewport());
            option.rect = cell;
            m_view->recordDelegate()->editorEvent(&moved, m_view->model(), option, index);
            for (int i = 0; i < recordModel()->actionCount(); ++i)
                overAction = overAction || RecordTableDelegate::actionRect(cell, i).contains(inCell);
        } else {
            m_view->recordDelegate()->clearHover();
        }
        setCursor(overAction ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }

    void showToolTip(QHelpEvent *event)
    {
        QPoint inCell;
        QRect cell;
        const QModelIndex index = cellAt(event->pos(), &inCell, &cell);
        const QString tip = index.isValid() ? m_view->recordDelegate()->toolTipAt(index, inCell) : QString();
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(event->globalPos(), tip, this, cellRect(index.row()));
    }

    RecordTableView *m_view;
};

RecordTableView::RecordTableView(QWidget *parent)
    : QTableView(parent), m_delegate(new RecordTableDelegate(this)), m_pinned(new PinnedActions(this))
{
    setObjectName(QStringLiteral("recordTable"));
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setHighlightSections(false);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::StrongFocus);
    setTabKeyNavigation(false);  // Tab leaves the table; the arrows move inside it
    setShowGrid(false);
    setWordWrap(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    connect(m_delegate, &RecordTableDelegate::actionTriggered, this, &RecordTableView::actionTriggered);
    // The pinned actions follow the scrolling, the rows and the theme.
    connect(horizontalScrollBar(), &QScrollBar::rangeChanged, m_pinned, &PinnedActions::place);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, m_pinned, qOverload<>(&QWidget::update));
    connect(verticalScrollBar(), &QScrollBar::valueChanged, m_pinned, qOverload<>(&QWidget::update));
    connect(AppTheme::notifier(), &ThemeNotifier::changed, m_pinned, qOverload<>(&QWidget::update));
    // Columns sized to their contents change with the rows; the stretching ones follow.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column) {
        auto *m = qobject_cast<RecordTableModelBase *>(model());
        if (m && m->columnWidth(column).kind != ColumnWidth::Kind::stretch)
            fitStretchColumns();
    });
}

RecordTableView::~RecordTableView()
{
    // The delegate stops watching now: the children deleted after this body (the viewport among
    // them) send events while this object is only a QWidget any more.
    m_delegate->detachFromView();
}

void RecordTableView::setModel(QAbstractItemModel *model)
{
    QTableView::setModel(model);
    if (model) {
        connect(model, &QAbstractItemModel::modelReset, m_pinned, qOverload<>(&QWidget::update));
        connect(model, &QAbstractItemModel::layoutChanged, m_pinned, qOverload<>(&QWidget::update));
        connect(model, &QAbstractItemModel::dataChanged, m_pinned, qOverload<>(&QWidget::update));
        connect(model, &QAbstractItemModel::rowsInserted, m_pinned, qOverload<>(&QWidget::update));
        connect(model, &QAbstractItemModel::rowsRemoved, m_pinned, qOverload<>(&QWidget::update));
    }
    if (selectionModel())
        connect(selectionModel(), &QItemSelectionModel::currentChanged, m_pinned, qOverload<>(&QWidget::update));
    applyColumnWidths();
}

bool RecordTableView::actionsPinned() const { return m_pinned->isVisibleTo(this); }

int RecordTableView::pinnedWidth() const { return actionsPinned() ? m_pinned->width() : 0; }

QWidget *RecordTableView::pinnedActionsStrip() const { return m_pinned; }

void RecordTableView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    const RecordTableModelBase *m = m_pinned->recordModel();
    if (!actionsPinned() || !m || !index.isValid()) {
        QTableView::scrollTo(index, hint);
        return;
    }
    QScrollBar *bar = horizontalScrollBar();
    const int across = bar->value();
    QTableView::scrollTo(index, hint);
    if (index.column() == m->actionsColumn()) {
        bar->setValue(across);  // it is in view where it is pinned
        return;
    }
    // Out from under the pinned actions.
    const QRect cell = visualRect(index);
    const int hidden = cell.right() + 1 - (viewport()->width() - pinnedWidth());
    if (hidden > 0)
        bar->setValue(bar->value() + qMin(hidden, qMax(0, cell.left())));
}

void RecordTableView::applyColumnWidths()
{
    auto *m = qobject_cast<RecordTableModelBase *>(model());
    if (!m)
        return;
    QHeaderView *header = horizontalHeader();
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(RecordTableDelegate::kPaddingH * 2);
    for (int c = 0; c < m->columnCount(); ++c) {
        const ColumnWidth w = m->columnWidth(c);
        // Stretching columns are sized here (see fitStretchColumns), so that each keeps its own
        // minimum; the header knows only one minimum for all.
        header->setSectionResizeMode(c, w.kind == ColumnWidth::Kind::fit && c != m->actionsColumn()
                                            ? QHeaderView::ResizeToContents
                                            : QHeaderView::Fixed);
        if (c == m->actionsColumn())
            setColumnWidth(c, RecordTableDelegate::actionsWidth(m->actionCount()));
        else if (w.kind == ColumnWidth::Kind::fixed)
            setColumnWidth(c, w.pixels);
    }
    fitStretchColumns();
}

// The stretching columns share what the others leave, each at least its minimum; when that does
// not fit, the table scrolls sideways.
void RecordTableView::fitStretchColumns()
{
    auto *m = qobject_cast<RecordTableModelBase *>(model());
    if (!m)
        return;
    int rest = viewport()->width();
    QList<int> stretching;
    int minimumSum = 0;
    for (int c = 0; c < m->columnCount(); ++c) {
        const ColumnWidth w = m->columnWidth(c);
        if (isColumnHidden(c))
            continue;
        if (c != m->actionsColumn() && w.kind == ColumnWidth::Kind::stretch) {
            stretching << c;
            minimumSum += w.pixels;
        } else {
            rest -= columnWidth(c);
        }
    }
    if (stretching.isEmpty()) {
        m_pinned->place();
        return;
    }
    const int extra = qMax(0, rest - minimumSum);
    int given = 0;
    for (int i = 0; i < stretching.size(); ++i) {
        const int c = stretching.at(i);
        // The last one takes the rounding remainder.
        const int share = i + 1 == stretching.size() ? extra - given : extra / int(stretching.size());
        given += share;
        setColumnWidth(c, m->columnWidth(c).pixels + share);
    }
}

void RecordTableView::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    fitStretchColumns();
    m_pinned->place();
}

} // namespace dersova
