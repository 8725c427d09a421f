/*
 * Shows one asynchronous report of three totals as a stack with a spinner page, an error page and
 * a page of cards. The report's change signal leads to showReport, which picks the page and writes
 * the figures, then has fitValues choose one text size for all three. A resize runs only that last
 * step. The loss flag is shared: showReport sets it, and the profit icon's colour function reads
 * it.
 */
#include "features/finance/finance_summary.h"

#include "core/format/formatters.h"
#include "ui/lists/card_parts.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/stylesheet.h"
#include "ui/widgets/progress_ring.h"

#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <iterator>

namespace dersova {

namespace {

// Plain pointers for the constructor to pick from. Qt's parent chain owns the widgets once the
// frame is added to the row of cards.
struct Card {
    QFrame *frame;
    QLabel *value;
    CardIcon *icon;
};

// The colour comes as a function, not a value, because the profit card's colour changes with the
// report while its icon stays the same object.
Card makeSummaryCard(const QString &name, const QString &title, const QString &iconName, std::function<QColor()> color)
{
    Card c;
    c.frame = new QFrame;
    c.frame->setObjectName(name + QStringLiteral("Card"));
    makeCard(c.frame);
    auto *layout = new QVBoxLayout(c.frame);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(10);
    auto *head = new QHBoxLayout;
    head->setSpacing(10);
    c.icon = new CardIcon(iconName, std::move(color), 32);
    auto *heading = new QLabel(title);
    setTextStyle(heading, TextRole::titleMedium);
    setTextTone(heading, TextTone::muted);
    head->addWidget(c.icon);
    head->addWidget(heading, 1);
    c.value = new QLabel;
    c.value->setObjectName(name + QStringLiteral("Value"));
    c.value->setProperty("summaryValue", true);
    setTextStyle(c.value, TextRole::headlineLarge);
    c.value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Its width is the card's: the text size follows it (FinanceSummary::fitValues).
    c.value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addLayout(head);
    layout->addWidget(c.value);
    return c;
}

} // namespace

FinanceSummary::FinanceSummary(AsyncValue<IncomeExpenseReport> *report, QWidget *parent)
    : QWidget(parent), m_report(report)
{
    setObjectName(QStringLiteral("financeSummary"));
    m_stack = new QStackedWidget;

    m_cards = new QWidget;
    m_cards->setObjectName(QStringLiteral("summaryCards"));
    auto *row = new QHBoxLayout(m_cards);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    const Card income = makeSummaryCard(QStringLiteral("income"), QStringLiteral("Gəlir"), QStringLiteral("arrow_upward"),
                                        [] { return fixedColor(FixedColors::success); });
    const Card expense = makeSummaryCard(QStringLiteral("expense"), QStringLiteral("Xərc"), QStringLiteral("arrow_downward"),
                                         [] { return fixedColor(FixedColors::danger); });
    // Reads m_loss at the time of the call. Its initial false gives indigo until a report says
    // otherwise.
    const Card profit = makeSummaryCard(QStringLiteral("profit"), QStringLiteral("Mənfəət"), QStringLiteral("trending_up"),
                                        [this] { return fixedColor(m_loss ? FixedColors::danger : FixedColors::indigo); });
    setTextTone(income.value, TextTone::success);
    setTextTone(expense.value, TextTone::danger);
    // Equal stretch gives the cards equal widths, and fitValues counts on that when it divides the
    // row by three.
    for (const Card &c : {income, expense, profit})
        row->addWidget(c.frame, 1);
    m_income = income.value;
    m_expense = expense.value;
    m_profit = profit.value;
    m_profitIcon = profit.icon;

    // As tall as the cards, so the page does not jump when the totals arrive.
    m_loading = new QWidget;
    m_loading->setObjectName(QStringLiteral("summaryLoading"));
    (new QVBoxLayout(m_loading))->addWidget(new ProgressRing(28), 0, Qt::AlignCenter);

    m_error = new QWidget;
    m_error->setObjectName(QStringLiteral("summaryError"));
    auto *errorRow = new QHBoxLayout(m_error);
    errorRow->setContentsMargins(0, 0, 0, 0);
    m_errorText = new QLabel;
    m_errorText->setObjectName(QStringLiteral("summaryErrorText"));
    m_errorText->setWordWrap(true);
    setTextStyle(m_errorText, TextRole::bodyMedium);
    setTextTone(m_errorText, TextTone::danger);
    auto *retry = new QPushButton(QStringLiteral("Yenidən cəhd et"));
    retry->setObjectName(QStringLiteral("summaryRetry"));
    setButtonVariant(retry, ButtonVariant::outlined);
    errorRow->addWidget(m_errorText, 1);
    errorRow->addWidget(retry, 0, Qt::AlignVCenter);

    // The first page added becomes the current one, so the spinner stands until showReport
    // chooses.
    m_stack->addWidget(m_loading);
    m_stack->addWidget(m_error);
    m_stack->addWidget(m_cards);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);
    // A stacked widget's size hint covers its largest page, so with a fixed vertical policy the
    // height stays the same whichever page is in front.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    connect(retry, &QPushButton::clicked, m_report, [this] { m_report->invalidate(); });
    // Connected before the read is ensured, so no change is missed. The direct showReport call
    // covers a report that already holds a value or an error and so has no change left to signal.
    connect(m_report, &AsyncValueBase::changed, this, &FinanceSummary::showReport);
    m_report->ensureStarted();
    showReport();
}

// Read from the page in front rather than from a flag of its own, so the answer cannot differ from
// what is on screen.
FinanceSummary::Shown FinanceSummary::shown() const
{
    if (m_stack->currentWidget() == m_cards)
        return Shown::totals;
    return m_stack->currentWidget() == m_error ? Shown::error : Shown::loading;
}

QString FinanceSummary::incomeText() const { return m_income->text(); }
QString FinanceSummary::expenseText() const { return m_expense->text(); }
QString FinanceSummary::profitText() const { return m_profit->text(); }

void FinanceSummary::showReport()
{
    // The error is tested first, so it takes the place of the cards even if a value is still held.
    if (m_report->hasError()) {
        m_errorText->setText(m_report->errorMessage());
        m_stack->setCurrentWidget(m_error);
        return;
    }
    // The second test guards the dereference below: having data is not taken as proof that there
    // is a report to read.
    if (!m_report->hasData() || !m_report->value()) {
        m_stack->setCurrentWidget(m_loading);
        return;
    }
    const IncomeExpenseReport &r = *m_report->value();
    m_income->setText(formatMoneyAzn(r.income));
    m_expense->setText(formatMoneyAzn(r.expense));
    m_profit->setText(formatMoneyAzn(r.profit));
    // Below zero by at least a qəpik: a loss that rounds to "0.00" is no loss on screen.
    m_loss = qRound64(r.profit * 100) < 0;
    // With the rounding above, a profit of -0.004 becomes -0.4 and then 0, so it stays indigo,
    // while -0.01 becomes -1 and turns red.
    setTextTone(m_profit, m_loss ? TextTone::danger : TextTone::indigo);
    // The icon has to be repainted by hand, and only after m_loss is set, because its colour
    // function reads that flag.
    m_profitIcon->update();
    m_stack->setCurrentWidget(m_cards);
    // New figures can be wider or narrower than the old ones, so the size is chosen again even
    // though the window has not changed.
    fitValues();
}

void FinanceSummary::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitValues();
}

// Takes the first role, from the largest down, at which all three figures fit. At a width of 900
// the room is (900 - 32) / 3 = 289, less 40 and 4, which leaves 245 pixels for each figure.
void FinanceSummary::fitValues()
{
    // The room of one figure: a third of the row less the gaps and the card's padding.
    const int room = (width() - 2 * 16) / 3 - 2 * 20 - 4;
    const TextRole roles[] = {TextRole::headlineLarge, TextRole::headlineSmall, TextRole::titleLarge, TextRole::titleMedium};
    // The last role stands when none fits, which includes a widget so narrow that the room is
    // negative.
    TextRole chosen = roles[std::size(roles) - 1];
    for (TextRole role : roles) {
        QFont font = AppTheme::current().font(role);
        // Set before the metrics are built, since QFontMetrics does not follow later changes to
        // the font.
        font.setWeight(QFont::ExtraBold);
        const QFontMetrics metrics(font);
        bool fits = true;
        for (const QLabel *value : {m_income, m_expense, m_profit})
            fits = fits && metrics.horizontalAdvance(value->text()) <= room;
        if (fits) {
            chosen = role;
            break;
        }
    }
    // A resize that keeps the role restyles nothing. The first call may stop here too, because
    // m_valueRole starts as headlineLarge, the style makeSummaryCard gives the labels; change the
    // two together.
    if (chosen == m_valueRole)
        return;
    m_valueRole = chosen;
    for (QLabel *value : {m_income, m_expense, m_profit})
        setTextStyle(value, chosen);
}

} // namespace dersova
