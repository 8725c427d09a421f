/*
 * Builds form inputs on a common base that floats a label over the input and shows an error or
 * helper line below it. Each kind of field creates its input and passes it to attachInput(), which
 * watches the input's events so that the label follows focus and size. validate() runs the
 * optional validator and shows its answer through setError(); in the text and choice fields later
 * input clears the error again. The date field shows its date as read-only text and takes a new
 * one from a calendar dialog.
 */
#include "ui/widgets/form_field.h"

#include "core/format/formatters.h"
#include "ui/icons/icons.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/stylesheet.h"
#include "ui/widgets/wheel_guard.h"

#include <QAction>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QMouseEvent>
#include <QSpinBox>
#include <QTableView>
#include <QTextCharFormat>
#include <QToolButton>
#include <QApplication>
#include <QVBoxLayout>

namespace dersova {

namespace {
constexpr int iconSize = 20;
}

// ---------------------------------------------------------------- FormFieldBase

FormFieldBase::FormFieldBase(const QString &label, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    m_errorLabel = new QLabel(this);
    m_errorLabel->setObjectName(QStringLiteral("formFieldError"));
    m_errorLabel->setWordWrap(true);
    m_errorLabel->setContentsMargins(16, 0, 16, 0);
    setTextStyle(m_errorLabel, TextRole::bodySmall);
    setTextTone(m_errorLabel, TextTone::danger);
    m_errorLabel->hide();

    m_helperLabel = new QLabel(this);
    m_helperLabel->setObjectName(QStringLiteral("formFieldHelper"));
    m_helperLabel->setWordWrap(true);
    m_helperLabel->setContentsMargins(16, 0, 16, 0);
    setTextStyle(m_helperLabel, TextRole::bodySmall);
    m_helperLabel->hide();

    // The label floats over the input, as a sibling drawn above it.
    m_label = new QLabel(label, this);
    m_label->setObjectName(QStringLiteral("formFieldLabel"));
    // Clicks on the label fall through to the input below it.
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Subclass constructors call this after creating their input, because updateLabel() asks the
// virtual hasValue(), which reads that input. The error and helper labels join the layout only
// here, so that they end up below the input.
void FormFieldBase::attachInput(QWidget *input)
{
    m_input = input;
    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    layout->addWidget(input);
    layout->addWidget(m_errorLabel);
    layout->addWidget(m_helperLabel);
    input->installEventFilter(this);
    input->setProperty("floatingLabel", !m_label->text().isEmpty());
    // Focus given to the field as a whole goes to its input.
    setFocusProxy(input);
    updateLabel();
}

QString FormFieldBase::label() const { return m_label->text(); }

void FormFieldBase::setLabel(const QString &label)
{
    m_label->setText(label);
    if (m_input) {
        m_input->setProperty("floatingLabel", !label.isEmpty());
        // A stylesheet does not re-check its property selectors when a property changes, so the
        // input has to be polished again.
        repolish(m_input);
    }
    updateLabel();
}

// nullopt clears the error. An empty message still marks the input as wrong, but shows no line
// under it.
void FormFieldBase::setError(std::optional<QString> message)
{
    m_error = std::move(message);
    if (m_error)
        m_errorLabel->setText(*m_error);
    setErrorState(m_input, m_error.has_value());
    updateLines();
    updateLabel();
}

bool FormFieldBase::showRuleResult(std::optional<QString> message)
{
    // Read before the message is moved away on the next line.
    const bool ok = !message.has_value();
    setError(std::move(message));
    return ok;
}

// The resting label lies where the hint would be written, so the hint waits until focus has
// floated the label away, or shows at once when there is no label.
bool FormFieldBase::hintVisible() const { return label().isEmpty() || (m_input && m_input->hasFocus()); }

void FormFieldBase::setHelperText(const QString &text)
{
    m_helperLabel->setText(text);
    updateLines();
}

void FormFieldBase::updateLines()
{
    m_errorLabel->setVisible(m_error.has_value() && !m_error->isEmpty());
    // Any error hides the helper line, even an empty one that shows no text of its own.
    m_helperLabel->setVisible(!m_error && !m_helperLabel->text().isEmpty());
}

// Styles and places the label for the input's present state. It is called after every change that
// can matter (text, focus, size, error, label) and works everything out anew, so calling it once
// too often does no harm.
void FormFieldBase::updateLabel()
{
    if (!m_input)
        return;
    m_label->setVisible(!m_label->text().isEmpty());
    const bool focused = m_input->hasFocus();
    // With focus or a value the label sits small at the top edge; otherwise it rests in the middle
    // of the input in the larger style.
    const bool floated = focused || hasValue();
    const char *style = floated ? "bodySmall" : "bodyMedium";
    const char *tone = m_error ? "danger" : (floated && focused ? "brand" : "muted");
    // This runs on every resize, move and edit, so the label is polished again only when its style
    // or tone really changes.
    if (m_label->property("textStyle").toString() != QLatin1String(style)
        || m_label->property("tone").toString() != QLatin1String(tone)) {
        m_label->setProperty("textStyle", QLatin1String(style));
        m_label->setProperty("tone", QLatin1String(tone));
        repolish(m_label);
    }
    // Sized after the restyling, since the new style can bring another font.
    m_label->adjustSize();

    // The fixed offset serves the combo box and the text area; a line edit works out its own.
    int x = 17;
    if (auto *edit = qobject_cast<QLineEdit *>(m_input)) {
        // Where the text starts: after the frame, the inner margin and any leading icon.
        x = edit->property("labelX").toInt();
        // The cursor marks the start of the text only while the edit is empty, so the offset is
        // measured then and kept in labelX for when there is text. An unset or zeroed property
        // reads as 0 and forces a measurement; one taken with text present is used but not kept.
        if (x <= 0 || edit->text().isEmpty()) {
            edit->ensurePolished();
            x = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
            if (edit->text().isEmpty())
                edit->setProperty("labelX", x);
        }
    }
    // Leaves 40 pixels free at the right: an input 300 wide with x at 17 gives the label at most
    // 243.
    const int maxW = qMax(0, m_input->width() - x - 40);
    m_label->setMaximumWidth(maxW);
    const int h = m_label->sizeHint().height();
    // A resting label of height 20 in an input of height 56 gets y = 18, the middle; a floated one
    // always gets 7.
    const int y = floated ? 7 : (m_input->height() - h) / 2;
    // The label is a child of the field, not of the input, so the input's own position has to be
    // added.
    m_label->move(m_input->geometry().topLeft() + QPoint(x, y));
    m_label->raise();
}

bool FormFieldBase::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_input) {
        // These events can change the label's place or style. They are only observed here and
        // still reach the input.
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::Resize:
        case QEvent::Move:
        case QEvent::Show:
        case QEvent::Polish:
            updateLabel();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FormFieldBase::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        updateLabel();
}

// ---------------------------------------------------------------- FormField

FormField::FormField(const QString &label, QWidget *parent)
    : FormFieldBase(label, parent)
    , m_edit(new QLineEdit(this))
{
    setObjectName(QStringLiteral("formField"));
    m_edit->setObjectName(QStringLiteral("formFieldEdit"));
    attachInput(m_edit);
    connect(m_edit, &QLineEdit::textChanged, this, [this](const QString &t) {
        updateLabel();
        emit textChanged(t);
    });
    // Typing clears a shown error; the next validate() decides again.
    connect(m_edit, &QLineEdit::textEdited, this, [this] {
        // textEdited comes only from the user's own changes, so a setText() from code leaves a
        // shown error in place.
        if (hasError())
            setError(std::nullopt);
    });
    connect(m_edit, &QLineEdit::returnPressed, this, &FormField::returnPressed);
    connect(m_edit, &QLineEdit::editingFinished, this, &FormField::editingFinished);
    // The icons are drawn in a theme color, so a theme change means making them again.
    connect(AppTheme::notifier(), &ThemeNotifier::changed, this, &FormField::refreshIcons);
}

QString FormField::text() const { return m_edit->text(); }

void FormField::setText(const QString &text)
{
    m_edit->setText(text);
    // QLineEdit leaves the cursor at the end, which would scroll a long text to its tail; this
    // shows its beginning.
    m_edit->setCursorPosition(0);
    updateLabel();
}

void FormField::setPlaceholder(const QString &text)
{
    m_placeholder = text;
    updatePlaceholder();
}

void FormField::updatePlaceholder()
{
    // m_placeholder keeps the wanted hint while the edit's own one is emptied, so it can come back
    // with the next focus.
    m_edit->setPlaceholderText(hintVisible() ? m_placeholder : QString());
}

bool FormField::eventFilter(QObject *watched, QEvent *event)
{
    // hintVisible() depends on the focus, so the hint is decided again whenever the focus comes or
    // goes; the base class then moves the label.
    if (watched == m_edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        updatePlaceholder();
    return FormFieldBase::eventFilter(watched, event);
}

// Without a validator any text passes, and an error shown earlier is cleared.
bool FormField::validate() { return showRuleResult(m_validator ? m_validator(text()) : std::nullopt); }

bool FormField::hasValue() const { return !m_edit->text().isEmpty(); }

// The eye action is made on first use and afterwards only shown or hidden. Switching the mode on
// always starts with the text hidden, even if it was revealed before.
void FormField::setPasswordMode(bool on)
{
    m_password = on;
    if (on && !m_eye) {
        m_eye = m_edit->addAction(QIcon(), QLineEdit::TrailingPosition);
        m_eye->setObjectName(QStringLiteral("formFieldEye"));
        connect(m_eye, &QAction::triggered, this, [this] { setTextVisible(!isTextVisible()); });
    }
    if (m_eye)
        m_eye->setVisible(on);
    m_edit->setEchoMode(on ? QLineEdit::Password : QLineEdit::Normal);
    updateEye();
}

void FormField::setTextVisible(bool visible)
{
    // Outside password mode the text stays readable; without this check a call with false would
    // mask an ordinary field.
    if (!m_password)
        return;
    m_edit->setEchoMode(visible ? QLineEdit::Normal : QLineEdit::Password);
    updateEye();
}

bool FormField::isTextVisible() const { return m_edit->echoMode() == QLineEdit::Normal; }

void FormField::updateEye()
{
    if (!m_eye)
        return;
    const bool visible = isTextVisible();
    // The crossed-out eye while the text is hidden, the open eye while it is shown.
    m_eye->setIcon(Icons::icon(visible ? QStringLiteral("visibility") : QStringLiteral("visibility_off"),
                               AppTheme::current().mutedTextColor, iconSize));
    m_eye->setToolTip(visible ? QStringLiteral("Gizlət") : QStringLiteral("Göstər"));
}

void FormField::setReadOnly(bool readOnly) { m_edit->setReadOnly(readOnly); }
bool FormField::isReadOnly() const { return m_edit->isReadOnly(); }

void FormField::setLeadingIcon(const QString &iconName)
{
    m_leadingIcon = iconName;
    if (iconName.isEmpty()) {
        if (m_leading) {
            // removeAction() only detaches the action, so it must be deleted as well.
            m_edit->removeAction(m_leading);
            m_leading->deleteLater();
            m_leading = nullptr;
        }
    } else {
        if (!m_leading)
            m_leading = m_edit->addAction(QIcon(), QLineEdit::LeadingPosition);
        m_leading->setIcon(Icons::icon(iconName, AppTheme::current().mutedTextColor, iconSize));
    }
    // A leading icon shifts the start of the text, so the kept offset is dropped and updateLabel()
    // measures again.
    m_edit->setProperty("labelX", 0);
    updateLabel();
}

// The line edit owns the returned action. Its icon name is stored with it so that refreshIcons()
// can draw it again in a new theme's color.
QAction *FormField::addTrailingAction(const QString &iconName, const QString &toolTip)
{
    QAction *a = m_edit->addAction(Icons::icon(iconName, AppTheme::current().mutedTextColor, iconSize),
                                   QLineEdit::TrailingPosition);
    a->setToolTip(toolTip);
    m_trailing.append({a, iconName});
    return a;
}

void FormField::refreshIcons()
{
    const QColor c = AppTheme::current().mutedTextColor;
    if (m_leading)
        m_leading->setIcon(Icons::icon(m_leadingIcon, c, iconSize));
    for (const Trailing &t : std::as_const(m_trailing))
        t.action->setIcon(Icons::icon(t.icon, c, iconSize));
    updateEye();
}

// ---------------------------------------------------------------- FormComboField

FormComboField::FormComboField(const QString &label, QWidget *parent)
    : FormFieldBase(label, parent)
    , m_combo(new QComboBox(this))
{
    setObjectName(QStringLiteral("formComboField"));
    m_combo->setObjectName(QStringLiteral("formFieldCombo"));
    guardWheel(m_combo);  // scrolling a form over it must not change the choice
    attachInput(m_combo);
    connect(m_combo, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Index -1 means that the choice went away, for example through clearItems(), and that
        // does not answer an error.
        if (hasError() && index >= 0)
            setError(std::nullopt);
        updateLabel();
        emit currentIndexChanged(index);
    });
}

void FormComboField::addItem(const QString &text, const QVariant &data)
{
    // A combo box selects the first item it receives on its own. The count is therefore read
    // before adding and the selection undone after it; later items leave the current choice alone.
    const bool first = m_combo->count() == 0;
    m_combo->addItem(text, data);
    // Nothing is chosen until the user or the caller picks an item.
    if (first)
        m_combo->setCurrentIndex(-1);
    updateLabel();
}

void FormComboField::clearItems()
{
    m_combo->clear();
    updateLabel();
}

int FormComboField::count() const { return m_combo->count(); }
int FormComboField::currentIndex() const { return m_combo->currentIndex(); }
void FormComboField::setCurrentIndex(int index) { m_combo->setCurrentIndex(index); }
QVariant FormComboField::currentData() const { return m_combo->currentData(); }
QString FormComboField::currentText() const { return m_combo->currentText(); }

bool FormComboField::setCurrentData(const QVariant &data)
{
    // With duplicate data the first match is chosen. Without a match the current choice stays as
    // it was and the caller gets false.
    const int i = m_combo->findData(data);
    if (i < 0)
        return false;
    m_combo->setCurrentIndex(i);
    return true;
}

bool FormComboField::validate()
{
    // With nothing chosen the validator receives an invalid QVariant and an empty text.
    return showRuleResult(m_validator ? m_validator(m_combo->currentData(), m_combo->currentText()) : std::nullopt);
}

bool FormComboField::hasValue() const { return m_combo->currentIndex() >= 0 && !m_combo->currentText().isEmpty(); }

// ---------------------------------------------------------------- FormDateField

namespace {

// The calendar's year field (a spin box shown over the year button) as a user expects it:
// - Enter applies the typed year and leaves the picker open (the spin box passes Enter on, and
//   the dialog around would take it as its default button);
// - a click on a day while a year is typed picks that day of the typed year (the calendar
//   itself spends that click on closing the field and keeps the old date).
// It watches the application only while the field is open: the calendar installs its own
// watcher when the field opens, and this one, installed after it, sees a click first.
class CalendarYearField : public QObject {
public:
    explicit CalendarYearField(QCalendarWidget *calendar)
        : QObject(calendar), m_calendar(calendar),
          m_spin(calendar->findChild<QSpinBox *>(QStringLiteral("qt_calendar_yearedit"))),
          m_view(calendar->findChild<QTableView *>(QStringLiteral("qt_calendar_calendarview")))
    {
        auto *button = calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_yearbutton"));
        QWidget *bar = calendar->findChild<QWidget *>(QStringLiteral("qt_calendar_navigationbar"));
        // The parts are looked up by Qt's internal object names. If one is not found, no filter is
        // installed and the calendar keeps its usual behavior.
        if (!m_spin || !m_view || !button || !bar)
            return;
        // The bar is watched for the Enter that the spin box passes on, the spin box for its own
        // hiding.
        bar->installEventFilter(this);
        m_spin->installEventFilter(this);
        // Connected after the calendar's own handler: the field is open when this runs.
        connect(button, &QToolButton::clicked, this, [this] {
            if (m_spin->isVisible())
                qApp->installEventFilter(this);
        });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // However the field gets closed, its hide event ends the watch over the whole application.
        if (watched == m_spin && event->type() == QEvent::Hide) {
            qApp->removeEventFilter(this);
            return false;
        }
        if (event->type() == QEvent::KeyPress && watched == m_spin->parent()) {
            // Enter reached the navigation bar: the spin box has applied the year already.
            const int key = static_cast<QKeyEvent *>(event)->key();
            return key == Qt::Key_Return || key == Qt::Key_Enter;
        }
        if (event->type() == QEvent::MouseButtonPress && watched == m_view->viewport() && m_spin->isVisible())
            return pickDayOfTypedYear(static_cast<QMouseEvent *>(event)->position().toPoint());
        return false;
    }

private:
    // Answers true when the click has been used up, which keeps it from the calendar. The day and
    // month are read from the old page first, because closing the field changes the page.
    bool pickDayOfTypedYear(const QPoint &pos)
    {
        const QModelIndex cell = m_view->indexAt(pos);
        // Text that is not a number, or a point outside the cells, gives 0.
        const int day = cell.data(Qt::DisplayRole).toInt();
        if (day <= 0)
            return false;  // the weekday header: the calendar closes the field as usual
        // The page on screen is still the old year's; the greyed days of its first and last rows
        // belong to the months around it.
        QDate month(m_calendar->yearShown(), m_calendar->monthShown(), 1);
        // A shown weekday header takes row 0 of the view, so the weeks start at row 1.
        const int firstRow = m_calendar->horizontalHeaderFormat() == QCalendarWidget::NoHorizontalHeader ? 0 : 1;
        // With the header shown, a 30 in row 1 belongs to the previous month and a 3 in row 6 to
        // the next, while a 30 in row 5 is the shown month's own.
        if (cell.row() <= firstRow + 1 && day > 14)
            month = month.addMonths(-1);
        else if (cell.row() >= firstRow + 4 && day < 15)
            month = month.addMonths(1);
        // Turns the typed digits into the spin box's value; without it value() could still give
        // the old year.
        m_spin->interpretText();
        const int year = m_spin->value();
        emit m_spin->editingFinished();  // the calendar closes the field and shows the typed year
        const QDate first(year, month.month(), 1);
        // Counting from the 1st lets a day that the typed year lacks run over into the next month,
        // where the check below drops it: 29 February with 2023 typed becomes 1 March, and nothing
        // is selected.
        const QDate picked = first.addDays(day - 1);
        if (picked.month() == first.month() && picked >= m_calendar->minimumDate() && picked <= m_calendar->maximumDate())
            m_calendar->setSelectedDate(picked);
        return true;
    }

    QCalendarWidget *m_calendar;
    QSpinBox *m_spin;
    QTableView *m_view;
};

// Days outside the calendar's range are drawn like the disabled days they are (the calendar
// itself only changes their background). Only the days of the page on screen are marked.
void markDaysOutOfRange(QCalendarWidget *calendar)
{
    // A null date clears the formats of all days, so marks from an earlier page or theme do not
    // remain.
    calendar->setDateTextFormat(QDate(), QTextCharFormat());
    QTextCharFormat off;
    off.setForeground(AppTheme::current().tertiaryTextColor);
    const QDate first(calendar->yearShown(), calendar->monthShown(), 1);
    // The page shows six weeks, beginning at most a week before the 1st, so 14 days back and 45
    // ahead cover all of it.
    for (QDate d = first.addDays(-14); d <= first.addDays(45); d = d.addDays(1)) {
        if (d < calendar->minimumDate() || d > calendar->maximumDate())
            calendar->setDateTextFormat(d, off);
    }
}

} // namespace

FormDateField::FormDateField(const QString &label, const QString &emptyText, QWidget *parent)
    : FormField(label, parent), m_emptyText(emptyText), m_pickerTitle(label)
{
    setObjectName(QStringLiteral("formDateField"));
    // The text is only a picture of m_date, so it must not be typed into; setDate() writes it.
    setReadOnly(true);
    lineEdit()->setCursor(Qt::PointingHandCursor);
    QAction *calendar = addTrailingAction(QStringLiteral("calendar_today"), label);
    connect(calendar, &QAction::triggered, this, [this] { openPicker(); });
    lineEdit()->installEventFilter(this);
    setDate(std::nullopt);
}

void FormDateField::setDate(std::optional<QDate> date)
{
    // An invalid date counts as no date, so m_date is either empty or valid.
    m_date = date && date->isValid() ? date : std::nullopt;
    setText(m_date ? azDate(*m_date) : m_emptyText);
    // Emitted on every call, even when the date stays the same; a handler that always calls
    // setDate() again would never end.
    emit dateChanged(m_date);
}

QDialog *FormDateField::picker() const { return m_picker.data(); }

// Used when the next picker is made. A picker that is already open keeps its limits, and the
// present date is not checked against the new ones.
void FormDateField::setRange(const QDate &first, const QDate &last)
{
    m_first = first;
    m_last = last;
}

bool FormDateField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lineEdit()) {
        if (event->type() == QEvent::MouseButtonRelease) {
            openPicker();
        } else if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            // Space and Alt+Down open the picker from the keyboard and are used up here; a plain
            // Down goes on to the edit.
            if (key->key() == Qt::Key_Space || (key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier))) {
                openPicker();
                return true;
            }
        }
    }
    return FormField::eventFilter(watched, event);
}

void FormDateField::setUpCalendar(QCalendarWidget *calendar)
{
    calendar->setLocale(QLocale(QLocale::Azerbaijani, QLocale::Azerbaijan));
    calendar->setFirstDayOfWeek(Qt::Monday);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    // The locale's month names are lower case ("iyun"); the program writes them as azMonthName
    // does. The navigation bar sets its own text on every page change, so ours follows it.
    auto nameMonths = [calendar] {
        auto *button = calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_monthbutton"));
        if (!button)
            return;
        button->setText(azMonthName(calendar->monthShown()));
        if (QMenu *menu = button->menu()) {
            const auto actions = menu->actions();
            for (QAction *a : actions) {
                // Menu entries carry their month number as data; an entry without one reads as 0
                // and keeps its text.
                const int month = a->data().toInt();
                if (month >= 1 && month <= 12)
                    a->setText(azMonthName(month));
            }
        }
    };
    // The signal comes only with later page changes, so the page already showing is named here,
    // after setLocale() has had its effect on the texts.
    nameMonths();
    QObject::connect(calendar, &QCalendarWidget::currentPageChanged, calendar, nameMonths);
    // The program's table rule pads every item by 12 px a side, which leaves a day cell room for
    // one digit: the calendar's cells take no padding. Seven columns wide enough for "Ç.a." and
    // "28", rows tall enough for the text.
    // The year field opens over the year button at the navigation bar's height: without the
    // inputs' large padding its digits fit there.
    calendar->setStyleSheet(QStringLiteral("QTableView::item { padding: 0px; border: none; }"
                                           " QSpinBox#qt_calendar_yearedit { padding: 0px 2px; margin: 0px; min-height: 0px;"
                                           " border-width: 1px; border-radius: 6px; }"
                                           " QSpinBox#qt_calendar_yearedit::up-button, QSpinBox#qt_calendar_yearedit::down-button"
                                           " { width: 16px; margin: 0px; }"));
    // The calendar is its parent and deletes it, so no pointer is kept.
    new CalendarYearField(calendar);
    markDaysOutOfRange(calendar);
    QObject::connect(calendar, &QCalendarWidget::currentPageChanged, calendar, [calendar] { markDaysOutOfRange(calendar); });
    // The text format holds a fixed color, so the days are marked again when the theme changes.
    QObject::connect(AppTheme::notifier(), &ThemeNotifier::changed, calendar, [calendar] { markDaysOutOfRange(calendar); });
    const QFontMetrics fm(calendar->font());
    const int cell = qMax(44, fm.horizontalAdvance(QStringLiteral("Ç.a.")) + 20);
    // Seven columns, and seven rows for the weekday header and six weeks. With the smallest cells,
    // 44 by 34, this comes to 316 by 282.
    calendar->setMinimumSize(7 * cell + 8, 7 * qMax(34, fm.height() + 16) + 44);
    guardWheelInChildren(calendar);
}

// Only builds the dialog. The caller opens it and, once it is accepted, reads the date from the
// calendar that pickerCalendar() finds.
QDialog *FormDateField::makePicker(QWidget *parent, const QString &title, const QDate &first, const QDate &last,
                                   const QDate &selected)
{
    auto *picker = new QDialog(parent);
    picker->setObjectName(QStringLiteral("datePicker"));
    picker->setWindowTitle(title);
    auto *layout = new QVBoxLayout(picker);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(12);
    // Widgets made without a parent get the dialog as their parent when the layout takes them in.
    auto *heading = new QLabel(title);
    setTextStyle(heading, TextRole::titleSmall);
    auto *calendar = new QCalendarWidget;
    calendar->setObjectName(QStringLiteral("datePickerCalendar"));
    // The limits are set before setUpCalendar(), which marks the days outside them. An invalid
    // date leaves that side at the calendar's own limit.
    if (first.isValid())
        calendar->setMinimumDate(first);
    if (last.isValid())
        calendar->setMaximumDate(last);
    calendar->setSelectedDate(selected);
    setUpCalendar(calendar);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new QPushButton(QStringLiteral("Ləğv et"));
    cancel->setObjectName(QStringLiteral("datePickerCancel"));
    setButtonVariant(cancel, ButtonVariant::text);
    auto *ok = new QPushButton(QStringLiteral("Seç"));
    ok->setObjectName(QStringLiteral("datePickerOk"));
    setButtonVariant(ok, ButtonVariant::filled);
    ok->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    layout->addWidget(heading);
    layout->addWidget(calendar);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, picker, &QDialog::reject);
    connect(ok, &QPushButton::clicked, picker, &QDialog::accept);
    // A double click on a day, or Enter on it, accepts the dialog without the button.
    connect(calendar, &QCalendarWidget::activated, picker, &QDialog::accept);
    return picker;
}

// Relies on the object name given in makePicker(); the two must stay the same.
QCalendarWidget *FormDateField::pickerCalendar(QDialog *picker)
{
    return picker ? picker->findChild<QCalendarWidget *>(QStringLiteral("datePickerCalendar")) : nullptr;
}

// Does not wait for the user: the dialog is returned while open, and the date arrives later
// through accepted. A disabled field gives null.
QDialog *FormDateField::openPicker()
{
    if (!isEnabled())
        return nullptr;
    // While a picker is open, a further click gets the same one instead of a second dialog.
    if (m_picker)
        return m_picker;
    // The calendar starts at the present date, else at m_start if that is valid, else at today.
    QDialog *picker = makePicker(this, m_pickerTitle, m_first, m_last,
                                 m_date.value_or(m_start.isValid() ? m_start : QDate::currentDate()));
    m_picker = picker;
    // The dialog is deleted later from the event loop, so the calendar still exists when the
    // accepted handler reads it.
    picker->setAttribute(Qt::WA_DeleteOnClose);
    QCalendarWidget *calendar = pickerCalendar(picker);
    connect(picker, &QDialog::accepted, this, [this, calendar] { setDate(calendar->selectedDate()); });
    picker->open();
    return picker;
}

// ---------------------------------------------------------------- FormTextArea

FormTextArea::FormTextArea(const QString &label, int lines, QWidget *parent)
    : FormFieldBase(label, parent)
    , m_edit(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("formTextArea"));
    m_edit->setObjectName(QStringLiteral("formFieldText"));
    // Tab moves on to the next field instead of being typed into the text.
    m_edit->setTabChangesFocus(true);
    // Room at the top for the floating label (a widget rule wins over the program's stylesheet).
    if (!label.isEmpty())
        m_edit->setStyleSheet(QStringLiteral("QPlainTextEdit { padding-top: 22px; }"));
    const QFontMetrics fm(m_edit->font());
    // At least one line high: 3 lines of 18 pixels with a label give 54 + 40 = 94. Padding and
    // height follow the label given here; a later setLabel() does not change them.
    m_edit->setFixedHeight(fm.lineSpacing() * qMax(1, lines) + (label.isEmpty() ? 24 : 40));
    attachInput(m_edit);
    // Unlike textEdited in FormField, this signal also follows setText(), so a text set by code
    // clears the error too.
    connect(m_edit, &QPlainTextEdit::textChanged, this, [this] {
        if (hasError())
            setError(std::nullopt);
        updateLabel();
        emit textChanged(text());
    });
}

QString FormTextArea::text() const { return m_edit->toPlainText(); }

void FormTextArea::setText(const QString &text)
{
    m_edit->setPlainText(text);
    updateLabel();
}

void FormTextArea::setPlaceholder(const QString &text)
{
    m_placeholder = text;
    updatePlaceholder();
}

void FormTextArea::updatePlaceholder()
{
    m_edit->setPlaceholderText(hintVisible() ? m_placeholder : QString());
}

bool FormTextArea::eventFilter(QObject *watched, QEvent *event)
{
    // As in FormField, the hint follows the focus before the base class places the label.
    if (watched == m_edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        updatePlaceholder();
    return FormFieldBase::eventFilter(watched, event);
}

// A missing validator accepts any text and clears an earlier error.
bool FormTextArea::validate() { return showRuleResult(m_validator ? m_validator(text()) : std::nullopt); }

bool FormTextArea::hasValue() const { return !m_edit->toPlainText().isEmpty(); }

} // namespace dersova
