#include "features/finance/finance_screen.h"

#include "core/format/formatters.h"
#include "domain/repositories/transactions_repository.h"
#include "features/finance/finance_controller.h"
#include "features/finance/finance_providers.h"
#include "features/finance/finance_summary.h"
#include "features/finance/finance_table_model.h"
#include "features/finance/transaction_form_dialog.h"
#include "ui/forms/date_picker.h"
#include "ui/lists/async_state_view.h"
#include "ui/lists/list_binding.h"
#include "ui/lists/list_toolbar.h"
#include "ui/lists/record_table_view.h"
#include "ui/lists/status_table_screen.h"
#include "ui/theme/stylesheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace dersova {

FinanceScreen::FinanceScreen(AppContainer &container, QWidget *parent)
    : QWidget(parent), m_container(container), m_controller(financeController(container))
{
    setObjectName(QStringLiteral("financeScreen"));
    setProperty("page", true);
    m_model = new FinanceTableModel(this);

    m_summary = new FinanceSummary(m_controller->report());

    // The month: its name and year, and "Dəyiş" to pick another.
    m_toolbar = new ListToolbar;
    m_toolbar->setLeadingIcon(QStringLiteral("calendar_today"));
    auto *period = new QWidget;
    auto *periodRow = new QHBoxLayout(period);
    periodRow->setContentsMargins(0, 0, 0, 0);
    periodRow->setSpacing(8);
    m_period = new QLabel;
    m_period->setObjectName(QStringLiteral("periodLabel"));
    setTextStyle(m_period, TextRole::titleLarge);
    auto *change = new QPushButton(QStringLiteral("Dəyiş"));
    change->setObjectName(QStringLiteral("changeMonthButton"));
    setButtonVariant(change, ButtonVariant::text);
    periodRow->addWidget(m_period);
    periodRow->addWidget(change);
    periodRow->addStretch(1);  // "Dəyiş" beside the month, whatever room the row gives
    m_toolbar->addFilterWidget(period);
    m_toolbar->setRefreshToolTip(QStringLiteral("Yenilə"));
    m_toolbar->setAddAction(QStringLiteral("Yeni Sətir"), QStringLiteral("add"));

    m_table = new RecordTableView;
    m_table->setObjectName(QStringLiteral("financeTable"));
    m_table->setModel(m_model);
    m_state = new AsyncStateView;
    m_state->setEmptyIcon(QStringLiteral("account_balance"));
    m_state->setEmptyTitle(QStringLiteral("Bu ay üçün qeyd yoxdur"));
    layOutTableScreen(this, m_toolbar, m_state, m_table);
    // The totals above the month and its lines.
    static_cast<QVBoxLayout *>(layout())->insertWidget(0, m_summary);

    connect(change, &QPushButton::clicked, this, [this] { pickMonth(); });
    connect(m_toolbar, &ListToolbar::refreshRequested, this, [this] { m_controller->reload(); });
    connect(m_toolbar, &ListToolbar::addRequested, this, [this] { addLine(); });
    connect(m_table, &RecordTableView::actionTriggered, this, &FinanceScreen::runAction);
    connect(m_controller, &ListControllerBase::stateChanged, this, &FinanceScreen::showState);
    showState();
    m_state->bindTo(static_cast<ListControllerBase *>(m_controller));
    // The held month is read again when the screen comes back: payments and paid salaries write
    // lines of their own meanwhile. Its lines stay on screen while they are read.
    if (m_controller->kind() != ListControllerBase::Kind::Loading)
        m_controller->reload();
}

QString FinanceScreen::monthText(QDate month)
{
    return month.isValid() ? azMonthName(month.month()) + QLatin1Char(' ') + QString::number(month.year()) : QString();
}

QString FinanceScreen::shownMonthText() const { return m_period->text(); }

void FinanceScreen::showState()
{
    // The month asked for last, whichever screen asked: the lines below are that month's or on
    // their way.
    m_period->setText(monthText(m_controller->month()));
    if (const auto *loaded = m_controller->loaded())
        m_model->setRecords(loaded->items);
}

void FinanceScreen::runAction(const QString &actionId, int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    const FinanceTransaction line = m_model->recordAt(row);
    if (actionId == FinanceTableModel::kDelete && !line.isAutomatic)
        removeLine(line);
}

QCoro::Task<void> FinanceScreen::pickMonth()
{
    QPointer<FinanceScreen> self(this);
    DatePickerOptions options;
    options.title = QStringLiteral("Ay seçin");
    options.first = firstMonth();
    options.last = QDate::currentDate();
    options.selected = m_controller->month();
    const std::optional<QDate> month = co_await dersova::pickMonth(this, std::move(options));
    if (!self || !month)
        co_return;
    m_controller->showMonth(*month);
    showState();
}

QCoro::Task<void> FinanceScreen::addLine()
{
    co_await TransactionFormDialog::showDialog(this, m_container);
}

QCoro::Task<void> FinanceScreen::removeLine(FinanceTransaction line)
{
    RemovalTexts texts;
    texts.title = QStringLiteral("Sətri sil");
    texts.question = QStringLiteral("%1 AZN sətrini silmək istəyirsən?").arg(formatFixed(line.amount, 2));
    texts.noText = QStringLiteral("Geri");
    // The line leaving the list says it went; a failure is said in red and the list stays.
    TransactionsRepository *repository = m_controller->repository();
    const QString uuid = line.uuid;
    auto remove = [repository, uuid] { return repository->remove(uuid); };
    co_await confirmAndRemove(this, m_controller, texts, remove);
}

} // namespace dersova
