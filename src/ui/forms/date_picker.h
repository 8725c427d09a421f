#pragma once
// Asking for a day or a month in the program's calendar (FormDateField::makePicker: the title,
// the calendar, "Ləğv et" and "Seç"; object names "datePicker", "datePickerCalendar",
// "datePickerCancel", "datePickerOk"). Non-blocking: the caller awaits the answer.
//
//   const std::optional<QDate> day = co_await pickDate(this, {"Tarix", first, today, chosen});
//   const std::optional<QDate> month = co_await pickMonth(this, {"Ay seçin", first, today, shown});
#include <QCoro/QCoroTask>
#include <QDate>
#include <QString>

#include <optional>

class QWidget;

namespace dersova {

struct DatePickerOptions {
    QString title;
    QDate first;     // the earliest day offered (invalid: no limit)
    QDate last;      // the latest day offered (invalid: no limit)
    QDate selected;  // the day selected when the picker opens (kept within first..last)
};

// The day picked; none for "Ləğv et", Esc or closing, or when the parent went meanwhile.
QCoro::Task<std::optional<QDate>> pickDate(QWidget *parent, DatePickerOptions options);

// A month chosen by picking any day of it: the first day of that month (31 January -> 1 January);
// none as for pickDate.
QCoro::Task<std::optional<QDate>> pickMonth(QWidget *parent, DatePickerOptions options);

} // namespace dersova
