#pragma once
// The cash desk: the payments of one billing period (search, month and year, the count and sum of
// the period, pages of 50), a new payment, the monthly invoice run, the receipt PDF and the
// cancellation of a payment with its reason.
//
// The toolbar shows the query the controller was last asked for: the controller outlives the
// screen, so a screen opened again names the period of the list it shows.
// Object names: "paymentsScreen", "paymentsTable", "monthFilter", "yearFilter", "invoiceButton",
// "addButton", "listPager", and the row actions of PaymentsTableModel.
#include "domain/entities/payment.h"

#include <QCoro/QCoroTask>
#include <QWidget>

namespace dersova {

class AppContainer;
class AsyncStateView;
class FormComboField;
class ListPager;
class ListToolbar;
class PaymentsController;
class PaymentsTableModel;
class RecordTableView;

class PaymentsScreen : public QWidget {
    Q_OBJECT
public:
    explicit PaymentsScreen(AppContainer &container, QWidget *parent = nullptr);

    // "{total} qəbz • {sum} AZN": a sum of whole manat without decimals, any other with its two (no
    // qəpik rounded away).
    static QString totalText(int total, double sum);

    QCoro::Task<void> addPayment();
    QCoro::Task<void> runInvoices();
    QCoro::Task<void> downloadReceipt(PaymentListItem item);
    QCoro::Task<void> cancelPayment(PaymentListItem item);

private:
    void showState();
    void showQuery();
    void runAction(const QString &actionId, int row);
    void periodChosen();

    AppContainer &m_container;
    PaymentsController *m_controller;
    ListToolbar *m_toolbar;
    FormComboField *m_month;
    FormComboField *m_year;
    AsyncStateView *m_state;
    RecordTableView *m_table;
    PaymentsTableModel *m_model;
    ListPager *m_pager;
};

} // namespace dersova
