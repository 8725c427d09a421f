#pragma once
// Takes one payment at the desk: the student, the group (or a general payment) with the student's
// standing in it that year, the billing month and year, the amount and the discount, the method,
// the day paid and a note. "Qəbz yarat" sends it under the form's record uuid, so a second press
// after a lost answer reaches the same payment; a refusal is said in the form.
//
//   std::optional<Payment> taken = co_await PaymentFormDialog::showDialog(this, container);
//
// Amount and discount take a decimal comma. The amount must be a positive number; the discount,
// when given, a non-negative number no larger than the amount. Choosing a group with a monthly fee
// puts the fee in the amount. The standing is read again for another student or year: the grid
// is cleared until the new one arrives, and a failed read is said in its place.
// Object names: "paymentFormDialog", "studentPicker", "groupPicker", "balanceArea",
// "balanceLoading", "balanceError", "balancePanel", "monthField", "yearField", "amountField",
// "discountField", "netNote", "methodControl", "paidAtField", "noteField" (and those of the form
// base).
#include "domain/entities/payment.h"
#include "ui/forms/record_form_dialog.h"

#include <QDateTime>
#include <QHash>
#include <optional>

class QLabel;

namespace dersova {

class AppContainer;
class BusyBar;
class FormComboField;
class FormDateField;
class FormField;
class FormTextArea;
class PickerField;
class SegmentedControl;
class StudentBalancePanel;

class PaymentFormDialog : public RecordFormDialog {
    Q_OBJECT
public:
    explicit PaymentFormDialog(AppContainer &container, QWidget *parent = nullptr);

    // Opens the dialog and waits; the payment the server took ("Ödəniş qəbz edildi" then shows
    // over `parent`), none when it was closed without one.
    static QCoro::Task<std::optional<Payment>> showDialog(QWidget *parent, AppContainer &container);

    const std::optional<Payment> &stored() const { return m_stored; }
    // The payment the form would send now.
    NewPayment paymentFromForm() const;
    // The green note under the amounts ("Yekun: …"); empty while it is hidden.
    QString netNote() const;
    // True while the student's standing is being read.
    bool isLoadingStatus() const { return m_statusLoading; }
    // The standing read last for the chosen student and year (none: not read, or being read).
    const std::optional<QList<StudentGroupYearStatus>> &statusList() const { return m_status; }
    // What the form says about a failed read of the standing (empty when none).
    QString statusError() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<SubmitResult> save();
    QCoro::Task<void> loadStatus();
    void groupChosen(std::optional<qint64> groupId);
    void showBalance();
    void updateNetNote();

    AppContainer &m_container;
    QDateTime m_openedAt;
    std::optional<Payment> m_stored;
    QHash<qint64, double> m_fees;  // the offered groups' monthly fees
    std::optional<QList<StudentGroupYearStatus>> m_status;
    bool m_statusLoading = false;
    bool m_focusPlaced = false;
    quint64 m_statusGeneration = 0;

    PickerField *m_student;
    PickerField *m_group;
    QWidget *m_balanceArea;
    BusyBar *m_balanceLoading;
    QLabel *m_balanceError;
    StudentBalancePanel *m_balance;
    FormComboField *m_month;
    FormComboField *m_year;
    FormField *m_amount;
    FormField *m_discount;
    QLabel *m_netNote;
    SegmentedControl *m_method;
    FormDateField *m_paidAt;
    FormTextArea *m_note;
};

} // namespace dersova
