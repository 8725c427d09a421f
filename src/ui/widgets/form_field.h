#pragma once
// Form inputs with a floating label, an error line under them and a validator hook.
// Child object names (for tests): "formFieldEdit" / "formFieldCombo", "formFieldLabel",
// "formFieldError", "formFieldHelper", and the eye action "formFieldEye".
#include <QDate>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <QPointer>

#include <functional>
#include <optional>

class QAction;
class QCalendarWidget;
class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace dersova {

// The shared part: floating label, error and helper lines, error state of the input.
class FormFieldBase : public QWidget
{
    Q_OBJECT
public:
    QString label() const;
    void setLabel(const QString &label);

    // A message shows in red under the input and gives it a red border; nullopt clears it.
    void setError(std::optional<QString> message);
    std::optional<QString> error() const { return m_error; }
    bool hasError() const { return m_error.has_value(); }

    // A grey line under the input, hidden while an error shows.
    void setHelperText(const QString &text);

    QWidget *input() const { return m_input; }

    // Runs the field's own rule and shows its message; true when the value is acceptable.
    virtual bool validate() { return true; }
    // The field's value as a form compares it for unsaved changes.
    virtual QVariant value() const = 0;

protected:
    FormFieldBase(const QString &label, QWidget *parent);
    // Takes the input into the layout and watches it for focus and size changes.
    void attachInput(QWidget *input);
    // Shows a rule's answer (a message, or none to clear); true when there is none.
    bool showRuleResult(std::optional<QString> message);
    // With a label, a hint shows only once the label has moved up (while the input has focus).
    bool hintVisible() const;
    virtual bool hasValue() const = 0;
    void updateLabel();
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void updateLines();

    QWidget *m_input = nullptr;
    QLabel *m_label = nullptr;
    QLabel *m_errorLabel = nullptr;
    QLabel *m_helperLabel = nullptr;
    std::optional<QString> m_error;
};

class FormField : public FormFieldBase
{
    Q_OBJECT
public:
    using Validator = std::function<std::optional<QString>(const QString &)>;

    explicit FormField(const QString &label = {}, QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);

    // Shown inside the input while it has the focus and is empty.
    QString placeholder() const { return m_placeholder; }
    void setPlaceholder(const QString &text);

    void setValidator(Validator validator) { m_validator = std::move(validator); }
    // Runs the validator on the current text, shows its message (or clears it); true when valid.
    bool validate() override;
    QVariant value() const override { return text(); }

    // Hides the text and adds an eye button that shows or hides it.
    void setPasswordMode(bool on);
    bool isPasswordMode() const { return m_password; }
    void setTextVisible(bool visible);
    bool isTextVisible() const;

    void setReadOnly(bool readOnly);
    bool isReadOnly() const;

    // An icon at the start of the input ("" removes it).
    void setLeadingIcon(const QString &iconName);
    // A clickable icon at the end of the input; the caller connects to its triggered().
    QAction *addTrailingAction(const QString &iconName, const QString &toolTip);

    QLineEdit *lineEdit() const { return m_edit; }

signals:
    void textChanged(const QString &text);
    void returnPressed();
    void editingFinished();

protected:
    bool hasValue() const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateEye();
    void updatePlaceholder();
    void refreshIcons();

    QLineEdit *m_edit;
    Validator m_validator;
    QString m_placeholder;
    bool m_password = false;
    QAction *m_eye = nullptr;
    QAction *m_leading = nullptr;
    QString m_leadingIcon;
    struct Trailing {
        QAction *action;
        QString icon;
    };
    QList<Trailing> m_trailing;
};

class FormComboField : public FormFieldBase
{
    Q_OBJECT
public:
    // Gets the current item's data and text; returns a message when the choice is not valid.
    using Validator = std::function<std::optional<QString>(const QVariant &data, const QString &text)>;

    explicit FormComboField(const QString &label = {}, QWidget *parent = nullptr);

    void addItem(const QString &text, const QVariant &data = {});
    void clearItems();
    int count() const;
    int currentIndex() const;
    void setCurrentIndex(int index);
    QVariant currentData() const;
    QString currentText() const;
    // Selects the first item whose data equals `data`; false when none does.
    bool setCurrentData(const QVariant &data);

    void setValidator(Validator validator) { m_validator = std::move(validator); }
    bool validate() override;
    QVariant value() const override { return currentIndex(); }

    QComboBox *comboBox() const { return m_combo; }

signals:
    void currentIndexChanged(int index);

protected:
    bool hasValue() const override;

private:
    QComboBox *m_combo;
    Validator m_validator;
};

// A day chosen in a calendar: a read-only line with a calendar icon that shows the date as
// dd.MM.yyyy, or `emptyText` when there is none. A click, the icon, Space or Alt+Down opens the
// picker (object name "datePicker", its calendar "datePickerCalendar", buttons "datePickerCancel"
// and "datePickerOk"); choosing a day there sets the date.
class FormDateField : public FormField
{
    Q_OBJECT
public:
    explicit FormDateField(const QString &label = {}, const QString &emptyText = QStringLiteral("Seç"),
                           QWidget *parent = nullptr);

    std::optional<QDate> date() const { return m_date; }
    void setDate(std::optional<QDate> date);
    // The days the picker offers.
    void setRange(const QDate &first, const QDate &last);
    // The day selected in the picker while the field has no date.
    void setPickerStart(const QDate &date) { m_start = date; }
    // The line at the top of the picker.
    void setPickerTitle(const QString &title) { m_pickerTitle = title; }

    // Opens the picker (non-blocking); returns it, or null while the field is disabled.
    QDialog *openPicker();
    QDialog *picker() const;

    // Azerbaijani day and month names, weeks from Monday, no week numbers, and room for two-digit
    // days: how every calendar of the program looks.
    static void setUpCalendar(QCalendarWidget *calendar);
    // The picker of every day the program asks for, not opened yet: the title, a calendar set up
    // by setUpCalendar on `selected` (limited to first..last where they are valid), "Ləğv et" and
    // "Seç". "Seç", a double click or Enter on a day accepts it; the day is the calendar's
    // selectedDate(). Object names as above.
    static QDialog *makePicker(QWidget *parent, const QString &title, const QDate &first, const QDate &last,
                               const QDate &selected);
    static QCalendarWidget *pickerCalendar(QDialog *picker);

signals:
    void dateChanged(std::optional<QDate> date);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString m_emptyText;
    QString m_pickerTitle;
    std::optional<QDate> m_date;
    QDate m_first, m_last, m_start;
    QPointer<QDialog> m_picker;
};

// A text of several lines (a description) with the same label, error and helper lines.
// Tab moves on to the next input instead of typing a tab.
class FormTextArea : public FormFieldBase
{
    Q_OBJECT
public:
    using Validator = std::function<std::optional<QString>(const QString &)>;

    explicit FormTextArea(const QString &label = {}, int lines = 3, QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    void setPlaceholder(const QString &text);

    void setValidator(Validator validator) { m_validator = std::move(validator); }
    bool validate() override;
    QVariant value() const override { return text(); }

    QPlainTextEdit *textEdit() const { return m_edit; }

signals:
    void textChanged(const QString &text);

protected:
    bool hasValue() const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updatePlaceholder();

    QPlainTextEdit *m_edit;
    Validator m_validator;
    QString m_placeholder;
};

} // namespace dersova
