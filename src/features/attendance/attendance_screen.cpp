/*
 * Draws the attendance page: a toolbar with group and day, and below it a sheet with four status
 * buttons for each student. The marks are not kept here. A tap goes to the controller, its
 * stateChanged comes back to showState(), and that sets the toolbar, the page and the buttons from
 * the controller's state. Rows are built again only when the sheet differs from the one on show; a
 * change of marks just updates them. A new group, a new day and a retry first pass mayDiscard(),
 * which asks before unsaved marks are lost.
 */
#include "features/attendance/attendance_screen.h"

#include "core/format/formatters.h"
#include "features/attendance/attendance_controller.h"
#include "features/attendance/attendance_providers.h"
#include "features/attendance/group_picker.h"
#include "ui/forms/confirm_dialog.h"
#include "ui/forms/picker_field.h"
#include "ui/icons/icons.h"
#include "ui/lists/async_state_view.h"
#include "ui/lists/card_parts.h"
#include "ui/theme/stylesheet.h"
#include "ui/widgets/avatar_with_fallback.h"
#include "ui/widgets/busy_button.h"
#include "ui/widgets/form_field.h"
#include "ui/widgets/snack_bar.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

namespace dersova {

namespace {

constexpr QRgb kNearBlack = FixedColors::onAccent;

// How one status is drawn and named: the button's colour, its letter, and the word used as tooltip
// and accessible name.
struct StatusLook {
    AttendanceStatus status;
    QRgb color;
    QString letter;
    QString tip;
};

// The order here is the order of the buttons in each row. A status left out would get no button,
// and attendanceStatusColor() would give it the danger colour. The list is built on first use.
const QList<StatusLook> &statusLooks()
{
    static const QList<StatusLook> looks{
        {AttendanceStatus::present, FixedColors::success, QStringLiteral("V"), QStringLiteral("Var")},
        {AttendanceStatus::absent, FixedColors::danger, QStringLiteral("Y"), QStringLiteral("Yox")},
        {AttendanceStatus::late, FixedColors::warning, QStringLiteral("G"), QStringLiteral("Geç")},
        {AttendanceStatus::excused, FixedColors::indigo, QStringLiteral("Ü"), QStringLiteral("Üzrlü")},
    };
    return looks;
}

// A ready answer in the form of a task, so that mayDiscard() can return the same type whether or
// not it asks.
QCoro::Task<bool> yes()
{
    co_return true;
}

// Turns an sRGB channel in 0..1 into linear light, which the luminance weights need. 1 stays 1,
// and 0.5 becomes about 0.21.
double channel(double c)
{
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// A small round tag: a coloured dot and a short word ("Var", "Yox" ...).
QLabel *legendChip(const QString &text, QRgb color)
{
    auto *chip = new QLabel(QStringLiteral("● ") + text);
    chip->setObjectName(QStringLiteral("legendChip"));
    chip->setStyleSheet(QStringLiteral("color: %1; font-weight: 600; padding: 2px 8px;").arg(fixedColor(color).name()));
    return chip;
}

} // namespace

// Picks a letter colour that stands out on the background. White has L = 1, and 1.05 squared is
// 1.1025, so the letter is near-black; mid grey has L of about 0.22, which gives about 0.07, so it
// is white. The switch lies near L = 0.337.
QColor statusLetterColor(const QColor &background)
{
    const double luminance = 0.2126 * channel(background.redF()) + 0.7152 * channel(background.greenF())
                             + 0.0722 * channel(background.blueF());
    // The usual estimate of a colour's brightness: light when (L + 0.05)^2 is above 0.15.
    const bool light = (luminance + 0.05) * (luminance + 0.05) > 0.15;
    return light ? fixedColor(kNearBlack) : fixedColor(FixedColors::white);
}

// Reads the same table as the buttons, so a colour taken from here matches them.
QColor attendanceStatusColor(AttendanceStatus status)
{
    for (const StatusLook &look : statusLooks()) {
        if (look.status == status)
            return fixedColor(look.color);
    }
    return fixedColor(FixedColors::danger);
}

// A round button with a letter: filled with the status colour when selected, pale otherwise.
class StatusButton : public QAbstractButton {
public:
    StatusButton(const StatusLook &look, QWidget *parent = nullptr) : QAbstractButton(parent), m_look(look)
    {
        setObjectName(QStringLiteral("statusButton_") + attendanceStatusValue(look.status));
        setToolTip(look.tip);
        setText(look.letter);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        // paintEvent() draws a 32 px circle inside this square; the 2 px left on each side make
        // room for the focus ring.
        setFixedSize(36, 36);
        setAccessibleName(look.tip);
    }
    // Selection follows the controller's state, not the click, so a click alone changes nothing
    // here. The early return saves repaints, since a change of marks passes over the buttons of
    // all rows.
    void setSelected(bool selected)
    {
        if (selected == m_selected)
            return;
        m_selected = selected;
        setProperty("selected", selected);
        setAccessibleDescription(selected ? QStringLiteral("seçilib") : QString());
        update();
    }
    bool isSelected() const { return m_selected; }
    AttendanceStatus status() const { return m_look.status; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor color = fixedColor(m_look.color);
        const QRectF circle = QRectF(rect()).adjusted(2, 2, -2, -2);
        QColor fill = color;
        QColor letter = statusLetterColor(color);
        // A selected button is opaque and another has alpha 0.22 or 0.12 by theme. Disabling
        // halves either value, so 0.12 becomes 0.06. The theme is read at each paint and needs no
        // copy here.
        if (!m_selected) {
            fill.setAlphaF(AppTheme::current().isDarkMode ? 0.22 : 0.12);
            letter = color;
        }
        if (!isEnabled())
            fill.setAlphaF(fill.alphaF() * 0.5);
        p.setPen(hasFocus() ? QPen(AppTheme::current().textColor, 1.5) : Qt::NoPen);
        p.setBrush(fill);
        p.drawEllipse(circle);
        QFont f = font();
        f.setPixelSize(14);
        f.setWeight(QFont::Bold);
        p.setFont(f);
        p.setPen(letter);
        p.drawText(rect(), Qt::AlignCenter, m_look.letter);
    }

private:
    StatusLook m_look;
    bool m_selected = false;
};

// One student of the sheet: number, initial, name and phone, a dot while a mark is unsaved, and
// the four status buttons.
class AttendanceRowWidget : public QWidget {
public:
    // Builds the row without a mark: row.status is not read here, so show() has to follow. A
    // student without an id is held as 0.
    AttendanceRowWidget(int number, const AttendanceRow &row, std::function<void(AttendanceStatus)> tapped)
        : m_studentId(row.student.id.value_or(0))
    {
        setObjectName(QStringLiteral("attendanceRow"));
        auto *line = new QHBoxLayout(this);
        line->setContentsMargins(16, 8, 16, 8);
        line->setSpacing(12);
        auto *index = new QLabel(QString::number(number));
        index->setObjectName(QStringLiteral("rowNumber"));
        index->setFixedWidth(28);
        setTextTone(index, TextTone::muted);
        line->addWidget(index);
        // The initial of the first name ("?" without one).
        auto *avatar = new AvatarWithFallback(row.student.firstName, std::nullopt, QUrl(), 18, fixedColor(FixedColors::indigo));
        line->addWidget(avatar);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto *name = new ElidedLabel(row.student.fullName());
        name->setObjectName(QStringLiteral("studentName"));
        setTextStyle(name, TextRole::titleSmall);
        texts->addWidget(name);
        if (row.student.phone && !row.student.phone->isEmpty()) {
            auto *phone = new ElidedLabel(*row.student.phone);
            setTextStyle(phone, TextRole::bodySmall);
            setTextTone(phone, TextTone::muted);
            texts->addWidget(phone);
        }
        line->addLayout(texts, 1);
        m_dot = new QLabel(QStringLiteral("●"));
        m_dot->setObjectName(QStringLiteral("pendingDot"));
        m_dot->setToolTip(QStringLiteral("Yadda saxlanmayıb"));
        m_dot->setStyleSheet(QStringLiteral("color: %1;").arg(fixedColor(FixedColors::warning).name()));
        m_dot->setVisible(false);
        line->addWidget(m_dot);
        for (const StatusLook &look : statusLooks()) {
            auto *button = new StatusButton(look);
            // Each handler keeps its own copy of the callback and the status, so it does not
            // depend on the constructor's arguments.
            connect(button, &QAbstractButton::clicked, this, [tapped, status = look.status] { tapped(status); });
            m_buttons.append(button);
            line->addWidget(button);
        }
    }
    qint64 studentId() const { return m_studentId; }
    // Hides QWidget::show(), so a call without arguments does not compile on this type. With no
    // current status the comparison matches no button and all four stay pale.
    void show(std::optional<AttendanceStatus> current, bool pending, bool enabled)
    {
        for (StatusButton *b : std::as_const(m_buttons)) {
            b->setSelected(current == b->status());
            b->setEnabled(enabled);
        }
        m_dot->setVisible(pending);
    }
    QList<StatusButton *> buttons() const { return m_buttons; }

private:
    qint64 m_studentId;
    QLabel *m_dot;
    QList<StatusButton *> m_buttons;
};

// The day gets its first value before its signal is connected, so filling it in starts no load.
// The closing showState() needs the widgets made above it.
AttendanceScreen::AttendanceScreen(AppContainer &container, QWidget *parent)
    : QWidget(parent), m_container(container), m_controller(attendanceController(container)),
      m_chosenDate(QDate::currentDate())
{
    setObjectName(QStringLiteral("attendanceScreen"));
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);  // the shell gives the section its margin
    page->setSpacing(16);

    // Toolbar: the group and the day.
    auto *toolbar = new QFrame;
    toolbar->setObjectName(QStringLiteral("attendanceToolbar"));
    makeCard(toolbar);
    auto *bar = new QHBoxLayout(toolbar);
    bar->setContentsMargins(16, 12, 16, 12);
    bar->setSpacing(16);
    m_groups = new PickerField(QStringLiteral("Qrup *"), QStringLiteral("— Qrup seçin —"));
    m_groups->setObjectName(QStringLiteral("groupPicker"));
    m_groups->setMaximumWidth(320);
    bindGroupPicker(m_groups, container, GroupLabel::withSubject, [](const QString &e) { return QStringLiteral("Xəta: ") + e; });
    bar->addWidget(m_groups, 1);
    m_date = new FormDateField(QStringLiteral("Tarix"));
    m_date->setObjectName(QStringLiteral("dateField"));
    m_date->setPickerTitle(QStringLiteral("Davamiyyət tarixi"));
    m_date->setRange(QDate(2024, 1, 1), QDate::currentDate().addDays(1));
    m_date->setDate(m_chosenDate);
    m_date->setHelperText(azWeekday(m_chosenDate));
    m_date->setMaximumWidth(220);
    bar->addWidget(m_date);
    bar->addStretch();
    page->addWidget(toolbar);

    connect(m_groups, &PickerField::selectionChanged, this, [this](std::optional<qint64> id) { chooseGroup(id); });
    connect(m_date, &FormDateField::dateChanged, this, [this](std::optional<QDate> d) {
        // An emptied field and a repeat of the current day are ignored, so neither leads to a
        // question about unsaved marks.
        if (d && *d != m_chosenDate)
            chooseDate(*d);
    });

    // The sheet.
    m_sheet = new QWidget;
    auto *sheet = new QVBoxLayout(m_sheet);
    sheet->setContentsMargins(0, 0, 0, 0);
    sheet->setSpacing(12);
    auto *header = new QFrame;
    header->setObjectName(QStringLiteral("sheetHeader"));
    makeCard(header);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 12, 16, 12);
    headerRow->addWidget(new CardIcon(QStringLiteral("check_circle"), [] { return fixedColor(FixedColors::success); }));
    auto *headerTexts = new QVBoxLayout;
    headerTexts->setSpacing(2);
    m_title = new QLabel;
    m_title->setObjectName(QStringLiteral("sheetTitle"));
    setTextStyle(m_title, TextRole::titleMedium);
    m_subtitle = new QLabel;
    m_subtitle->setObjectName(QStringLiteral("sheetSubtitle"));
    setTextStyle(m_subtitle, TextRole::bodySmall);
    setTextTone(m_subtitle, TextTone::muted);
    m_sheetDate = new QLabel;
    m_sheetDate->setObjectName(QStringLiteral("sheetDate"));
    setTextStyle(m_sheetDate, TextRole::bodySmall);
    headerTexts->addWidget(m_title);
    headerTexts->addWidget(m_subtitle);
    headerTexts->addWidget(m_sheetDate);
    headerRow->addLayout(headerTexts, 1);
    m_count = new QLabel;
    m_count->setObjectName(QStringLiteral("studentCount"));
    setTextTone(m_count, TextTone::muted);
    headerRow->addWidget(m_count);
    headerRow->addWidget(legendChip(QStringLiteral("Var"), FixedColors::success));
    headerRow->addWidget(legendChip(QStringLiteral("Yox"), FixedColors::danger));
    headerRow->addWidget(legendChip(QStringLiteral("Geç"), FixedColors::warning));
    headerRow->addWidget(legendChip(QStringLiteral("Üzr"), FixedColors::indigo));
    sheet->addWidget(header);

    auto *actions = new QHBoxLayout;
    m_allPresent = new QPushButton(Icons::icon(QStringLiteral("done_all"), fixedColor(FixedColors::success), 18),
                                   QStringLiteral("Hamısı Var"));
    m_allPresent->setObjectName(QStringLiteral("allPresentButton"));
    setButtonVariant(m_allPresent, ButtonVariant::outlined);
    m_reset = new QPushButton(QStringLiteral("Sıfırla"));
    m_reset->setObjectName(QStringLiteral("resetButton"));
    setButtonVariant(m_reset, ButtonVariant::text);
    m_badge = new QLabel;
    m_badge->setObjectName(QStringLiteral("pendingBadge"));
    m_badge->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(fixedColor(FixedColors::amberBar).name()));
    m_save = new BusyButton(QStringLiteral("Yadda saxla"));
    m_save->setObjectName(QStringLiteral("saveButton"));
    setButtonVariant(m_save, ButtonVariant::filled);
    actions->addWidget(m_allPresent);
    actions->addWidget(m_reset);
    actions->addStretch();
    actions->addWidget(m_badge);
    actions->addWidget(m_save);
    sheet->addLayout(actions);

    auto *listCard = new QFrame;
    makeCard(listCard);
    auto *listLayout = new QVBoxLayout(listCard);
    listLayout->setContentsMargins(0, 4, 0, 4);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("attendanceList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *host = new QWidget;
    m_rows = new QVBoxLayout(host);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    // Keeps a short list at the top. buildSheet() removes this stretch and adds a new one after
    // the last row.
    m_rows->addStretch();
    scroll->setWidget(host);
    // The card's surface shows through in either theme (setWidget() turned the host's own fill
    // on, and the viewport fills with the style's window colour).
    host->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    listLayout->addWidget(scroll);
    sheet->addWidget(listCard, 1);

    connect(m_allPresent, &QPushButton::clicked, m_controller, &AttendanceController::markAllPresent);
    connect(m_reset, &QPushButton::clicked, m_controller, &AttendanceController::resetPending);
    // The task's result is not needed, since a saved or refused save comes back as a message in
    // the controller's state.
    connect(m_save, &QPushButton::clicked, this, [this] { m_controller->save(); });

    m_state = new AsyncStateView;
    m_state->setObjectName(QStringLiteral("attendanceState"));
    m_state->setContent(m_sheet);
    page->addWidget(m_state, 1);
    connect(m_state, &AsyncStateView::retryRequested, this, [this] { retry(); });
    // Messages are announced only for changes that happen while the screen is open. The first
    // drawing passes false, so one still held from an earlier visit is not shown again.
    connect(m_controller, &AttendanceController::stateChanged, this, [this] { showState(true); });
    showState(false);
}

// Matches the toolbar first, so group and day are right whichever branch returns below. Only a
// loaded sheet with students reaches the rows; the other states show a page of the state view.
void AttendanceScreen::showState(bool announce)
{
    const AttendanceState &state = m_controller->state();
    followController(announce);
    // Group and day are locked during a save, so the user cannot move to another sheet while the
    // marks are being sent.
    const bool saving = m_controller->loaded() && m_controller->loaded()->isSaving;
    m_groups->setEnabled(!saving);
    m_date->setEnabled(!saving);
    if (std::holds_alternative<AttendanceInitial>(state)) {
        m_state->setEmptyIcon(QStringLiteral("check_circle"));
        m_state->setEmptyTitle(QStringLiteral("Davamiyyəti qeyd etmək üçün"));
        m_state->setEmptyText(QStringLiteral("yuxarıdan qrup və tarix seçin"));
        m_state->showEmpty();
        return;
    }
    if (std::holds_alternative<AttendanceLoading>(state)) {
        m_state->showLoading();
        return;
    }
    if (const auto *error = std::get_if<AttendanceError>(&state)) {
        const QString text = error->failure ? error->failure->message() : QString();
        m_state->showError(text);
        if (announce)
            SnackBar::error(this, text);
        // Forgets the sheet on show, so the next one is built anew even if it is equal.
        m_shownSheet.reset();
        return;
    }
    const AttendanceLoaded &loaded = *m_controller->loaded();
    if (loaded.sheet.students.isEmpty()) {
        m_state->setEmptyIcon(QStringLiteral("groups"));
        m_state->setEmptyTitle(QStringLiteral("Bu qrupda hələ tələbə yoxdur"));
        m_state->setEmptyText(QStringLiteral("Əvvəlcə Qruplar → Üzvlər ilə tələbə əlavə et"));
        m_state->showEmpty();
        m_shownSheet.reset();
    } else {
        // Only the sheet is compared, so a tap on a mark keeps the rows. The tap relies on this:
        // building here would delete the button whose click is still being handled.
        if (!m_shownSheet || !(*m_shownSheet == loaded.sheet))
            buildSheet(loaded.sheet);
        updateMarks();
        m_state->showContent();
    }
    // Comes after the page is up to date. The next mark, save or load sets a state without these
    // messages.
    if (announce && loaded.successMessage)
        SnackBar::success(this, *loaded.successMessage, 2000);
    if (announce && loaded.errorMessage)
        SnackBar::error(this, *loaded.errorMessage);
}

// Replaces the header texts and all rows. The new rows carry no marks yet, so updateMarks() has to
// follow, as it does in showState().
void AttendanceScreen::buildSheet(const AttendanceSheet &sheet)
{
    m_shownSheet = sheet;
    // Deleting a widget also takes its item out of the layout, so the loop below finds only
    // dividers and the stretch. The stretch has no widget, and deleting null does nothing.
    qDeleteAll(m_rowWidgets);
    m_rowWidgets.clear();
    while (m_rows->count() > 0) {
        QLayoutItem *item = m_rows->takeAt(0);
        delete item->widget();
        delete item;
    }
    m_title->setText(sheet.groupName);
    // Empty parts are left out, so a sheet with a teacher but no subject shows the name without a
    // bullet.
    QStringList subtitle;
    if (!sheet.subjectName.isEmpty())
        subtitle << sheet.subjectName;
    if (!sheet.teacherName.isEmpty())
        subtitle << sheet.teacherName;
    m_subtitle->setText(subtitle.join(QStringLiteral(" • ")));
    m_sheetDate->setText(azDate(sheet.date) + QStringLiteral(", ") + azWeekday(sheet.date));
    m_count->setText(QStringLiteral("%1 tələbə").arg(sheet.students.size()));
    int number = 0;
    for (const AttendanceRow &row : sheet.students) {
        // Dividers stand only between rows: three students get two.
        if (number > 0)
            m_rows->addWidget(makeDivider(Qt::Horizontal));
        ++number;
        const qint64 id = row.student.id.value_or(0);
        auto *widget = new AttendanceRowWidget(number, row, [this, id](AttendanceStatus tapped) {
            // Read at the time of the tap, since the marks may have changed after the row was
            // built.
            const AttendanceLoaded *loaded = m_controller->loaded();
            if (!loaded)
                return;
            // Tapping the current status again clears the mark here.
            const std::optional<AttendanceStatus> current = loaded->statusFor(id);
            // With a saved V, the first tap on V stores an empty mark. statusFor() then gives
            // none, so a second tap stores V as a pending mark, and the row still counts as
            // unsaved.
            m_controller->setStatus(id, current == tapped ? std::nullopt : std::optional<AttendanceStatus>(tapped));
        });
        m_rowWidgets.append(widget);
        m_rows->addWidget(widget);
    }
    m_rows->addStretch();
}

// Works on the rows that exist, so buildSheet() must have run for this sheet before.
void AttendanceScreen::updateMarks()
{
    const AttendanceLoaded *loaded = m_controller->loaded();
    if (!loaded)
        return;
    const bool saving = loaded->isSaving;
    for (AttendanceRowWidget *row : std::as_const(m_rowWidgets))
        row->show(loaded->statusFor(row->studentId()), loaded->pendingStatuses.contains(row->studentId()), !saving);
    // Cleared marks count too, since they are entries of the map without a status.
    const int pending = int(loaded->pendingStatuses.size());
    m_allPresent->setEnabled(!saving);
    m_reset->setVisible(loaded->hasPending());
    m_reset->setEnabled(!saving);
    m_badge->setVisible(pending > 0);
    m_badge->setText(QStringLiteral("%1 dəyişiklik gözləyir").arg(pending));
    m_save->setBusy(saving);
    m_save->setEnabled(loaded->hasPending() && !saving);
}

// The toolbar names the group and day of what the controller holds: a screen opened again over a
// kept sheet shows that sheet's group and date, so a save never goes to a day the screen does not
// show. A controller emptied at sign-out brings the toolbar back to no group and today.
void AttendanceScreen::followController(bool announce)
{
    std::optional<qint64> group = m_controller->groupId();
    QDate date = m_controller->date();
    // If the toolbar names group 7 and a reset empties the controller, the group is none and the
    // state initial, so the toolbar goes to no group and today. On the first drawing announce is
    // false and the screen's choice stands.
    if (!group) {
        // Nothing loaded: the screen's own choice stands, unless it named a group the controller
        // has since forgotten.
        if (!announce || !m_groupId || !std::holds_alternative<AttendanceInitial>(m_controller->state()))
            return;
        date = QDate::currentDate();
    }
    // changeTo() sets both members before it calls the controller, so the changes it starts end
    // here and the pickers are not touched.
    if (group == m_groupId && date == m_chosenDate)
        return;
    m_groupId = group;
    m_chosenDate = date;
    m_groups->select(group);
    // The day is set by the program here, not picked by the user, so the field's signals are held
    // back until the function ends.
    const QSignalBlocker block(m_date);
    m_date->setDate(date);
    m_date->setHelperText(azWeekday(date));
}

// Tells whether the unsaved marks may be dropped, and asks only if there are some. It drops
// nothing itself: the marks go when the caller loads or resets.
QCoro::Task<bool> AttendanceScreen::mayDiscard()
{
    const AttendanceLoaded *loaded = m_controller->loaded();
    if (!loaded || !loaded->hasPending())
        return yes();
    ConfirmOptions question;
    question.title = QStringLiteral("Yadda saxlanılmamış dəyişikliklər");
    question.text = QStringLiteral("%1 dəyişiklik yadda saxlanmayıb. Davam etsəniz, onlar itəcək.").arg(loaded->pendingStatuses.size());
    question.noText = QStringLiteral("Geri");
    question.yesText = QStringLiteral("Davam et");
    question.objectName = QStringLiteral("discardMarksQuestion");
    return confirmAction(this, question);
}

void AttendanceScreen::chooseGroup(std::optional<qint64> id)
{
    changeTo(id, m_chosenDate);
}

// The group may still be none; the day is then only remembered for the group chosen next.
void AttendanceScreen::chooseDate(QDate date)
{
    changeTo(m_groupId, date);
}

// The picker already displays the new choice when this runs, while m_groupId and m_chosenDate hold
// the old one until the answer is yes.
QCoro::Task<void> AttendanceScreen::changeTo(std::optional<qint64> groupId, QDate date)
{
    QPointer<AttendanceScreen> self(this);
    const bool go = co_await mayDiscard();
    if (!self)
        co_return;
    if (!go) {
        // Back to what was chosen.
        m_groups->select(m_groupId);
        // With 5 March on show and 6 March picked, a no puts 5 March back. The helper text has not
        // been changed yet and needs no repair.
        const QSignalBlocker block(m_date);
        m_date->setDate(m_chosenDate);
        co_return;
    }
    // Set before the controller is called, because its stateChanged leads straight to
    // followController(). If the old group were still here during reset(), the toolbar would jump
    // to today and lose the day just chosen.
    m_groupId = groupId;
    m_chosenDate = date;
    m_date->setHelperText(azWeekday(date));
    if (groupId)
        load();
    else if (m_controller->groupId())
        m_controller->reset();  // no group chosen: no sheet under the toolbar
}

// After a failed load there is no loaded state, so mayDiscard() agrees without a question.
QCoro::Task<void> AttendanceScreen::retry()
{
    QPointer<AttendanceScreen> self(this);
    const bool go = co_await mayDiscard();
    if (self && go)
        load();
}

// Does nothing without a group. The task is not awaited: the result arrives through stateChanged,
// and the controller drops the answer of an older load.
void AttendanceScreen::load()
{
    if (m_groupId)
        m_controller->load(m_chosenDate, *m_groupId);
}

} // namespace dersova
