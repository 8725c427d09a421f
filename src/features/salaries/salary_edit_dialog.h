#pragma once
// "Maaş redaktə": one salary's bonus, deduction and note, and its approval.
//
// - A shaded box names the teacher and the period with the teacher's salary type; the hours, the
//   hourly rate and the base pay stand under it; the total box previews base + bonus − deduction
//   as typed (it may be negative; the server computes the kept total).
// - "−10" / "+10" beside each amount step it by 10, never under 0, written with two decimals. A
//   typed amount takes a decimal comma; one that is no number or is negative is refused under its
//   field and nothing is sent.
// - Buttons by status: a draft "Bağla", "Saxla", "Təsdiqlə" (saves and approves); an approved
//   salary "Bağla", "Saxla"; a paid one only "Bağla", with a lock note and every input read-only.
//   Enter does "Saxla" (approval is pressed on purpose); for a paid salary it closes.
// - A refused or failed save is said in the dialog, which stays open with what was typed; the list
//   behind it stays. After a save the list reloads.
//
//   const std::optional<Salary> saved = co_await SalaryEditDialog::edit(this, controller, item);
//
// Object names: "salaryEditDialog", "teacherBox", "teacherName", "teacherPeriod", "paidLockBox",
// "hoursValue", "rateValue", "baseValue", "bonusField", "deductionField", "bonusMinus",
// "bonusPlus", "deductionMinus", "deductionPlus", "noteField", "totalBox", "totalValue",
// "approveButton", and those of the form base: "saveButton" ("Saxla"), "cancelButton" ("Bağla"),
// "formError".
#include "domain/entities/salary.h"
#include "ui/forms/record_form_dialog.h"

#include <optional>

class QLabel;

namespace dersova {

class FormField;
class FormTextArea;
class SalariesController;

class SalaryEditDialog : public RecordFormDialog {
    Q_OBJECT
public:
    static inline const QString kPaidText =
        QStringLiteral("Bu maaş artıq ödənilib və dəyişdirilə bilməz. Yalnız baxış üçündür.");

    SalaryEditDialog(SalariesController *controller, SalaryListItem item, QWidget *parent = nullptr);

    // The amount in a field as the buttons read it: a decimal comma is a point, no number is 0.
    static double amountOf(const QString &text);
    // The amount `delta` away, never under 0.
    static double stepped(const QString &text, double delta);
    // The preview: base + bonus − deduction, unclamped.
    double previewTotal() const;

    const std::optional<Salary> &stored() const { return m_saved; }

    // Opens the dialog and waits: the saved salary, none when it was closed without a save.
    static QCoro::Task<std::optional<Salary>> edit(QWidget *parent, SalariesController *controller, SalaryListItem item);

private:
    QWidget *amountRow(FormField *field, const QString &name);
    void showTotal();
    QCoro::Task<SubmitResult> save(std::optional<SalaryStatus> newStatus);

    SalariesController *m_controller;
    SalaryListItem m_item;
    FormField *m_bonus;
    FormField *m_deduction;
    FormTextArea *m_note;
    QLabel *m_total;
    std::optional<Salary> m_saved;
};

} // namespace dersova
