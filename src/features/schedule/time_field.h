#pragma once
// A time of day chosen in a small picker: a read-only line showing "HH:MM" with a clock icon; a
// click, the icon, Space or Alt+Down opens the picker titled with the field's picker title, at the
// current time.
#include "domain/entities/schedule.h"
#include "ui/widgets/form_field.h"

#include <QPointer>

class QDialog;

namespace dersova {

class TimeField : public FormField {
    Q_OBJECT
public:
    TimeField(const QString &label, const QString &pickerTitle, QWidget *parent = nullptr);

    TimeOfDay time() const { return m_time; }
    void setTime(TimeOfDay time);

    // Opens the picker (non-blocking); null while the field is disabled.
    QDialog *openPicker();
    QDialog *picker() const { return m_picker; }

signals:
    // A time was chosen in the picker (not emitted by setTime).
    void timeChosen(TimeOfDay time);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString m_pickerTitle;
    TimeOfDay m_time;
    QPointer<QDialog> m_picker;
};

} // namespace dersova
