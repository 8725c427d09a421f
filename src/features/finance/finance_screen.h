#pragma once
// The centre's cash book: the totals of one calendar month (income, expense, profit), the month
// shown with "Dəyiş" to pick another, "Yenilə", "Yeni Sətir", and the month's lines with the
// deletion of a manual line.
//
// The month shown is the controller's (it outlives the screen), so a screen opened again names
// the month of the lines it lists, never simply today's.
// Object names: "financeScreen", "financeTable", "periodLabel", "changeMonthButton",
// "refreshButton", "addButton", the summary's (FinanceSummary) and the row action of
// FinanceTableModel.
#include "domain/entities/finance_transaction.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class QLabel;

namespace dersova {

class AppContainer;
class AsyncStateView;
class FinanceController;
class FinanceSummary;
class FinanceTableModel;
class ListToolbar;
class RecordTableView;

class FinanceScreen : public QWidget {
    Q_OBJECT
public:
    // The first day a month may be picked from.
    static QDate firstMonth() { return {2023, 1, 1}; }

    explicit FinanceScreen(AppContainer &container, QWidget *parent = nullptr);

    // "Dekabr 2026"
    static QString monthText(QDate month);
    QString shownMonthText() const;

    QCoro::Task<void> pickMonth();
    QCoro::Task<void> addLine();
    QCoro::Task<void> removeLine(FinanceTransaction line);

private:
    void showState();
    void runAction(const QString &actionId, int row);

    AppContainer &m_container;
    FinanceController *m_controller;
    FinanceSummary *m_summary;
    ListToolbar *m_toolbar;
    QLabel *m_period;
    AsyncStateView *m_state;
    RecordTableView *m_table;
    FinanceTableModel *m_model;
};

} // namespace dersova
