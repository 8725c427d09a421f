#pragma once
// The month's totals over the ledger: three equal cards "Gəlir" (green, up arrow), "Xərc" (red,
// down arrow) and "Mənfəət" (indigo, rising trend; red with its "-" when below 0), each value as
// grouped money with " AZN". While the totals are read a strip with a spinner stands in their
// place (as tall as the cards); a failed read is said there in red with "Yenidən cəhd et".
// Object names: "financeSummary", "summaryCards", "incomeCard", "expenseCard", "profitCard",
// their values "incomeValue", "expenseValue", "profitValue", "summaryLoading", "summaryError",
// "summaryErrorText", "summaryRetry".
//
// The figures take the largest text size at which all three fit their cards, so a narrow window
// shows them whole rather than cut.
#include "app/async_value.h"
#include "domain/entities/finance_transaction.h"
#include "ui/theme/app_theme.h"

#include <QWidget>

class QLabel;
class QStackedWidget;

namespace dersova {

class CardIcon;

class FinanceSummary : public QWidget {
    Q_OBJECT
public:
    explicit FinanceSummary(AsyncValue<IncomeExpenseReport> *report, QWidget *parent = nullptr);

    enum class Shown { loading, error, totals };
    Shown shown() const;
    QString incomeText() const;
    QString expenseText() const;
    QString profitText() const;
    // Whether the profit card is in the loss colour.
    bool profitIsLoss() const { return m_loss; }

    // The text style the figures are drawn in now.
    TextRole valueRole() const { return m_valueRole; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showReport();
    void fitValues();

    AsyncValue<IncomeExpenseReport> *m_report;
    QStackedWidget *m_stack;
    QWidget *m_loading;
    QWidget *m_error;
    QLabel *m_errorText;
    QWidget *m_cards;
    QLabel *m_income;
    QLabel *m_expense;
    QLabel *m_profit;
    CardIcon *m_profitIcon;
    bool m_loss = false;
    TextRole m_valueRole = TextRole::headlineLarge;
};

} // namespace dersova
