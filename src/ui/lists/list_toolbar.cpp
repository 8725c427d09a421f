/*
 * Builds the parts of a toolbar once and keeps fitting them to the width at hand. User input
 * leaves as signals: typed text passes through a timer and reportSearch(), which compares it with
 * the last reported text, while filters and buttons report directly. Each change of a part or of
 * the width ends in updateAddCompact(), which measures the visible parts, sets the least width,
 * picks the number of rows through setRows() and switches the buttons between text and icon. The
 * measuring relies on m_addCompact telling truly whether the buttons show their texts now, so
 * whatever changes those texts must keep the flag in step.
 */
#include "ui/lists/list_toolbar.h"

#include "ui/forms/picker_field.h"
#include "ui/icons/icons.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/stylesheet.h"
#include "ui/widgets/form_field.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace dersova {

ListToolbar::ListToolbar(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("listToolbar"));
    makeCard(this);
    // As tall as its rows (one, or two or three while wrapped); its least width is set as the parts change.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *rows = new QVBoxLayout(this);
    rows->setContentsMargins(16, 12, 16, 12);
    rows->setSpacing(10);
    // The three rows exist from the start and the parts only move between them. The constructor
    // fills the first, which matches the initial m_rows of 1; setRows() uses the other two.
    m_row = new QHBoxLayout;
    m_row->setSpacing(12);
    m_second = new QHBoxLayout;
    m_second->setSpacing(12);
    m_third = new QHBoxLayout;
    m_third->setSpacing(12);
    rows->addLayout(m_row);
    rows->addLayout(m_second);
    rows->addLayout(m_third);

    m_icon = new QLabel;
    m_icon->setObjectName(QStringLiteral("toolbarIcon"));
    m_icon->hide();

    m_search = new FormField;
    m_search->setObjectName(QStringLiteral("searchField"));
    m_search->setLeadingIcon(QStringLiteral("search"));
    m_search->setMinimumWidth(kSearchMinWidth);
    m_search->setMaximumWidth(kSearchMaxWidth);
    m_search->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_search->hide();
    // The clear icon shows only while there is text; the textChanged handler below switches it.
    m_clear = m_search->addTrailingAction(QStringLiteral("close"), QString());
    m_clear->setObjectName(QStringLiteral("clearSearch"));
    m_clear->setVisible(false);

    m_filters = new QHBoxLayout;
    m_filters->setSpacing(12);

    m_totalPill = new QLabel;
    m_totalPill->setObjectName(QStringLiteral("totalPill"));
    m_totalPill->setAttribute(Qt::WA_StyledBackground, true);
    m_totalPill->hide();

    m_refresh = new QToolButton;
    m_refresh->setObjectName(QStringLiteral("refreshButton"));
    m_refresh->setToolTip(QStringLiteral("Yenidən yüklə"));
    m_refresh->setIconSize(QSize(20, 20));
    m_refresh->setAutoRaise(true);
    m_refresh->setCursor(Qt::PointingHandCursor);

    m_add = new QPushButton;
    m_add->setObjectName(QStringLiteral("addButton"));
    setButtonVariant(m_add, ButtonVariant::filled);
    m_add->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_add->hide();

    m_row->addWidget(m_icon);
    // The stretches of 2 and 1 share spare width between the search and the filters, until the
    // search reaches its maximum width.
    m_row->addWidget(m_search, 2);
    m_row->addLayout(m_filters, 1);
    m_row->addWidget(m_totalPill);
    // The search takes the spare room up to its widest; only then does the gap grow.
    m_row->addStretch(0);
    m_row->addWidget(m_refresh);
    m_row->addWidget(m_add);

    m_searchTimer.setSingleShot(true);
    m_searchTimer.setInterval(kSearchDelayMs);
    connect(&m_searchTimer, &QTimer::timeout, this, &ListToolbar::reportSearch);
    connect(m_search, &FormField::textChanged, this, [this](const QString &text) {
        m_clear->setVisible(!text.isEmpty());
        m_searchTimer.start();  // restarts: one report once typing stops
    });
    connect(m_search, &FormField::returnPressed, this, &ListToolbar::reportSearch);
    // Emptying through the clear icon goes through the same delayed report.
    connect(m_clear, &QAction::triggered, this, [this] { m_search->setText(QString()); });
    connect(m_refresh, &QToolButton::clicked, this, &ListToolbar::refreshRequested);
    connect(m_add, &QPushButton::clicked, this, &ListToolbar::addRequested);
    connect(AppTheme::notifier(), &ThemeNotifier::changed, this, &ListToolbar::restyle);
    // The refresh button gets its first icon here, as the constructor sets none above.
    restyle();
}

void ListToolbar::restyle()
{
    const AppTheme &t = AppTheme::current();
    // Before setLeadingIcon() or setAddAction() has named an icon there is nothing to draw, so
    // empty names are skipped.
    if (!m_iconName.isEmpty())
        m_icon->setPixmap(Icons::pixmap(m_iconName, t.mutedTextColor, 22));
    m_refresh->setIcon(Icons::icon(QStringLiteral("refresh"), t.mutedTextColor, 20));
    if (!m_addIcon.isEmpty())
        m_add->setIcon(Icons::icon(m_addIcon, fixedColor(FixedColors::onAccent), 18));
    for (const ActionButton &a : std::as_const(m_actions)) {
        // Icons are drawn in a fixed colour, so they have to be made again for each theme: the
        // on-accent colour on a filled button, the text colour on the other variants.
        const QColor c = a.variant == ButtonVariant::filled ? fixedColor(FixedColors::onAccent) : t.textColor;
        a.button->setIcon(Icons::icon(a.icon, c, 18));
    }
}

void ListToolbar::setLeadingIcon(const QString &iconName)
{
    m_iconName = iconName;
    m_icon->setVisible(!iconName.isEmpty());
    restyle();
}

void ListToolbar::setSearchPlaceholder(const QString &placeholder)
{
    m_search->setPlaceholder(placeholder);
    m_search->setToolTip(placeholder);  // the hint may be cut when the box is narrow
    m_search->show();
}

QString ListToolbar::searchText() const { return m_search->text(); }

// The order matters: setText() starts the delay timer through textChanged, so the timer is stopped
// afterwards. Recording the text as reported also keeps a following Enter from reporting it.
void ListToolbar::setSearchText(const QString &text)
{
    m_search->setText(text);
    m_searchTimer.stop();
    m_reportedSearch = text;
}

// Reached from the timer, from Enter and from clearFilters(). Stopping the timer first means an
// early report is not followed by a second one from the same typing.
void ListToolbar::reportSearch()
{
    m_searchTimer.stop();
    const QString text = m_search->text();
    if (text == m_reportedSearch)
        return;
    // Stored before the signal, so a slot that calls isFiltering() already sees the new search.
    m_reportedSearch = text;
    emit searchChanged(text);
}

// Only combos added here are remembered in m_filterCombos, the list that isFiltering() and
// clearFilters() walk; addScopeFilter() skips that step.
FormComboField *ListToolbar::addFilter(const QString &id, const QString &label, const QList<FilterItem> &items, int maxWidth)
{
    FormComboField *combo = makeFilter(id, label, items, maxWidth);
    m_filterCombos << combo;
    return combo;
}

FormComboField *ListToolbar::addScopeFilter(const QString &id, const QString &label, const QList<FilterItem> &items, int maxWidth)
{
    return makeFilter(id, label, items, maxWidth);
}

FormComboField *ListToolbar::makeFilter(const QString &id, const QString &label, const QList<FilterItem> &items, int maxWidth)
{
    auto *combo = new FormComboField(label);
    combo->setObjectName(id);
    for (const FilterItem &item : items)
        combo->addItem(item.text, item.data);
    if (!items.isEmpty())
        combo->setCurrentIndex(0);
    combo->setMaximumWidth(maxWidth);
    // The least width is 120, or the maximum itself when that is smaller: a maxWidth of 200 gives
    // 120, one of 90 gives 90.
    combo->setMinimumWidth(qMin(maxWidth, 120));
    combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Connected only after the items are in and the first is selected, so filling the combo sends
    // no filterChanged. The id is captured by value because the caller's string may be gone when
    // the user chooses.
    connect(combo, &FormComboField::currentIndexChanged, this, [this, id, combo] { emit filterChanged(id, combo->currentData()); });
    m_filters->addWidget(combo, 1);
    updateAddCompact();
    return combo;
}

void ListToolbar::addFilterWidget(QWidget *widget)
{
    m_filters->addWidget(widget);
    // Widgets of other kinds are laid out too but never count as filters. Pickers are held through
    // QPointer, so one deleted elsewhere reads as null in the later loops.
    if (auto *picker = qobject_cast<PickerField *>(widget))
        m_filterPickers << picker;
    updateAddCompact();
}

bool ListToolbar::isFiltering() const
{
    // Looks at the reported search rather than the box, so text still waiting for the timer does
    // not count yet. A search of blanks alone does not count either.
    if (!m_reportedSearch.trimmed().isEmpty())
        return true;
    // Index 0 is the "all" item and -1 means no selection, so only a higher index narrows the
    // list.
    for (const auto &combo : m_filterCombos) {
        if (combo && combo->currentIndex() > 0)
            return true;
    }
    for (const auto &picker : m_filterPickers) {
        if (picker && picker->selectedId())
            return true;
    }
    return false;
}

void ListToolbar::clearFilters()
{
    m_search->setText(QString());
    // Reports the emptied search now instead of after the delay; nothing is sent if the last
    // reported search was already empty.
    reportSearch();
    for (const auto &combo : std::as_const(m_filterCombos)) {
        // Combos already on their first item are left untouched.
        if (combo && combo->currentIndex() > 0)
            combo->setCurrentIndex(0);
    }
    for (const auto &picker : std::as_const(m_filterPickers)) {
        if (picker)
            picker->chooseNone();
    }
}

void ListToolbar::setTotalFormat(const QString &format)
{
    m_totalFormat = format;
    // Runs the number held through the new format, so the format may be set before or after the
    // total.
    setTotal(m_total);
}

void ListToolbar::setTotal(std::optional<int> total)
{
    m_total = total;
    m_totalPill->setVisible(total.has_value());
    if (total)
        m_totalPill->setText(m_totalFormat.arg(*total));
    updateAddCompact();
}

void ListToolbar::setTotalText(const std::optional<QString> &text)
{
    // The pill now carries free text, so the number is dropped and total() returns none.
    m_total.reset();
    m_totalPill->setVisible(text.has_value());
    if (text)
        m_totalPill->setText(*text);
    updateAddCompact();
}

void ListToolbar::setTotalTone(TextTone tone)
{
    setTextTone(m_totalPill, tone);
}

// Asks isVisibleTo(this) rather than isVisible(), so the text can be read while the toolbar itself
// is not on screen yet.
QString ListToolbar::totalText() const { return m_totalPill->isVisibleTo(this) ? m_totalPill->text() : QString(); }

QPushButton *ListToolbar::addActionButton(const QString &objectName, const QString &text, const QString &iconName,
                                          ButtonVariant variant)
{
    auto *button = new QPushButton(text);
    button->setObjectName(objectName);
    setButtonVariant(button, variant);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Inserting at the add button's index puts each new button just before it, so action buttons
    // stand in the order they were added.
    m_row->insertWidget(m_row->indexOf(m_add), button);
    m_actions.append({button, text, iconName, variant});
    // The button was created without an icon; restyle() walks m_actions and gives it one, so the
    // append has to come first.
    restyle();
    updateAddCompact();
    return button;
}

// Finds the button among those made by addActionButton(); for another button nothing happens. The
// hint is stored as well as shown, because the tooltip is composed again whenever the compact
// state changes.
void ListToolbar::setActionHint(QPushButton *button, const QString &hint)
{
    for (ActionButton &a : m_actions) {
        if (a.button == button) {
            a.hint = hint;
            button->setToolTip(actionToolTip(a));
        }
    }
}

QString ListToolbar::actionToolTip(const ActionButton &action) const
{
    // With its text showing, a button needs only the hint. As an icon it gives "text", or "text",
    // a line break and the hint when there is one.
    if (!m_addCompact)
        return action.hint;
    return action.hint.isEmpty() ? action.text : action.text + QLatin1Char('\n') + action.hint;
}

void ListToolbar::setRefreshToolTip(const QString &toolTip) { m_refresh->setToolTip(toolTip); }

void ListToolbar::setRefreshVisible(bool visible) { m_refresh->setVisible(visible); }

void ListToolbar::setAddAction(const QString &text, const QString &iconName)
{
    m_addText = text;
    m_addIcon = iconName;
    m_addWanted = !text.isEmpty();
    // Puts the texts and plain hints back before the flag is cleared, because updateAddCompact()
    // subtracts a text's width from the size hint whenever the flag is false. It then decides
    // afresh with the new add text.
    if (m_addCompact) {
        for (const ActionButton &a : std::as_const(m_actions)) {
            a.button->setText(a.text);
            a.button->setToolTip(a.hint);
        }
    }
    m_addCompact = false;
    m_add->setText(text);
    m_add->setToolTip(QString());
    m_add->setVisible(m_addWanted && m_addAllowed);
    restyle();
    updateAddCompact();
}

void ListToolbar::setAddVisible(bool visible)
{
    m_addAllowed = visible;
    // Two conditions have to hold: an add text was given and the caller allows the button. They
    // are kept apart so that either can change without losing the other.
    m_add->setVisible(m_addWanted && m_addAllowed);
    updateAddCompact();
}

void ListToolbar::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    updateAddCompact();
}

// A part whose size changed (a filter's list loaded, the pill's number) asks the row again.
bool ListToolbar::event(QEvent *event)
{
    const bool handled = QFrame::event(event);
    if (event->type() == QEvent::LayoutRequest)
        updateAddCompact();
    return handled;
}

// The add button and the action buttons keep their texts while the whole row fits at its minimum
// widths with them; otherwise they all show only their icons. When the row does not fit even so,
// the filters and the pill move to a second row.
void ListToolbar::updateAddCompact()
{
    // Has to equal the spacing the constructor gives the rows, otherwise the widths computed here
    // differ from those the layouts need.
    constexpr int kSpacing = 12;
    const QMargins margins = layout()->contentsMargins();
    // The width of a row of parts at their minimum widths.
    auto rowWidth = [&](const QList<int> &parts) {
        int w = margins.left() + margins.right();
        for (int p : parts)
            w += p;
        // One gap fewer than there are parts, and none for an empty row. With side margins of 16,
        // parts of 22, 140 and 28 take 32 + 190 + 24 = 246.
        return w + kSpacing * qMax(0, int(parts.size()) - 1);
    };
    QList<int> fixedParts;  // the first row's parts other than the buttons
    if (m_icon->isVisibleTo(this))
        fixedParts << m_icon->sizeHint().width();
    if (m_search->isVisibleTo(this))
        fixedParts << qMax(m_search->minimumWidth(), m_search->minimumSizeHint().width());
    if (m_refresh->isVisibleTo(this))
        fixedParts << m_refresh->sizeHint().width();
    QList<int> movable;  // the filters and the pill
    bool filters = false;
    // The filters count only when at least one is visible; an entry for an empty layout would
    // still add a gap to the sum.
    for (int i = 0; i < m_filters->count(); ++i) {
        if (QWidget *w = m_filters->itemAt(i)->widget(); w && w->isVisibleTo(this))
            filters = true;
    }
    if (filters)
        movable << m_filters->minimumSize().width();
    // Appended after the filters; the removeLast() further down depends on the pill being the last
    // entry.
    if (m_totalPill->isVisibleTo(this))
        movable << m_totalPill->sizeHint().width();
    struct Part {
        QPushButton *button;
        QString text;
    };
    QList<Part> parts;
    for (const ActionButton &a : std::as_const(m_actions)) {
        if (a.button->isVisibleTo(this))
            parts.append({a.button, a.text});
    }
    if (m_add->isVisibleTo(this))
        parts.append({m_add, m_addText});
    QList<int> withTexts, iconsOnly;
    for (const Part &part : parts) {
        // Style sheet fonts are applied on polishing, so a button not yet shown has to be polished
        // before its font is measured.
        part.button->ensurePolished();
        const QFontMetrics fm(part.button->font());
        const int text = fm.horizontalAdvance(part.text) + fm.horizontalAdvance(QLatin1Char(' '));
        // Gives the icon-only width in either state. A button with a hint of 130 and a text of 90
        // yields 40; once compact its hint is taken as it stands. Using comparable widths in both
        // states keeps the row from flipping back and forth.
        const int icon = part.button->sizeHint().width() - (m_addCompact ? 0 : text);
        iconsOnly << icon;
        withTexts << icon + text;
    }
    // The narrowest the toolbar can be: wrapped onto three rows, with icon-only buttons (not the one
    // row's minimum, which its layout would otherwise impose).
    QList<int> filterParts = movable;
    if (m_totalPill->isVisibleTo(this) && !filterParts.isEmpty())
        filterParts.removeLast();
    const QList<int> pillPart = m_totalPill->isVisibleTo(this) ? QList<int>{m_totalPill->sizeHint().width()} : QList<int>{};
    // The widest of the three rows decides, since each has to fit by itself.
    const int least = qMax(rowWidth(fixedParts + iconsOnly), qMax(rowWidth(filterParts), rowWidth(pillPart)));
    if (minimumWidth() != least)
        setMinimumWidth(least);
    if (width() <= 0)
        return;
    // Texts before a single row: the filters and the pill take a second row (and the pill a third
    // when the two do not fit side by side) before the buttons give up their texts.
    bool compact = false;
    int rows = 1;
    // Say the fixed parts add up to 190 in three parts, the movable ones are 120 and 90, and one
    // button with text is 130. A single row needs 622, so at a width of 600 it wraps: the movable
    // row needs 254 and the first row 388, and the text stays. Below 388 the button turns into an
    // icon. With nothing movable a second row would gain nothing, so only the texts can give way.
    if (rowWidth(fixedParts + movable + withTexts) <= width() || movable.isEmpty()) {
        compact = !parts.isEmpty() && rowWidth(fixedParts + withTexts) > width();
    } else {
        rows = rowWidth(movable) <= width() ? 2 : 3;
        compact = !parts.isEmpty() && rowWidth(fixedParts + withTexts) > width();
    }
    setRows(rows);
    if (compact == m_addCompact)
        return;
    // Set before the tooltips are composed, because actionToolTip() reads it.
    m_addCompact = compact;
    for (const Part &part : parts) {
        part.button->setText(compact ? QString() : part.text);
        part.button->setToolTip(compact ? part.text : QString());
    }
    // The loop above gave every visible button a plain tooltip; this one puts the hints of the
    // action buttons back.
    for (const ActionButton &a : std::as_const(m_actions))
        a.button->setToolTip(actionToolTip(a));
}

void ListToolbar::setRows(int rows)
{
    if (rows == m_rows)
        return;
    m_rows = rows;
    // Every part back out of its row, then placed for the new count.
    for (QHBoxLayout *row : {m_row, m_second, m_third}) {
        row->removeItem(m_filters);
        row->removeWidget(m_totalPill);
    }
    // A layout has to be without a parent before another row can adopt it.
    m_filters->setParent(nullptr);
    for (QHBoxLayout *row : {m_second, m_third}) {
        // takeAt() hands the item over, so it is deleted here. The filters and the pill have to be
        // out of these rows by now, or their layout items would go too.
        while (QLayoutItem *rest = row->takeAt(0))
            delete rest;  // the stretches
    }
    if (rows == 1) {
        // Hidden widgets keep their index, so this holds with or without the icon: the search at 1
        // puts the filters at 2 and the pill at 3, ahead of the first row's own stretch.
        const int at = m_row->indexOf(m_search) + 1;
        m_row->insertLayout(at, m_filters, 1);
        m_row->insertWidget(at + 1, m_totalPill);
    } else if (rows == 2) {
        m_second->addLayout(m_filters, 1);
        m_second->addWidget(m_totalPill);
        m_second->addStretch(0);
    } else {
        // Without a stretch of their own the filters stay at the left, and the stretch item takes
        // the rest of the row.
        m_second->addLayout(m_filters);
        m_second->addStretch(1);
        m_third->addWidget(m_totalPill);
        m_third->addStretch(1);
    }
    // The height changed: the screen around lays the toolbar out again.
    layout()->activate();
    updateGeometry();
}

} // namespace dersova
