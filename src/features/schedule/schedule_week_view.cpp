/*
 * Draws the week as a row of day columns with a card for each lesson, and reports clicks as
 * signals without changing any data. setItems stores the lessons and rebuild makes the whole row
 * anew from them: it sorts them by day, dayColumn builds a column and lessonCard fills it. A theme
 * change goes through the same rebuild, so the widgets hold no state of their own and m_items is
 * the source for everything shown. The edit controls exist only when m_canEdit is set.
 */
#include "features/schedule/schedule_week_view.h"

#include "ui/icons/icons.h"
#include "ui/lists/card_parts.h"
#include "ui/theme/stylesheet.h"
#include <QScrollBar>

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace dersova {

namespace {

// A card that reports a click (or Enter / Space while focused).
class ClickableCard : public QFrame {
public:
    // May be empty; both handlers test it, and the card then behaves like a plain frame.
    std::function<void()> onClick;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Only a left button released inside the card counts, so dragging off the card before
        // letting go cancels the click. The base handler still runs after onClick, which therefore
        // must not delete the card directly.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick)
            onClick();
        QFrame::mouseReleaseEvent(event);
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) && onClick) {
            // The key is used up here: returning without the base call keeps the event accepted,
            // so it does not travel on to the parent.
            onClick();
            return;
        }
        QFrame::keyPressEvent(event);
    }
};

} // namespace

ScheduleWeekView::ScheduleWeekView(bool canEdit, QWidget *parent) : QScrollArea(parent), m_canEdit(canEdit)
{
    setObjectName(QStringLiteral("weekView"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    viewport()->setAutoFillBackground(false);
    setCornerWidget(new QWidget);  // nothing drawn where the two scroll bars meet
    // Run once with no items, so the day columns are there before the first list arrives.
    rebuild();
    // Icons are painted in the theme's colours: made again on a theme change (nothing typed here).
    connect(AppTheme::notifier(), &ThemeNotifier::changed, this, &ScheduleWeekView::rebuild);
}

void ScheduleWeekView::setItems(const QList<ScheduleListItem> &items)
{
    // An unchanged list leaves the widgets alone, which spares the rebuild and keeps the keyboard
    // focus on its card.
    if (items == m_items && m_row)
        return;
    m_items = items;
    rebuild();
}

void ScheduleWeekView::rebuild()
{
    // Read before the row is replaced and put back at the end, so adding a lesson or switching the
    // theme does not throw the user back to the start of the week.
    const int scrollX = horizontalScrollBar() ? horizontalScrollBar()->value() : 0;
    const int scrollY = verticalScrollBar() ? verticalScrollBar()->value() : 0;
    m_row = new QWidget;
    m_row->setAutoFillBackground(false);
    auto *row = new QHBoxLayout(m_row);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    const auto days = schedulesByDay(m_items);
    // Days are numbered from 1 and the lists from 0, so day number 1 reads days[0] and day number
    // 3 reads days[2]. Top alignment lets each column be as tall as its own lessons.
    for (DayOfWeek day : allDaysOfWeek())
        row->addWidget(dayColumn(day, days[dayOfWeekNumber(day) - 1]), 0, Qt::AlignTop);
    // Takes up the spare width, so the fixed-width columns stay together at the left in a wide
    // window.
    row->addStretch();
    setWidget(m_row);  // deletes the previous one
    // A scroll bar limits a value to its range, so an old position past the end of a shorter week
    // lands on the last possible one.
    horizontalScrollBar()->setValue(scrollX);
    verticalScrollBar()->setValue(scrollY);
}

// Builds one day: the header with the lesson count, a divider, then the cards in the order of the
// given list or a note when it is empty. The column is an unparented widget until rebuild adds it
// to the row, which then owns it and deletes it with the next rebuild.
QWidget *ScheduleWeekView::dayColumn(DayOfWeek day, const QList<ScheduleListItem> &lessons)
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("dayColumn%1").arg(dayOfWeekNumber(day)));
    makeCard(card);
    card->setFixedWidth(kColumnWidth);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(12, 10, 12, 12);
    layout->setSpacing(8);

    auto *header = new QHBoxLayout;
    auto *name = new ElidedLabel(dayOfWeekLabel(day));
    setTextStyle(name, TextRole::titleSmall);
    auto *count = new QLabel(QString::number(lessons.size()));
    count->setObjectName(QStringLiteral("dayCount"));
    count->setToolTip(QStringLiteral("Dərs sayı"));
    setTextStyle(count, TextRole::labelMedium);
    setTextTone(count, TextTone::muted);
    header->addWidget(name, 1);
    header->addWidget(count);
    if (m_canEdit) {
        auto *add = Icons::button(QStringLiteral("add"), AppTheme::current().brandColor, QStringLiteral("Dərs vaxtı əlavə et"),
                                QStringLiteral("addLessonButton"), 18, 28);
        // The day is captured by value because the parameter is gone by the time of a click. The
        // button goes away with its row, and its connection with it.
        connect(add, &QToolButton::clicked, this, [this, day] { emit addRequested(day); });
        header->addWidget(add);
    }
    layout->addLayout(header);
    layout->addWidget(makeDivider(Qt::Horizontal));

    if (lessons.isEmpty()) {
        auto *none = new QLabel(QStringLiteral("Bu gün üçün dərs yoxdur"));
        none->setWordWrap(true);
        none->setAlignment(Qt::AlignCenter);
        none->setContentsMargins(0, 16, 0, 16);
        setTextStyle(none, TextRole::bodySmall);
        setTextTone(none, TextTone::muted);
        layout->addWidget(none);
    }
    for (const ScheduleListItem &item : lessons)
        layout->addWidget(lessonCard(item));
    return card;
}

// Builds one lesson's card: the times, an inactive mark where it applies, the group, the subject,
// and the teacher with the room.
QWidget *ScheduleWeekView::lessonCard(const ScheduleListItem &item)
{
    auto *card = new ClickableCard;
    card->setObjectName(QStringLiteral("lessonCard"));
    makeBox(card, BoxTone::info);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(10, 6, 6, 8);
    layout->setSpacing(2);

    const Schedule &s = item.schedule;
    auto *top = new QHBoxLayout;
    auto *time = new QLabel(s.startTime.formatted() + QStringLiteral(" — ") + s.endTime.formatted());
    time->setObjectName(QStringLiteral("lessonTime"));
    setTextStyle(time, TextRole::labelLarge);
    setTextTone(time, TextTone::brand);
    top->addWidget(time, 1);
    if (!s.isActive) {
        auto *inactive = new QLabel(QStringLiteral("Aktiv deyil"));
        inactive->setObjectName(QStringLiteral("lessonInactive"));
        setTextStyle(inactive, TextRole::labelSmall);
        setTextTone(inactive, TextTone::muted);
        top->addWidget(inactive);
    }
    if (m_canEdit) {
        auto *remove = Icons::button(QStringLiteral("close"), fixedColor(FixedColors::danger), QStringLiteral("Sil"),
                                   QStringLiteral("deleteLessonButton"), 18, 28);
        // The whole item is copied into the handler. The reference points into the day lists local
        // to rebuild, which no longer exist when the button is clicked.
        connect(remove, &QToolButton::clicked, this, [this, item] { emit deleteRequested(item); });
        top->addWidget(remove);
    }
    layout->addLayout(top);

    auto *group = new ElidedLabel(item.groupName);
    group->setStyleSheet(QStringLiteral("font-weight: 600;"));
    auto *subject = new ElidedLabel(item.subjectName);
    setTextStyle(subject, TextRole::bodySmall);
    QString where = item.teacherName;
    // The room is optional: a teacher "A" with room "2" reads "A · 2", and without a room just
    // "A", with no separator left over.
    if (item.roomName)
        where += QStringLiteral(" · ") + *item.roomName;
    auto *teacher = new ElidedLabel(where);
    setTextStyle(teacher, TextRole::bodySmall);
    setTextTone(teacher, TextTone::muted);
    layout->addWidget(group);
    layout->addWidget(subject);
    layout->addWidget(teacher);

    if (m_canEdit) {
        card->setCursor(Qt::PointingHandCursor);
        // Key events reach only a focused widget, so without this policy Enter and Space would
        // never get to the card.
        card->setFocusPolicy(Qt::StrongFocus);
        card->setToolTip(QStringLiteral("Redaktə et"));
        // Set only with edit rights; otherwise onClick stays empty and the card ignores clicks.
        // The delete button handles its own mouse events, so pressing it does not ask for an edit
        // as well.
        card->onClick = [this, item] { emit editRequested(item); };
    }
    return card;
}

} // namespace dersova
