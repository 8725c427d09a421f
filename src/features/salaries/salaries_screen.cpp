/*
 * Shows one period's salary records in a table and runs the work started from it. A filter change
 * goes to the controller as a new query, and the controller's stateChanged brings the answer back
 * through showState, which fills the total, the model and the pages. Buttons and row actions start
 * coroutines that ask the user first where needed, await the controller and then report success in
 * a bar. The controller can outlive the screen, so a coroutine that touches the screen after a
 * wait checks a QPointer to it first.
 */
#include "features/salaries/salaries_screen.h"

#include "core/format/formatters.h"
#include "features/salaries/salaries_controller.h"
#include "features/salaries/salaries_providers.h"
#include "features/salaries/salaries_table_model.h"
#include "features/salaries/salary_edit_dialog.h"
#include "features/salaries/teacher_choice_dialog.h"
#include "ui/forms/blocking_progress.h"
#include "ui/forms/confirm_dialog.h"
#include "ui/forms/document_download.h"
#include "ui/lists/async_state_view.h"
#include "ui/lists/list_pager.h"
#include "ui/lists/list_toolbar.h"
#include "ui/lists/period_filters.h"
#include "ui/lists/record_table_view.h"
#include "ui/lists/status_table_screen.h"
#include "ui/widgets/form_field.h"
#include "ui/widgets/snack_bar.h"

#include <QDate>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>

#include <memory>

namespace dersova {

namespace {

constexpr int kShownMs = 4000;

// The first entry carries no value and so stands for every status; the others carry the enum as an
// int, which filtersChosen casts back to SalaryStatus.
QList<FilterItem> statusItems()
{
    QList<FilterItem> items{{QStringLiteral("Hamısı"), {}}};
    for (SalaryStatus s : allSalaryStatuses())
        items.append({salaryStatusLabel(s), int(s)});
    return items;
}

} // namespace

SalariesScreen::SalariesScreen(AppContainer &container, QWidget *parent)
    : QWidget(parent), m_container(container), m_controller(salariesController(container))
{
    setObjectName(QStringLiteral("salariesScreen"));
    setProperty("page", true);
    m_model = new SalariesTableModel(this);

    m_toolbar = new ListToolbar;
    // The period is what the screen looks at, not a narrowing; the status narrows it.
    m_month = m_toolbar->addScopeFilter(QStringLiteral("monthFilter"), QStringLiteral("Ay"), monthFilterItems(), 140);
    m_year = m_toolbar->addScopeFilter(QStringLiteral("yearFilter"), QStringLiteral("İl"), yearFilterItems(), 110);
    m_status = m_toolbar->addFilter(QStringLiteral("statusFilter"), QStringLiteral("Status"), statusItems(), 160);
    m_toolbar->setTotalTone(TextTone::brand);
    m_single = m_toolbar->addActionButton(QStringLiteral("singleButton"), QStringLiteral("Tək müəllim"), QStringLiteral("person"));
    m_all = m_toolbar->addActionButton(QStringLiteral("allButton"), QStringLiteral("Hamısı üçün hesabla"),
                                       QStringLiteral("calculate"), ButtonVariant::filled);

    m_table = new RecordTableView;
    m_table->setObjectName(QStringLiteral("salariesTable"));
    m_table->setModel(m_model);
    m_pager = new ListPager;
    m_state = new AsyncStateView;
    m_state->setEmptyIcon(QStringLiteral("account_balance_wallet"));
    m_state->setEmptyTitle(QStringLiteral("Bu period üçün hələ maaş yoxdur"));
    m_state->setEmptyAction(QStringLiteral("Hesablamağı başlat"), QStringLiteral("calculate"));
    layOutTableScreen(this, m_toolbar, m_state, m_table, m_pager);
    // Done before filterChanged is connected, so filling the boxes from the controller's query
    // cannot send that query again. It needs both action buttons to exist already, because it ends
    // in showPeriodNeed.
    showQuery();

    connect(m_toolbar, &ListToolbar::filterChanged, this, [this] { filtersChosen(); });
    connect(m_toolbar, &ListToolbar::refreshRequested, this, [this] { m_controller->refresh(); });
    connect(m_single, &QPushButton::clicked, this, [this] { calculateOne(); });
    connect(m_all, &QPushButton::clicked, this, [this] { calculateAll(); });
    connect(m_state, &AsyncStateView::emptyActionTriggered, this, [this] { calculateAll(); });
    connect(m_table, &RecordTableView::actionTriggered, this, &SalariesScreen::runAction);
    bindPager(m_pager, static_cast<SalariesListController *>(m_controller), [this](int page) { m_controller->goToPage(page); });
    connect(m_controller, &ListControllerBase::stateChanged, this, &SalariesScreen::showState);
    // Called once by hand: the controller may have finished loading before this screen existed,
    // and then no stateChanged would come to fill the table.
    showState();
    m_state->bindTo(static_cast<ListControllerBase *>(m_controller));
}

QString SalariesScreen::totalText(int total, double sum, double sumPaid)
{
    // The number goes in first, then both sums in one arg call, which fills %2 and %3 in a single
    // pass: 12 records, 950.0 and 400.0 give "12 qeyd • 950 AZN (ödənmiş: 400)".
    return QStringLiteral("%1 qeyd • %2 AZN (ödənmiş: %3)").arg(total).arg(formatFixed(sum, 0), formatFixed(sumPaid, 0));
}

QString SalariesScreen::calculatedText(const CalculatedSalary &result)
{
    // The lesson count and hours exist only when the answer carries a calculation; the amount
    // comes from the salary record in both texts, so it is the record's final figure either way.
    if (result.calculation)
        return QStringLiteral("%1 dərs • %2 saat • %3 AZN")
            .arg(result.calculation->lessonsCount)
            .arg(formatFixed(result.calculation->totalHours, 1), formatFixed(result.salary.totalAmount, 0));
    return QStringLiteral("Maaş hesablandı: %1 AZN").arg(formatFixed(result.salary.totalAmount, 0));
}

QString SalariesScreen::calculateAllQuestion(int year, int month)
{
    // The text names the month before the year, the reverse of the parameters: year 2025 and month
    // 3 put the name of month 3 into %1 and 2025 into %2.
    return QStringLiteral("%1 %2 ayı üçün bütün aktiv müəllimlərə maaş hesablanacaq. Mövcud DRAFT statuslu maaşlar "
                          "yenilənəcək, təsdiqlənmiş və ödənilmişlər toxunulmayacaq.")
        .arg(azMonthName(month))
        .arg(year);
}

// The boxes name the period and the status of the latest request, whatever screen asked for it.
void SalariesScreen::showQuery()
{
    const SalariesQuery &query = m_controller->requestedQuery();
    showFilterChoice(m_month, query.periodMonth, query.periodMonth ? azMonthName(*query.periodMonth) : QString());
    showFilterChoice(m_year, query.periodYear, query.periodYear ? QString::number(*query.periodYear) : QString());
    showFilterChoice(m_status, query.status ? std::optional<int>(int(*query.status)) : std::nullopt,
               query.status ? salaryStatusLabel(*query.status) : QString());
    // No filterChanged handler is connected yet when this runs, so the buttons have to be matched
    // to the period here.
    showPeriodNeed();
}

std::optional<int> SalariesScreen::chosenYear() const { return chosenFilterValue(m_year); }

std::optional<int> SalariesScreen::chosenMonth() const { return chosenFilterValue(m_month); }

// Sends all three filters on each change, not only the one that moved; an empty choice travels as
// nullopt. Mind the order the controller takes: year, status, month.
void SalariesScreen::filtersChosen()
{
    showPeriodNeed();
    const std::optional<int> status = chosenFilterValue(m_status);
    m_controller->filter(chosenYear(), status ? std::optional<SalaryStatus>(SalaryStatus(*status)) : std::nullopt, chosenMonth());
}

// Change m_calculating through this method, so that the buttons follow the flag at once.
void SalariesScreen::setCalculating(bool calculating)
{
    m_calculating = calculating;
    showPeriodNeed();
}

// One teacher's calculation is for a month of a year: without both it cannot start.
void SalariesScreen::showPeriodNeed()
{
    // Tests that both values are present, not what they are. The hint below depends on this alone,
    // so a running calculation disables the button without claiming that the period is missing.
    const bool period = chosenYear() && chosenMonth();
    m_single->setEnabled(period && !m_calculating);
    // Stays enabled without a period, because calculateAll answers that click with a warning.
    m_all->setEnabled(!m_calculating);
    m_toolbar->setActionHint(m_single, period ? QString() : kChoosePeriodText);
}

void SalariesScreen::showState()
{
    const SalariesLoaded *loaded = m_controller->loaded();
    // The count and the sums belong to the list on screen: shown only while it is loaded.
    m_toolbar->setTotalText(loaded ? std::optional<QString>(totalText(loaded->total, loaded->sum, loaded->sumPaid))
                                   : std::nullopt);
    // While a list loads or has failed, the model keeps its former rows; only the total is
    // cleared.
    if (!loaded)
        return;
    // The step back below always aims at least one page lower, so it cannot ask for the same page
    // again. Page 3 emptied with lastPage 2 goes to min(2, 2) = 2; page 5 with lastPage 2 also
    // goes to 2; a lastPage of 0 is raised to 1.
    m_model->setRecords(loaded->items);
    // A page that emptied (its last records removed elsewhere) gives way to the last one there is.
    if (loaded->items.isEmpty() && loaded->currentPage > 1 && loaded->total > 0)
        m_controller->goToPage(qMin(loaded->currentPage - 1, qMax(1, loaded->lastPage)));
}

void SalariesScreen::runAction(const QString &actionId, int row)
{
    // The row number comes from the view, so it is checked against the model's present size before
    // a record is read.
    if (row < 0 || row >= m_model->rowCount())
        return;
    // A copy, handed on by value: the coroutines below go on after this method returns, and a
    // reload may replace the model's records meanwhile. Their tasks are dropped on purpose, since
    // a QCoro task starts at once and runs on without its handle. Payment and removal repeat the
    // status conditions of the model's row actions; an id that matches no branch does nothing.
    const SalaryListItem item = m_model->recordAt(row);
    if (actionId == SalariesTableModel::kSlip)
        downloadSlip(item);
    else if (actionId == SalariesTableModel::kEdit)
        edit(item);
    else if (actionId == SalariesTableModel::kPay && item.salary.status != SalaryStatus::paid)
        pay(item);
    else if (actionId == SalariesTableModel::kDelete && item.salary.status == SalaryStatus::draft)
        remove(item);
}

QCoro::Task<void> SalariesScreen::calculateOne()
{
    // Read before the dialog opens, so the calculation is for the period chosen at the click,
    // whatever the boxes say afterwards.
    const std::optional<int> year = chosenYear();
    const std::optional<int> month = chosenMonth();
    if (!year || !month || m_calculating)
        co_return;
    // Becomes null if the screen is destroyed during a wait. It is tested after each one, before
    // any member is used.
    QPointer<SalariesScreen> self(this);
    QCoro::Task<std::optional<qint64>> choosing = TeacherChoiceDialog::choose(this, m_container);
    const std::optional<qint64> teacherId = co_await std::move(choosing);
    if (!self || !teacherId)
        co_return;
    // Set only once a teacher is chosen, so a cancelled dialog leaves the buttons as they were.
    setCalculating(true);
    auto progress = std::make_unique<ScopedBlockingProgress>(this, QStringLiteral("Maaş hesablanır..."));
    QCoro::Task<Outcome<CalculatedSalary>> running = m_controller->calculate(*teacherId, *year, *month);
    const Outcome<CalculatedSalary> result = co_await std::move(running);
    // Ends the progress as soon as the answer is in, ahead of the check and the bar, so the bar
    // does not appear behind it.
    progress.reset();
    if (!self)
        co_return;
    // Runs for a refusal too; otherwise both buttons would stay disabled after a failed
    // calculation.
    setCalculating(false);
    // A refusal shows in place of the list, with "Yenidən cəhd et".
    if (result.ok())
        SnackBar::success(this, calculatedText(result.value()), kShownMs);
}

QCoro::Task<void> SalariesScreen::calculateAll()
{
    const std::optional<int> year = chosenYear();
    const std::optional<int> month = chosenMonth();
    // The empty list's action also leads here and setCalculating does not disable it, so the flag
    // has to be checked as well as the button state.
    if (m_calculating)
        co_return;
    if (!year || !month) {
        SnackBar::warning(this, kChoosePeriodText);
        co_return;
    }
    QPointer<SalariesScreen> self(this);
    ConfirmOptions question;
    question.title = QStringLiteral("Maaşları hesabla");
    // The question and the request below use the same two values read at the start, so what the
    // user confirms is what gets calculated.
    question.text = calculateAllQuestion(*year, *month);
    question.noText = QStringLiteral("Geri");
    question.yesText = QStringLiteral("Hesabla");
    question.destructive = false;
    question.objectName = QStringLiteral("calculateAllQuestion");
    QCoro::Task<bool> asking = confirmAction(this, question);
    const bool yes = co_await std::move(asking);
    if (!self || !yes)
        co_return;
    // Follows the confirmation, so declining it changes nothing; from here the steps match
    // calculateOne.
    setCalculating(true);
    auto progress = std::make_unique<ScopedBlockingProgress>(this, QStringLiteral("Maaşlar hesablanır..."));
    QCoro::Task<Outcome<int>> running = m_controller->calculateAll(*year, *month);
    const Outcome<int> counted = co_await std::move(running);
    progress.reset();
    if (!self)
        co_return;
    setCalculating(false);
    // The value is the count of teachers calculated, not an amount.
    if (counted.ok())
        SnackBar::success(this, QStringLiteral("%1 müəllim üçün maaş hesablandı").arg(counted.value()), kShownMs);
}

// The stored salary is not needed here, and nothing of the screen is used after the wait, so there
// is no QPointer check.
QCoro::Task<void> SalariesScreen::edit(SalaryListItem item)
{
    QCoro::Task<std::optional<Salary>> editing = SalaryEditDialog::edit(this, m_controller, std::move(item));
    co_await std::move(editing);
}

// Takes the item by value: it lives in the coroutine's frame, so its uuid is still there after the
// question is answered, even if the list was reloaded.
QCoro::Task<void> SalariesScreen::pay(SalaryListItem item)
{
    QPointer<SalariesScreen> self(this);
    ConfirmOptions question;
    question.title = QStringLiteral("Maaşı ödə");
    // Both values go in with one arg call, so a "%2" inside a teacher's name would stay as it is
    // instead of being replaced by the amount. The amount has two decimals here, unlike the
    // rounded figures in the calculation bars.
    question.text = QStringLiteral("%1 üçün %2 AZN ödənilsin?").arg(item.teacherName, formatFixed(item.salary.totalAmount, 2));
    question.noText = QStringLiteral("Xeyr");
    question.yesText = QStringLiteral("Ödə");
    question.destructive = false;
    question.objectName = QStringLiteral("payQuestion");
    QCoro::Task<bool> asking = confirmAction(this, question);
    const bool yes = co_await std::move(asking);
    if (!self || !yes)
        co_return;
    // A refusal shows in place of the list, with "Yenidən cəhd et".
    QCoro::Task<Outcome<Salary>> paying = m_controller->pay(item.salary.uuid);
    const Outcome<Salary> paid = co_await std::move(paying);
    if (self && paid.ok())
        SnackBar::success(this, QStringLiteral("Ödənildi"), kShownMs);
}

QCoro::Task<void> SalariesScreen::remove(SalaryListItem item)
{
    // Covers the wait for the answer only: once the removal is sent, the screen is not touched
    // again.
    QPointer<SalariesScreen> self(this);
    const QString title = QStringLiteral("Maaş qeydini sil");
    const QString text = QStringLiteral("Bu maaş qeydi silinsin?");
    const QString no = QStringLiteral("Xeyr");
    QCoro::Task<bool> asking = confirmDestructive(this, title, text, no);
    const bool yes = co_await std::move(asking);
    if (!self || !yes)
        co_return;
    // A refusal shows in place of the list, with "Yenidən cəhd et"; no bar follows a removal.
    QCoro::Task<Outcome<void>> removing = m_controller->remove(item.salary.uuid);
    co_await std::move(removing);
}

// The download's yes-or-no result is not used here, and no member is read after the wait.
QCoro::Task<void> SalariesScreen::downloadSlip(SalaryListItem item)
{
    QCoro::Task<bool> fetching = downloadAndOpen(this, downloadSalarySlip(m_container, item.salary.uuid));
    co_await std::move(fetching);
}

} // namespace dersova
