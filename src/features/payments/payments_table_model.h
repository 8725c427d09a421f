#pragma once
// The payments list as record table columns: receipt, student, group, period, amount, discount,
// final amount, the method chip and the date; the row actions "PDF qəbz" and "Ləğv et". A
// cancelled payment is muted and struck through, its method cell says "Ləğv edilib" and its cancel
// action is inert.
#include "domain/entities/payment.h"
#include "ui/lists/record_table_model.h"

namespace dersova {

class PaymentsTableModel : public RecordTableModel<PaymentListItem> {
    Q_OBJECT
public:
    enum Column { Receipt, Student, Group, Period, Amount, Discount, Final, Method, Date, Actions };

    // Ids of the row actions, as RecordTableView::actionTriggered reports them.
    static inline const QString kPdf = QStringLiteral("pdfButton");
    static inline const QString kCancel = QStringLiteral("cancelButton");

    explicit PaymentsTableModel(QObject *parent = nullptr);

    // The chip colour of a method: cash green, card indigo, transfer the theme's brand colour.
    static QColor methodColor(PaymentMethod method);
    // "Mart 2026"
    static QString periodText(int year, int month);
};

} // namespace dersova
