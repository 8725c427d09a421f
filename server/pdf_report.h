#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QVariantMap>

namespace dersova::devserver {

// Renders a student's one-page report as PDF bytes (needs a QGuiApplication); empty on failure.
QByteArray renderStudentReport(const QVariantMap &student, const QVariantMap &settings);
// A group's attendance sheet for the current month (landscape): one row per student name, one
// column per lesson day (the days of `weekdays`, 1 = Monday), to be filled in by hand.
QByteArray renderGroupAttendance(const QVariantMap &group, const QStringList &subjectAndTeacher, const QList<int> &weekdays,
                                 const QStringList &students, const QVariantMap &settings);

// A payment receipt as it is printed: its number, its lines (label, value), the amount to pay and,
// for a cancelled payment, the reason (the page is then stamped "LƏĞV EDİLİB").
struct ReceiptDocument {
    QString number;
    QList<QPair<QString, QString>> rows;
    QString total;
    bool cancelled = false;
    QString cancelReason;
};
// Renders a receipt on one A4 page (needs a QGuiApplication); empty on failure.
QByteArray renderReceipt(const ReceiptDocument &receipt, const QVariantMap &settings);

// A teacher's salary slip: the period at the top right, its lines (label, value) and the sum paid
// out.
struct SalarySlipDocument {
    QString teacher;
    QString period;
    QList<QPair<QString, QString>> rows;
    QString total;
};
QByteArray renderSalarySlip(const SalarySlipDocument &slip, const QVariantMap &settings);

// The ledger's summary of a period: the totals (income, expense, profit) and one line per type and
// category ("Gəlir • Təhsil haqqı (12 sətir)", amount); as many as one page holds.
struct FinancialSummaryDocument {
    QString period;
    QList<QPair<QString, QString>> totals;
    QList<QPair<QString, QString>> breakdown;
};
QByteArray renderFinancialSummary(const FinancialSummaryDocument &summary, const QVariantMap &settings);

}  // namespace dersova::devserver
