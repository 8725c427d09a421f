#pragma once
// Teacher salaries: the salary records of a period (month, year and status, the count and sums of
// the period, pages of 50), one teacher's or every active teacher's calculation for the chosen
// month, the edit dialog (bonus, deduction, note, approval), payment, removal of a draft and the
// salary slip PDF.
//
// The toolbar shows the query the controller was last asked for: the controller outlives the
// screen, so a screen opened again names the period of the list it shows.
// A calculation needs a year and a month: "Tək müəllim" is disabled (its tooltip says why) while
// either is "Bütün"; "Hamısı üçün hesabla" then says so in an amber bar. A calculation runs behind
// a progress the user waits for; the window keeps painting.
// Object names: "salariesScreen", "salariesTable", "monthFilter", "yearFilter", "statusFilter",
// "singleButton", "allButton", "listPager", and the row actions of SalariesTableModel.
#include "domain/entities/salary.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <optional>

class QPushButton;

namespace dersova {

class AppContainer;
class AsyncStateView;
class FormComboField;
class ListPager;
class ListToolbar;
class RecordTableView;
class SalariesController;
class SalariesTableModel;

class SalariesScreen : public QWidget {
    Q_OBJECT
public:
    static inline const QString kChoosePeriodText = QStringLiteral("Əvvəlcə il və ay seçin");

    explicit SalariesScreen(AppContainer &container, QWidget *parent = nullptr);

    // "{total} qeyd • {sum} AZN (ödənmiş: {sumPaid})", both sums without decimals.
    static QString totalText(int total, double sum, double sumPaid);
    // The green bar after one teacher's calculation.
    static QString calculatedText(const CalculatedSalary &result);
    // "{month name} {year} ayı üçün bütün aktiv müəllimlərə maaş hesablanacaq. ..."
    static QString calculateAllQuestion(int year, int month);

    QCoro::Task<void> calculateOne();
    QCoro::Task<void> calculateAll();
    QCoro::Task<void> edit(SalaryListItem item);
    QCoro::Task<void> pay(SalaryListItem item);
    QCoro::Task<void> remove(SalaryListItem item);
    QCoro::Task<void> downloadSlip(SalaryListItem item);

private:
    void showState();
    void showQuery();
    void filtersChosen();
    void showPeriodNeed();
    void setCalculating(bool calculating);
    void runAction(const QString &actionId, int row);
    std::optional<int> chosenYear() const;
    std::optional<int> chosenMonth() const;

    AppContainer &m_container;
    SalariesController *m_controller;
    ListToolbar *m_toolbar;
    FormComboField *m_month;
    FormComboField *m_year;
    FormComboField *m_status;
    QPushButton *m_single;
    QPushButton *m_all;
    AsyncStateView *m_state;
    RecordTableView *m_table;
    SalariesTableModel *m_model;
    ListPager *m_pager;
    bool m_calculating = false;
};

} // namespace dersova
