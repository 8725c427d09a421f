/*
 * Shows the week of lessons with its filters and runs adding, editing and deleting. Filter choices
 * and refresh go to the controller; its stateChanged signal leads to showState, which hands the
 * loaded items to the week view. Clicks in the toolbar, the empty state and the week view end in
 * the three coroutines, which open a dialog or ask for confirmation. The controller can hold a
 * loaded list and filters from before this screen was built, so the constructor reads both.
 */
#include "features/schedule/schedule_screen.h"

#include "features/groups/groups_providers.h"
#include "features/groups/teacher_picker.h"
#include "features/schedule/schedule_form_dialog.h"
#include "features/schedule/schedule_providers.h"
#include "features/schedule/schedule_week_view.h"
#include "features/schedule/schedules_controller.h"
#include "ui/forms/confirm_dialog.h"
#include "ui/forms/picker_field.h"
#include "ui/lists/async_state_view.h"
#include "ui/lists/list_binding.h"
#include "ui/lists/list_toolbar.h"
#include "ui/widgets/snack_bar.h"

#include <QPointer>
#include <QVBoxLayout>

namespace dersova {

ScheduleScreen::ScheduleScreen(AppContainer &container, bool canEdit, QWidget *parent)
    : QWidget(parent), m_container(container), m_canEdit(canEdit), m_controller(schedulesController(container))
{
    setObjectName(QStringLiteral("scheduleScreen"));
    setProperty("page", true);

    m_toolbar = new ListToolbar;
    m_toolbar->setLeadingIcon(QStringLiteral("calendar_month"));
    m_groupFilter = new PickerField(QStringLiteral("Qrup filter"), QStringLiteral("Bütün qruplar"));
    m_groupFilter->setObjectName(QStringLiteral("groupFilter"));
    m_groupFilter->setMaximumWidth(280);
    m_groupFilter->setQuietErrors(true);
    bindPicker(m_groupFilter, groupsList(container), {}, [](const QList<GroupListItem> &all) {
        QList<PickerEntry> out;
        for (const GroupListItem &g : all) {
            // Only active groups can be filtered by, while the lesson form offers groups of any
            // status from the same list.
            if (g.group.id && g.group.status == GroupStatus::active)
                out.append({*g.group.id, g.group.name});
        }
        return out;
    });
    m_teacherFilter = new PickerField(QStringLiteral("Müəllim filter"), QStringLiteral("Bütün müəllimlər"));
    m_teacherFilter->setObjectName(QStringLiteral("teacherFilter"));
    m_teacherFilter->setMaximumWidth(240);
    m_teacherFilter->setQuietErrors(true);
    bindTeacherPicker(m_teacherFilter, container);
    m_toolbar->addFilterWidget(m_groupFilter);
    m_toolbar->addFilterWidget(m_teacherFilter);
    // Without edit rights neither this button nor the empty state's button is set up, and the
    // coroutines check the flag again because they are public.
    if (m_canEdit)
        m_toolbar->setAddAction(QStringLiteral("Yeni dərs vaxtı"), QStringLiteral("add"));

    m_week = new ScheduleWeekView(m_canEdit);
    m_state = new AsyncStateView;
    m_state->setEmptyIcon(QStringLiteral("calendar_today"));
    m_state->setEmptyTitle(QStringLiteral("Hələ cədvəl yaradılmayıb"));
    if (m_canEdit) {
        m_state->setEmptyText(QStringLiteral("Yuxarıda \"Yeni dərs vaxtı\" düyməsinə bas"));
        m_state->setEmptyAction(QStringLiteral("Yeni dərs vaxtı əlavə et"));
    }
    m_state->setContent(m_week);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(m_toolbar);
    layout->addWidget(m_state, 1);

    // The controller outlives the screen: the filters show what its list was asked for.
    const ScheduleFilters &filters = m_controller->requestedQuery();
    m_groupFilter->select(filters.groupId);
    m_teacherFilter->select(filters.teacherId);
    // Connected after the two select calls above, so restoring the filters cannot send a filter
    // request to the controller.
    connect(m_groupFilter, &PickerField::selectionChanged, this,
            [this](std::optional<qint64> id) { m_controller->filterByGroup(id); });
    connect(m_teacherFilter, &PickerField::selectionChanged, this,
            [this](std::optional<qint64> id) { m_controller->filterByTeacher(id); });
    connect(m_toolbar, &ListToolbar::refreshRequested, this, [this] { m_controller->refresh(); });
    // No day is passed from the toolbar or the empty state, so the form falls back to its default
    // day; the plus in a day column passes its own.
    connect(m_toolbar, &ListToolbar::addRequested, this, [this] { addLesson(); });
    connect(m_state, &AsyncStateView::emptyActionTriggered, this, [this] { addLesson(); });
    connect(m_week, &ScheduleWeekView::addRequested, this, [this](DayOfWeek day) { addLesson(day); });
    connect(m_week, &ScheduleWeekView::editRequested, this, [this](const ScheduleListItem &item) { editLesson(item); });
    connect(m_week, &ScheduleWeekView::deleteRequested, this, [this](const ScheduleListItem &item) { deleteLesson(item); });
    connect(m_controller, &ListControllerBase::stateChanged, this, &ScheduleScreen::showState);
    // The controller may have finished loading earlier, and then no signal would come to fill the
    // week.
    showState();
    bindEmptyToToolbar(m_state, m_toolbar);
    m_state->bindTo(static_cast<ListControllerBase *>(m_controller));
}

// Without a loaded list, as while loading or after a failure, this returns early and the week view
// keeps the items it had.
void ScheduleScreen::showState()
{
    const SchedulesLoaded *loaded = m_controller->loaded();
    if (!loaded)
        return;
    m_week->setItems(loaded->items);
    // Filters whose lists failed with the week (the server was away) come back with it.
    m_groupFilter->retryIfFailed();
    m_teacherFilter->retryIfFailed();
}

// The group chosen in the filter becomes the new lesson's preset group; with no group filtered the
// form starts without one. Nothing of the screen is touched after the wait, so no check that it
// still exists is needed here.
QCoro::Task<void> ScheduleScreen::addLesson(std::optional<DayOfWeek> day)
{
    if (!m_canEdit)
        co_return;
    co_await ScheduleFormDialog::showDialog(this, m_container, std::nullopt, m_groupFilter->selectedId(), day);
}

// The item is taken by value: the signal's reference need not outlive the first suspension, while
// a parameter copy lives as long as the coroutine.
QCoro::Task<void> ScheduleScreen::editLesson(ScheduleListItem item)
{
    if (!m_canEdit)
        co_return;
    co_await ScheduleFormDialog::showDialog(this, m_container, item);
}

QCoro::Task<void> ScheduleScreen::deleteLesson(ScheduleListItem item)
{
    if (!m_canEdit)
        co_return;
    // The screen can be destroyed during either wait below, for example when the user leaves the
    // page. After each one self must be tested before a member is used, and that includes
    // m_controller.
    QPointer<ScheduleScreen> self(this);
    const QString title = QStringLiteral("Cədvəli sil");
    // The question names the weekday, the start time and the group, so that two lessons of the
    // same group can be told apart.
    const QString text = dayOfWeekLabel(item.schedule.dayOfWeek) + QLatin1Char(' ') + item.schedule.startTime.formatted()
        + QStringLiteral(" — ") + item.groupName + QStringLiteral(" silinsin?");
    const QString no = QStringLiteral("Xeyr");
    const bool confirmed = co_await confirmDestructive(this, title, text, no);
    if (!self || !confirmed)
        co_return;
    // A failure shows in place of the week, with "Yenidən cəhd et".
    const Outcome<void> deleted = co_await m_controller->remove(item.schedule.uuid);
    // Checked again because the removal was a second suspension, and the message needs a living
    // screen as its parent.
    if (self && deleted.ok())
        SnackBar::success(this, QStringLiteral("Silindi"));
}

} // namespace dersova
