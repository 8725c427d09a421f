/*
 * Shows one of four pages in a stack: loading, error, empty or content, with a thin moving bar
 * over the content while it is busy. Every page switch goes through setPage(), which also asks the
 * filter probe whether an empty list is merely filtered and reapplies the remembered busy flag.
 * That answer, m_noMatch, decides the empty page's texts, icon and button, set by
 * applyEmptyTexts() and restyle(). Button clicks leave as signals; the owner reacts and picks the
 * next page.
 */
#include "ui/lists/async_state_view.h"

#include "ui/icons/icons.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/stylesheet.h"
#include "ui/widgets/progress_ring.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtMath>

namespace dersova {

// ---------------------------------------------------------------- BusyBar

BusyBar::BusyBar(QWidget *parent) : AnimatedWidget(parent)
{
    setObjectName(QStringLiteral("busyBar"));
    // The bar lies over the top of the content, so clicks there must reach what is beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedHeight(3);
}

void BusyBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QColor brand = AppTheme::current().brandColor;
    QColor track = brand;
    track.setAlphaF(0.12);
    p.fillRect(rect(), track);
    // A segment a third of the width sweeps from left to right every 1.2 s.
    const qreal phase = std::fmod(seconds() / 1.2, 1.0);
    const qreal segment = width() / 3.0;
    // The segment starts just outside the left edge and ends just outside the right one, so the
    // jump back is not seen. At width 300 the segment is 100 and x runs from -100 to 300; 0.6 s
    // into a sweep it is 100, the middle.
    const qreal x = -segment + phase * (width() + segment);
    p.fillRect(QRectF(x, 0, segment, height()), brand);
}

// ---------------------------------------------------------------- AsyncStateView

namespace {
// Adds only the upper stretch. The caller must add the closing one after its widgets, or the
// column is not centred vertically; setEmptyAction() also counts on that stretch being the last
// item.
QWidget *centredColumn(QWidget *page, QVBoxLayout **out)
{
    auto *column = new QVBoxLayout(page);
    column->setSpacing(12);
    column->addStretch();
    *out = column;
    return page;
}

// A wrapping label centred in the column. Added with an alignment flag, the label would be
// narrowed to its size hint after the column had given it the height of one wide line, which
// cuts the second line off; between two stretches it keeps the width its height was made for.
void addWrapped(QVBoxLayout *column, QLabel *label, int maxWidth = 520)
{
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setMaximumWidth(maxWidth);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    // The large factor gives the label nearly all the width until it reaches its maximum. In a row
    // 1000 wide it stops at 520 and the two stretches share the rest.
    row->addWidget(label, 100);
    row->addStretch(1);
    column->addLayout(row);
}
} // namespace

AsyncStateView::AsyncStateView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("asyncStateView"));
    m_stack = new QStackedWidget(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_stack);

    m_loadingPage = new QWidget;
    m_loadingPage->setObjectName(QStringLiteral("loadingView"));
    (new QVBoxLayout(m_loadingPage))->addWidget(new ProgressRing(36), 0, Qt::AlignCenter);

    QVBoxLayout *ev = nullptr;
    m_errorPage = centredColumn(new QWidget, &ev);
    m_errorPage->setObjectName(QStringLiteral("errorView"));
    m_errorIcon = new QLabel;
    ev->addWidget(m_errorIcon, 0, Qt::AlignCenter);
    m_errorMessage = new QLabel;
    m_errorMessage->setObjectName(QStringLiteral("errorMessage"));
    m_errorMessage->setTextInteractionFlags(Qt::TextSelectableByMouse);
    addWrapped(ev, m_errorMessage);
    m_retry = new QPushButton(QStringLiteral("Yenidən cəhd et"));
    m_retry->setObjectName(QStringLiteral("retryButton"));
    setButtonVariant(m_retry, ButtonVariant::outlined);
    ev->addWidget(m_retry, 0, Qt::AlignCenter);
    ev->addStretch();

    QVBoxLayout *mv = nullptr;
    m_emptyPage = centredColumn(new QWidget, &mv);
    m_emptyPage->setObjectName(QStringLiteral("emptyView"));
    m_emptyIcon = new QLabel;
    m_emptyIcon->setObjectName(QStringLiteral("emptyIcon"));
    m_emptyIcon->hide();
    mv->addWidget(m_emptyIcon, 0, Qt::AlignCenter);
    m_emptyTitle = new QLabel;
    m_emptyTitle->setObjectName(QStringLiteral("emptyTitle"));
    setTextStyle(m_emptyTitle, TextRole::titleMedium);
    addWrapped(mv, m_emptyTitle);
    m_emptyText = new QLabel;
    m_emptyText->setObjectName(QStringLiteral("emptyText"));
    setTextTone(m_emptyText, TextTone::muted);
    m_emptyText->hide();
    addWrapped(mv, m_emptyText);
    m_clearFilters = new QPushButton(kClearFiltersText);
    m_clearFilters->setObjectName(QStringLiteral("clearFiltersButton"));
    setButtonVariant(m_clearFilters, ButtonVariant::outlined);
    m_clearFilters->hide();
    mv->addWidget(m_clearFilters, 0, Qt::AlignCenter);
    mv->addStretch();

    m_contentPage = new QWidget;
    m_contentPage->setObjectName(QStringLiteral("contentView"));
    auto *cl = new QVBoxLayout(m_contentPage);
    cl->setContentsMargins(0, 0, 0, 0);
    // Over the content, not in its layout: showing the bar must not move the rows.
    m_busyBar = new BusyBar(m_contentPage);
    m_busyBar->hide();
    // As no layout manages the bar, the page's resize events are watched to keep it as wide as the
    // page.
    m_contentPage->installEventFilter(this);

    m_stack->addWidget(m_loadingPage);
    m_stack->addWidget(m_errorPage);
    m_stack->addWidget(m_emptyPage);
    m_stack->addWidget(m_contentPage);

    connect(m_retry, &QPushButton::clicked, this, &AsyncStateView::retryRequested);
    connect(m_clearFilters, &QPushButton::clicked, this, &AsyncStateView::clearFiltersRequested);
    connect(AppTheme::notifier(), &ThemeNotifier::changed, this, &AsyncStateView::restyle);
    // Needs the labels and buttons built above, since it fills in their icons.
    restyle();
    setPage(Page::loading);
}

// Pixmaps have their colour baked in, so they are made again on each theme change, and also when
// the empty page's icon or m_noMatch changes.
void AsyncStateView::restyle()
{
    const AppTheme &t = AppTheme::current();
    m_errorIcon->setPixmap(Icons::pixmap(QStringLiteral("error_outline"), t.error(), 48));
    m_retry->setIcon(Icons::icon(QStringLiteral("refresh"), t.textColor, 18));
    const QString iconName = m_noMatch ? QStringLiteral("search") : m_emptyIconName;
    m_emptyIcon->setVisible(!iconName.isEmpty());
    if (!iconName.isEmpty())
        m_emptyIcon->setPixmap(Icons::pixmap(iconName, t.tertiaryTextColor, 56));
    m_clearFilters->setIcon(Icons::icon(QStringLiteral("close"), t.textColor, 18));
    // The icon's name is read back from the property that setEmptyAction() stored on the button.
    if (m_emptyAction)
        m_emptyAction->setIcon(Icons::icon(m_emptyAction->property("iconName").toString(), fixedColor(FixedColors::onAccent), 18));
}

void AsyncStateView::setContent(QWidget *content)
{
    // Without this check, setting the same widget again would delete it and then add the dead
    // pointer.
    if (m_content == content)
        return;
    // The view owns its content: the previous widget is destroyed here, so callers must not use it
    // after a replacement. Null just leaves the page without content.
    delete m_content;
    m_content = content;
    if (content)
        m_contentPage->layout()->addWidget(content);
    // A newly added sibling is stacked on top, so the bar has to be lifted above it again.
    m_busyBar->raise();
}

void AsyncStateView::setEmptyIcon(const QString &iconName)
{
    m_emptyIconName = iconName;
    restyle();
}

// The constructor reads kClearFiltersText, so no view may be created during the static
// initialisation of another source file, where these strings may not exist yet.
const QString AsyncStateView::kNoMatchTitle = QStringLiteral("Axtarışa uyğun heç nə tapılmadı");
const QString AsyncStateView::kNoMatchText = QStringLiteral("Başqa sözlə axtarın və ya axtarışı və filtrləri təmizləyin");
const QString AsyncStateView::kClearFiltersText = QStringLiteral("Axtarışı təmizlə");

void AsyncStateView::setEmptyTitle(const QString &title)
{
    m_ownEmptyTitle = title;
    applyEmptyTexts();
}

void AsyncStateView::setEmptyText(const QString &text)
{
    m_ownEmptyText = text;
    applyEmptyTexts();
}

void AsyncStateView::setFilterProbe(std::function<bool()> probe)
{
    m_filterProbe = std::move(probe);
    // A probe set while the empty page is showing takes effect at once; otherwise it is first
    // asked at the next showEmpty(). A filter changed later is noticed only when the empty page is
    // set again.
    if (m_page == Page::empty)
        setPage(Page::empty);
}

// The page's own texts and button, or those of a list that a search or filter narrowed to nothing.
void AsyncStateView::applyEmptyTexts()
{
    const QString title = m_noMatch ? kNoMatchTitle : m_ownEmptyTitle;
    const QString text = m_noMatch ? kNoMatchText : m_ownEmptyText;
    m_emptyTitle->setText(title);
    m_emptyText->setText(text);
    m_emptyText->setVisible(!text.isEmpty());
    // The clear button and the page's own action exclude each other: a filtered list offers
    // clearing, an empty one offers the action.
    m_clearFilters->setVisible(m_noMatch);
    if (m_emptyAction)
        m_emptyAction->setVisible(!m_noMatch);
}

// The button is created on first use and reused by later calls, so the signal is connected once
// per button. An empty text deletes it, and a later text builds a new one.
void AsyncStateView::setEmptyAction(const QString &text, const QString &iconName)
{
    if (text.isEmpty()) {
        delete m_emptyAction;
        m_emptyAction = nullptr;
        return;
    }
    if (!m_emptyAction) {
        m_emptyAction = new QPushButton;
        m_emptyAction->setObjectName(QStringLiteral("emptyAction"));
        setButtonVariant(m_emptyAction, ButtonVariant::filled);
        auto *column = static_cast<QVBoxLayout *>(m_emptyPage->layout());
        // The position count() - 1 is just before the closing stretch, which keeps the button
        // below the texts and the column centred.
        column->insertWidget(column->count() - 1, m_emptyAction, 0, Qt::AlignCenter);
        connect(m_emptyAction, &QPushButton::clicked, this, &AsyncStateView::emptyActionTriggered);
    }
    m_emptyAction->setText(text);
    m_emptyAction->setProperty("iconName", iconName);
    // If a filter is hiding the list right now, the new button stays hidden until m_noMatch turns
    // false.
    m_emptyAction->setVisible(!m_noMatch);
    restyle();
}

void AsyncStateView::showLoading() { setPage(Page::loading); }

void AsyncStateView::showError(const QString &message)
{
    m_errorMessage->setText(message);
    setPage(Page::error);
}

void AsyncStateView::showEmpty() { setPage(Page::empty); }

void AsyncStateView::showContent() { setPage(Page::content); }

// The label keeps the last message after the page changes, so the page is checked to avoid
// reporting an old error.
QString AsyncStateView::errorText() const { return m_page == Page::error ? m_errorMessage->text() : QString(); }

void AsyncStateView::setPage(Page page)
{
    m_page = page;
    if (page == Page::empty) {
        const bool noMatch = m_filterProbe && m_filterProbe();
        // Texts and icons are redone only when the answer differs from the last one. For example,
        // a search without hits turns m_noMatch true; it stays so while content is shown, until
        // the empty page is set with the probe answering false.
        if (noMatch != m_noMatch) {
            m_noMatch = noMatch;
            applyEmptyTexts();
            restyle();
        }
    }
    // The page's value is the index, so this order must match the order of the Page values.
    QWidget *pages[] = {m_loadingPage, m_errorPage, m_emptyPage, m_contentPage};
    m_stack->setCurrentWidget(pages[int(page)]);
    // The busy flag may have been set on another page: setBusy(true) during loading shows nothing,
    // and the bar appears here once the content page is set.
    setBusy(m_busy);
}

void AsyncStateView::setBusy(bool busy)
{
    m_busy = busy;
    const bool show = busy && m_page == Page::content;
    if (show) {
        // Placed before it becomes visible, so it does not appear first with an old width.
        placeBusyBar();
        m_busyBar->raise();
    }
    m_busyBar->setVisible(show);
}

void AsyncStateView::placeBusyBar() { m_busyBar->setGeometry(0, 0, m_contentPage->width(), m_busyBar->height()); }

bool AsyncStateView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_contentPage && event->type() == QEvent::Resize)
        placeBusyBar();
    // The resize is only observed; the event still goes on to the page, whose layout needs it.
    return QWidget::eventFilter(watched, event);
}

} // namespace dersova
