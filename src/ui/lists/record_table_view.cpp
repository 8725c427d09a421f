#include "ui/lists/record_table_view.h"

#include <QHeaderView>

namespace dersova {

RecordTableView::RecordTableView(QWidget *parent) : QTableView(parent), m_delegate(new RecordTableDelegate(this))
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
    applyColumnWidths();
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
        if (w.hiddenBelow > 0)
            setColumnHidden(c, viewport()->width() < w.hiddenBelow);
        if (isColumnHidden(c))
            continue;
        if (c != m->actionsColumn() && w.kind == ColumnWidth::Kind::stretch) {
            stretching << c;
            minimumSum += w.pixels;
        } else {
            rest -= columnWidth(c);
        }
    }
    if (stretching.isEmpty())
        return;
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
}

} // namespace dersova
