#pragma once
// A new manual line of the cash book: the type ("Gəlir" / "Xərc", expense at first), the amount,
// the category, an optional description and the day (today at first, "Dəyiş" picks another from
// 1 January 2020 to today). "Əlavə et" (or Enter) sends it under the form's record uuid, so a
// second press after a lost answer reaches the same line; a refusal is said in the form, which
// stays open.
//
//   std::optional<FinanceTransaction> added = co_await TransactionFormDialog::showDialog(this, container);
//
// The amount takes a decimal comma ("1,5" is 1.5); an empty amount is "Məbləğ mütləqdir", one that
// is no number or not above 0 "Düzgün məbləğ daxil edin".
// Object names: "transactionFormDialog", "typeControl", "amountField", "categoryField",
// "descriptionField", "dateLabel", "changeDateButton" (and those of the form base).
#include "domain/entities/finance_transaction.h"
#include "ui/forms/record_form_dialog.h"

#include <optional>

class QLabel;
class QPushButton;

namespace dersova {

class AppContainer;
class FormComboField;
class FormField;
class FormTextArea;
class SegmentedControl;

class TransactionFormDialog : public RecordFormDialog {
    Q_OBJECT
public:
    // The first day a line may be dated.
    static QDate firstDay() { return {2020, 1, 1}; }

    explicit TransactionFormDialog(AppContainer &container, QWidget *parent = nullptr);

    // Opens the dialog and waits; the line the server stored ("Sətir əlavə olundu" then shows
    // over `parent`), none when it was closed without one.
    static QCoro::Task<std::optional<FinanceTransaction>> showDialog(QWidget *parent, AppContainer &container);

    const std::optional<FinanceTransaction> &stored() const { return m_stored; }
    // The line the form would send now.
    NewTransaction lineFromForm() const;
    QDate date() const { return m_date; }
    void setDate(QDate date);
    // Opens the day picker; the day picked becomes the line's.
    QCoro::Task<void> changeDate();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<SubmitResult> save();

    AppContainer &m_container;
    std::optional<FinanceTransaction> m_stored;
    QDate m_date;

    SegmentedControl *m_type;
    FormField *m_amount;
    FormComboField *m_category;
    FormTextArea *m_description;
    QLabel *m_dateIcon;
    QLabel *m_dateLabel;
    QPushButton *m_changeDate;
};

} // namespace dersova
