#pragma once
// A student's standing in one group for one year, as the payment form shows it: the heading
// "{year} - cu il ödənişləri", what is owed ("Borc: …" red, "Borc yoxdur" green, "Artıq: …"
// amber) and one 28×28 box per month with its number, coloured by the month's status (paid green,
// partial amber, overdue red, any other word the tertiary text colour); a month with an invoice is
// filled with a tint of its colour.
// Object names: "balancePanel", "balanceHeading", "balanceDebt", "balanceMonths".
#include "domain/entities/payment.h"

#include <QWidget>

class QLabel;

namespace dersova {

class BalanceMonths;

class StudentBalancePanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBoxSize = 28;
    static constexpr int kBoxGap = 6;

    explicit StudentBalancePanel(QWidget *parent = nullptr);

    // The group's entry of the year; with no months nothing is shown.
    void setStatus(const StudentGroupYearStatus &status, int year);
    const StudentGroupYearStatus &status() const { return m_status; }

    // "Borc: 40 AZN", "Borc yoxdur", "Artıq: 20.50 AZN"
    static QString debtText(const StudentGroupYearStatus &status);
    // The colour of a month's status word.
    static QColor statusColor(const QString &status);
    QString debtShown() const;

private:

    StudentGroupYearStatus m_status;
    QLabel *m_heading;
    QLabel *m_debt;
    BalanceMonths *m_months;
};

} // namespace dersova
