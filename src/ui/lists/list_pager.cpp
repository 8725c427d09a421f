/*
 * Shows which rows of a paged list are visible and offers buttons to the pages beside it. A click
 * only emits the wanted page number; the position moves when the owner calls setPage() with the
 * result. Every change of state ends in update(), which sets visibility, text and buttons
 * together.
 */
#include "ui/lists/list_pager.h"

#include "ui/icons/icons.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/stylesheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace dersova {

ListPager::ListPager(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("listPager"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 8, 6);
    row->setSpacing(4);
    m_range = new QLabel;
    m_range->setObjectName(QStringLiteral("pagerRange"));
    setTextStyle(m_range, TextRole::bodySmall);
    m_previous = new QToolButton;
    m_previous->setObjectName(QStringLiteral("pagerPrevious"));
    m_previous->setToolTip(QStringLiteral("Əvvəlki səhifə"));
    m_next = new QToolButton;
    m_next->setObjectName(QStringLiteral("pagerNext"));
    m_next->setToolTip(QStringLiteral("Növbəti səhifə"));
    for (QToolButton *b : {m_previous, m_next}) {
        b->setIconSize(QSize(20, 20));
        b->setAutoRaise(true);
        b->setCursor(Qt::PointingHandCursor);
        b->setFocusPolicy(Qt::StrongFocus);
    }
    row->addStretch();
    row->addWidget(m_range);
    row->addSpacing(8);
    row->addWidget(m_previous);
    row->addWidget(m_next);
    connect(m_previous, &QToolButton::clicked, this, [this] {
        // Checks the same conditions that enable the button, so no page below 1 is ever requested.
        if (!m_busy && m_current > 1)
            emit pageRequested(m_current - 1);
    });
    connect(m_next, &QToolButton::clicked, this, [this] {
        if (!m_busy && m_current < m_last)
            emit pageRequested(m_current + 1);
    });
    connect(AppTheme::notifier(), &ThemeNotifier::changed, this, &ListPager::restyle);
    restyle();
    // Stays hidden until setPage() reports more than one page.
    hide();
}

void ListPager::restyle()
{
    const AppTheme &t = AppTheme::current();
    m_previous->setIcon(Icons::icon(QStringLiteral("chevron_left"), t.textColor, 20));
    m_next->setIcon(Icons::icon(QStringLiteral("chevron_right"), t.textColor, 20));
}

void ListPager::setPage(int currentPage, int lastPage, int total, int rowsShown, int pageSize)
{
    // Clamping keeps page numbers at 1 or more and counts at 0 or more, which rangeText() builds
    // on.
    m_pageSize = qMax(1, pageSize);
    m_current = qMax(1, currentPage);
    m_last = qMax(1, lastPage);
    m_total = qMax(0, total);
    m_rows = qMax(0, rowsShown);
    // This is the pager's own update(), which hides QWidget::update().
    update();
}

void ListPager::setBusy(bool busy)
{
    m_busy = busy;
    update();
}

void ListPager::clear()
{
    // Back to a single page, which also hides the pager; the page size and busy flag stay.
    m_current = m_last = 1;
    m_total = m_rows = 0;
    update();
}

QString ListPager::rangeText() const
{
    // Without rows the sum below would give a last row before the first, such as 41–40.
    if (m_rows == 0)
        return QStringLiteral("0 / %1").arg(m_total);
    // Page 3 with page size 20 and 7 rows starts at 2 * 20 + 1 = 41 and ends at 47.
    const int first = (m_current - 1) * m_pageSize + 1;
    const int last = first + m_rows - 1;
    return QStringLiteral("%1–%2 / %3").arg(first).arg(last).arg(m_total);
}

void ListPager::update()
{
    // The second condition keeps the pager on screen when the list shrank to one page while a
    // later one is shown, so the user can still go back.
    setVisible(m_last > 1 || m_current > 1);
    m_range->setText(rangeText());
    m_previous->setEnabled(!m_busy && m_current > 1);
    m_next->setEnabled(!m_busy && m_current < m_last);
}

} // namespace dersova
