/*
 * Shows the payments list with its toolbar, table and pager, and runs the desk's dialogs over it.
 * Toolbar and pager signals become calls on the controller; its stateChanged comes back to
 * showState, which fills the total and the table. The actions are coroutines that wait for a
 * dialog or a request, and those that go on to use the screen afterwards check first that it still
 * exists.
 */
#include "features/payments/payments_screen.h"

#include "core/format/formatters.h"
#include "features/payments/invoice_run_dialog.h"
#include "features/payments/payment_cancel_dialog.h"
#include "features/payments/payment_form_dialog.h"
#include "features/payments/payments_controller.h"
#include "features/payments/payments_providers.h"
#include "features/payments/payments_table_model.h"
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

namespace dersova {

namespace {

// How long the notices of this screen stay, in milliseconds.
constexpr int kShownMs = 4000;

} // namespace

PaymentsScreen::PaymentsScreen(AppContainer &container, QWidget *parent)
    : QWidget(parent), m_container(container), m_controller(paymentsController(container))
{
    setObjectName(QStringLiteral("paymentsScreen"));
    setProperty("page", true);
    m_model = new PaymentsTableModel(this);

    m_toolbar = new ListToolbar;
    m_toolbar->setSearchPlaceholder(QStringLiteral("Qəbz №, ad, soyad..."));
    // The period is what the desk looks at, not a narrowing: an empty period says so itself.
    m_month = m_toolbar->addScopeFilter(QStringLiteral("monthFilter"), QStringLiteral("Ay"), monthFilterItems(), 140);
    m_year = m_toolbar->addScopeFilter(QStringLiteral("yearFilter"), QStringLiteral("İl"), yearFilterItems(), 110);
    m_toolbar->setTotalTone(TextTone::success);
    // The constructor finds this button again by its object name to connect it, so the name must
    // be the same in both places.
    m_toolbar->addActionButton(QStringLiteral("invoiceButton"), QStringLiteral("Faktura yarat"), QStringLiteral("receipt"));
    m_toolbar->setAddAction(QStringLiteral("Yeni ödəniş"), QStringLiteral("add"));

    m_table = new RecordTableView;
    m_table->setObjectName(QStringLiteral("paymentsTable"));
    m_table->setModel(m_model);
    m_pager = new ListPager;
    m_state = new AsyncStateView;
    m_state->setEmptyIcon(QStringLiteral("receipt"));
    m_state->setEmptyTitle(QStringLiteral("Bu period üçün hələ ödəniş yoxdur"));
    m_state->setEmptyText(QStringLiteral("Yuxarıdakı \"Yeni ödəniş\" düyməsinə bas"));
    layOutTableScreen(this, m_toolbar, m_state, m_table, m_pager);
    // Filled in before the signals are connected, so that setting the boxes does not start a
    // search or a filter of its own.
    showQuery();

    connect(m_toolbar, &ListToolbar::searchChanged, this, [this](const QString &text) { m_controller->search(text); });
    connect(m_toolbar, &ListToolbar::filterChanged, this, [this] { periodChosen(); });
    connect(m_toolbar, &ListToolbar::refreshRequested, this, [this] { m_controller->refresh(); });
    connect(m_toolbar, &ListToolbar::addRequested, this, [this] { addPayment(); });
    connect(m_toolbar->findChild<QPushButton *>(QStringLiteral("invoiceButton")), &QPushButton::clicked, this,
            [this] { runInvoices(); });
    connect(m_table, &RecordTableView::actionTriggered, this, &PaymentsScreen::runAction);
    bindPager(m_pager, static_cast<PaymentsListController *>(m_controller), [this](int page) { m_controller->goToPage(page); });
    connect(m_controller, &ListControllerBase::stateChanged, this, &PaymentsScreen::showState);
    // The controller may already hold a loaded list from an earlier screen, and then no signal
    // would announce it; the first drawing is done by hand.
    showState();
    m_state->bindTo(static_cast<ListControllerBase *>(m_controller));
}

QString PaymentsScreen::totalText(int total, double sum)
{
    return QStringLiteral("%1 qəbz • %2 AZN").arg(total).arg(formatAmount(sum));
}

// The boxes name the period and the search of the latest request, whatever screen asked for it.
void PaymentsScreen::showQuery()
{
    const PaymentsQuery &query = m_controller->requestedQuery();
    m_toolbar->setSearchText(query.search.value_or(QString()));
    showFilterChoice(m_month, query.periodMonth);
    showFilterChoice(m_year, query.periodYear);
}

void PaymentsScreen::periodChosen()
{
    // The entry for "all" carries no valid data and goes on as none, which removes that part of
    // the period.
    const QVariant year = m_year->currentData();
    const QVariant month = m_month->currentData();
    m_controller->filter(year.isValid() ? std::optional<int>(year.toInt()) : std::nullopt,
                         month.isValid() ? std::optional<int>(month.toInt()) : std::nullopt);
}

// Brings the toolbar and table in line with the controller. While nothing is loaded, only the
// total is cleared and the model keeps its last records. An empty page beyond the first asks for
// an earlier one: on page 4 with 2 as the last page, the smaller of 3 and 2 is taken, so page 2 is
// requested.
void PaymentsScreen::showState()
{
    const PaymentsLoaded *loaded = m_controller->loaded();
    // The count and the sum belong to the list on screen: shown only while it is loaded.
    m_toolbar->setTotalText(loaded ? std::optional<QString>(totalText(loaded->total, loaded->sum)) : std::nullopt);
    if (!loaded)
        return;
    m_model->setRecords(loaded->items);
    // A page that emptied (its last payments cancelled elsewhere) gives way to the last one there is.
    if (loaded->items.isEmpty() && loaded->currentPage > 1 && loaded->total > 0)
        m_controller->goToPage(qMin(loaded->currentPage - 1, qMax(1, loaded->lastPage)));
}

void PaymentsScreen::runAction(const QString &actionId, int row)
{
    // The row comes from the view, so it is checked against the model before a record is read.
    if (row < 0 || row >= m_model->rowCount())
        return;
    // Taken as a copy: the actions below wait on dialogs and requests, and the model may be given
    // other records meanwhile.
    const PaymentListItem item = m_model->recordAt(row);
    if (actionId == PaymentsTableModel::kPdf)
        downloadReceipt(item);
    else if (actionId == PaymentsTableModel::kCancel && !item.payment.isCancelled)
        cancelPayment(item);
}

QCoro::Task<void> PaymentsScreen::addPayment()
{
    // The result is not needed here, because the controller reloads the list itself after a
    // payment is taken.
    co_await PaymentFormDialog::showDialog(this, m_container);
}

QCoro::Task<void> PaymentsScreen::runInvoices()
{
    QPointer<PaymentsScreen> self(this);
    const std::optional<int> created = co_await InvoiceRunDialog::showDialog(this, m_container);
    // None means the dialog closed without a count. A run that created 0 invoices does have one,
    // and gets the neutral notice below.
    if (!self || !created)
        co_return;
    const QString text = QStringLiteral("%1 yeni faktura yaradıldı").arg(*created);
    if (*created < 1)
        SnackBar::info(this, text, kShownMs);
    else
        SnackBar::success(this, text, kShownMs);
}

QCoro::Task<void> PaymentsScreen::downloadReceipt(PaymentListItem item)
{
    // The free function has to be named with its namespace, since this method of the same name
    // hides it.
    co_await downloadAndOpen(this, dersova::downloadReceipt(m_container, item.payment.uuid));
}

QCoro::Task<void> PaymentsScreen::cancelPayment(PaymentListItem item)
{
    // There are two waits below, the question and the request, and the screen may be closed during
    // either, so the pointer is tested after each.
    QPointer<PaymentsScreen> self(this);
    const std::optional<QString> reason = co_await askCancelReason(this, item);
    if (!self || !reason)
        co_return;
    // A refusal shows in place of the list, with "Yenidən cəhd et".
    const Outcome<void> cancelled = co_await m_controller->cancelPayment(item.payment.uuid, *reason);
    if (self && cancelled.ok())
        SnackBar::success(this, QStringLiteral("Ləğv edildi"), kShownMs);
}

} // namespace dersova
