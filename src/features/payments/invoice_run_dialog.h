#pragma once
// The monthly invoice run: the month, the year (current ± 1) and the due day (1–28, 10 unless
// chosen). "Yarat" asks the server to make the month's invoices for every active student of every
// active group; the run's answer is said where the user is: a refusal or a failure in red in the
// dialog (which stays open for another try), the count after it closes.
//
//   const std::optional<int> created = co_await InvoiceRunDialog::showDialog(this, container);
//
// Object names: "invoiceRunDialog", "invoiceMonthField", "invoiceYearField", "dueDayField" (and
// those of the form base: "saveButton", "cancelButton", "formError").
#include "ui/forms/record_form_dialog.h"

#include <optional>

namespace dersova {

class AppContainer;
class FormComboField;

class InvoiceRunDialog : public RecordFormDialog {
    Q_OBJECT
public:
    static constexpr int kDefaultDueDay = 10;

    explicit InvoiceRunDialog(AppContainer &container, QWidget *parent = nullptr);

    // Opens the dialog and waits: the number of invoices the run made, none when it was closed
    // without a run.
    static QCoro::Task<std::optional<int>> showDialog(QWidget *parent, AppContainer &container);

    int month() const;
    int year() const;
    int dueDay() const;
    const std::optional<int> &stored() const { return m_created; }

private:
    QCoro::Task<SubmitResult> run();

    AppContainer &m_container;
    FormComboField *m_month;
    FormComboField *m_year;
    FormComboField *m_dueDay;
    std::optional<int> m_created;
};

} // namespace dersova
