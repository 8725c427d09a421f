/*
 * Awaits a calendar dialog and turns its answer into a date; pickMonth() runs the same picker and
 * keeps only the year and month.
 */
#include "ui/forms/date_picker.h"

#include "ui/forms/confirm_dialog.h"
#include "ui/widgets/form_field.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QPointer>

namespace dersova {

QCoro::Task<std::optional<QDate>> pickDate(QWidget *parent, DatePickerOptions options)
{
    // An invalid start becomes today and is then clamped: with a range of 1 to 31 March, 10 April
    // opens on 31 March.
    QDate selected = options.selected.isValid() ? options.selected : QDate::currentDate();
    if (options.first.isValid() && selected < options.first)
        selected = options.first;
    if (options.last.isValid() && selected > options.last)
        selected = options.last;
    QPointer<QDialog> dialog = FormDateField::makePicker(parent, options.title, options.first, options.last, selected);
    const bool accepted = co_await dialogAccepted(dialog);
    std::optional<QDate> day;
    if (accepted && dialog) {
        if (QCalendarWidget *calendar = FormDateField::pickerCalendar(dialog); calendar && calendar->selectedDate().isValid())
            day = calendar->selectedDate();
    }
    // Deleted only after the calendar was read, and checked again because the dialog may have gone
    // with its parent.
    if (dialog)
        dialog->deleteLater();
    co_return day;
}

QCoro::Task<std::optional<QDate>> pickMonth(QWidget *parent, DatePickerOptions options)
{
    const std::optional<QDate> day = co_await pickDate(parent, std::move(options));
    if (!day)
        co_return std::nullopt;
    co_return QDate(day->year(), day->month(), 1);
}

} // namespace dersova
