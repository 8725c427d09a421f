#pragma once
// The salaries list as record table columns: the teacher (initial badge and name), the period,
// hours, base pay, bonus, deduction, the final amount and the status chip; the row actions
// "Maaş bordrosu PDF", "Redaktə", "Ödə" (not for a paid salary) and "Sil" (a draft only).
#include "domain/entities/salary.h"
#include "ui/lists/record_table_model.h"

namespace dersova {

class SalariesTableModel : public RecordTableModel<SalaryListItem> {
    Q_OBJECT
public:
    enum Column { Teacher, Period, Hours, Base, Bonus, Deduction, Total, Status, Actions };

    // Ids of the row actions, as RecordTableView::actionTriggered reports them.
    static inline const QString kSlip = QStringLiteral("slipButton");
    static inline const QString kEdit = QStringLiteral("editButton");
    static inline const QString kPay = QStringLiteral("payButton");
    static inline const QString kDelete = QStringLiteral("deleteButton");

    explicit SalariesTableModel(QObject *parent = nullptr);

    // The chip colour of a status: draft the tertiary text colour, approved indigo, paid green.
    static QColor statusColor(SalaryStatus status);
    // The badge's letter: the name's initial, "?" when there is no name (no teacher: "—").
    static QString badgeLetter(const QString &teacherName);
};

} // namespace dersova
