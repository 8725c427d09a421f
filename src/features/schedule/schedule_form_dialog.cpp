/*
 * Builds the form for one lesson time and turns what it holds into a Schedule for the controller.
 * The constructor starts from the edited lesson or from defaults, puts those values into the
 * fields and binds the group and room pickers to their lists. On submit, save() collects the
 * fields through scheduleFromForm and sends them as an update or a create, depending on whether an
 * original lesson was given. The lesson that comes back is kept in m_stored.
 */
#include "features/schedule/schedule_form_dialog.h"

#include "features/groups/groups_providers.h"
#include "features/rooms/rooms_providers.h"
#include "features/schedule/schedule_providers.h"
#include "features/schedule/schedules_controller.h"
#include "features/schedule/time_field.h"
#include "ui/forms/picker_field.h"
#include "ui/widgets/form_field.h"
#include "ui/widgets/snack_bar.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace dersova {

namespace {

const QString kEndBeforeStart = QStringLiteral("Bitmə saatı başlama saatından sonra olmalıdır");

QString groupText(const QString &group, const QString &subject) { return group + QStringLiteral(" (") + subject + QLatin1Char(')'); }

} // namespace

ScheduleFormDialog::ScheduleFormDialog(AppContainer &container, std::optional<ScheduleListItem> item,
                                       std::optional<qint64> presetGroupId, std::optional<DayOfWeek> presetDay,
                                       QWidget *parent)
    : RecordFormDialog(parent), m_container(container)
{
    setObjectName(QStringLiteral("scheduleFormDialog"));
    // m_original is what isEditing() tests, so it has to be set before the title is chosen below.
    if (item)
        m_original = item->schedule;
    Schedule s;
    if (m_original) {
        s = *m_original;
        setRecordUuid(s.uuid);
    } else {
        // A group id of 0 stands for no group here; it is turned into an empty selection before it
        // reaches the picker, and scheduleFromForm writes 0 again when nothing is selected.
        s.groupId = presetGroupId.value_or(0);
        s.dayOfWeek = presetDay.value_or(DayOfWeek::monday);
        s.startTime = TimeOfDay{16, 0};
        s.endTime = TimeOfDay{17, 30};
    }
    setTitle(isEditing() ? QStringLiteral("Cədvəli redaktə et") : QStringLiteral("Yeni dərs vaxtı"),
             isEditing() ? QStringLiteral("edit") : QStringLiteral("add"));
    setMaximumWidth(560);
    QVBoxLayout *form = bodyLayout();

    m_group = new PickerField(QStringLiteral("Qrup *"));
    m_group->setObjectName(QStringLiteral("groupPicker"));
    m_group->setRequiredMessage(QStringLiteral("Qrup seçin"));
    const std::optional<qint64> group = s.groupId ? std::optional<qint64>(s.groupId) : std::nullopt;
    m_group->select(group);
    // The edited lesson's group stays offered even when it is no longer among the active groups.
    std::optional<PickerEntry> keepGroup;
    // Only an edited item brings the group and subject names needed to label such an entry, so a
    // preset group for a new lesson gets none and relies on the loaded list.
    if (item && group)
        keepGroup = PickerEntry{*group, groupText(item->groupName, item->subjectName)};
    bindPicker(m_group, groupsList(container), QStringLiteral("Qruplar yüklənmədi: "),
               [keepGroup](const QList<GroupListItem> &all) {
                   QList<PickerEntry> out;
                   for (const GroupListItem &g : all) {
                       // Groups are not filtered by status here; the one condition is an id, which
                       // the entry needs.
                       if (g.group.id)
                           out.append({*g.group.id, groupText(g.group.name, g.subjectName)});
                   }
                   // The kept group is added only when the list lacks it, otherwise it would
                   // appear twice. With 3 kept and a list of 5 and 8 the picker offers 3, 5, 8;
                   // with a list of 3 and 5 it stays as it is.
                   if (keepGroup && std::none_of(out.begin(), out.end(), [&](const PickerEntry &e) { return e.id == keepGroup->id; }))
                       out.prepend(*keepGroup);
                   return out;
               });
    form->addWidget(m_group);

    m_day = new FormComboField(QStringLiteral("Həftənin günü *"));
    m_day->setObjectName(QStringLiteral("dayField"));
    // Each entry carries the day's number as its data; setCurrentData below and scheduleFromForm
    // both work with that number, not with the label or the position.
    for (DayOfWeek d : allDaysOfWeek())
        m_day->addItem(dayOfWeekLabel(d), dayOfWeekNumber(d));
    m_day->setCurrentData(dayOfWeekNumber(s.dayOfWeek));
    form->addWidget(m_day);

    m_start = new TimeField(QStringLiteral("Başlama saatı *"), QStringLiteral("Başlama saatı"));
    m_start->setObjectName(QStringLiteral("startTimeField"));
    m_start->setTime(s.startTime);
    m_end = new TimeField(QStringLiteral("Bitmə saatı *"), QStringLiteral("Bitmə saatı"));
    m_end->setObjectName(QStringLiteral("endTimeField"));
    m_end->setTime(s.endTime);
    // Connected after both times were set, so filling the form cannot move an edited lesson's end.
    // Later, each chosen start replaces the end, even one picked by hand: 16:00 gives 17:30, and
    // changing the start to 10:00 gives 11:30.
    connect(m_start, &TimeField::timeChosen, this, [this](TimeOfDay t) { m_end->setTime(t.plusMinutes(90)); });
    auto *times = new QHBoxLayout;
    times->setSpacing(12);
    times->addWidget(m_start, 1, Qt::AlignTop);
    times->addWidget(m_end, 1, Qt::AlignTop);
    form->addLayout(times);

    m_room = new PickerField(QStringLiteral("Otaq"), QStringLiteral("— Seçilməyib"));
    m_room->setObjectName(QStringLiteral("roomPicker"));
    m_room->select(s.roomId);
    // The lesson's room id is captured by value, since the local schedule is gone when a later
    // list arrives.
    bindPicker(m_room, roomsList(container), QStringLiteral("Otaqlar yüklənmədi: "), [keep = s.roomId](const QList<Room> &all) {
        QList<PickerEntry> out;
        for (const Room &r : all) {
            // An inactive room passes only if it is the lesson's own. When the lesson has no room,
            // keep is empty and cannot equal r.id, which is known to hold a value at this point.
            if (r.id && (r.isActive || r.id == keep))
                out.append({*r.id, r.name});
        }
        return out;
    });
    form->addWidget(m_room);
    form->addStretch();

    addField(m_group->combo(), QStringLiteral("group_id"));
    addField(m_day, QStringLiteral("day_of_week"));
    addField(m_start, QStringLiteral("start_time"));
    addField(m_end, QStringLiteral("end_time"));
    addField(m_room->combo(), QStringLiteral("room_id"));
    setSubmitTask([this] { return save(); });
    resize(520, sizeHint().height());
}

// Runs the base checks first and then the time order, so problems of both kinds show in one go.
// The times are compared as minutes of the day: 16:00 to 17:30 is 960 against 1050 and passes,
// while equal times fail because the test is >=.
bool ScheduleFormDialog::validate()
{
    bool ok = RecordFormDialog::validate();
    if (m_start->time().minutesOfDay() >= m_end->time().minutesOfDay()) {
        m_end->setError(kEndBeforeStart);  // said under the field, once
        ok = false;
    }
    return ok;
}

// Starts from the original so that whatever the form does not show survives the update; a new
// lesson starts from a default Schedule. Only the uuid, group, room, day and times are
// overwritten, so a field added to Schedule without an input here keeps its original value.
Schedule ScheduleFormDialog::scheduleFromForm() const
{
    // An edited lesson keeps its identity, its validity dates and its active flag.
    Schedule s = m_original.value_or(Schedule{});
    s.uuid = recordUuid();
    s.groupId = m_group->selectedId().value_or(0);
    s.roomId = m_room->selectedId();
    s.dayOfWeek = dayOfWeekFromInt(m_day->currentData().toInt());
    s.startTime = m_start->time();
    s.endTime = m_end->time();
    return s;
}

// The form is read once, before the request starts, so the request carries the values as they were
// on submit. The callback receives the stored lesson and puts it in m_stored, where stored() finds
// it.
QCoro::Task<SubmitResult> ScheduleFormDialog::save()
{
    SchedulesController *controller = schedulesController(m_container);
    const Schedule schedule = scheduleFromForm();
    QCoro::Task<Outcome<Schedule>> saving = isEditing() ? controller->update(schedule) : controller->create(schedule);
    return submitOutcome<Schedule>(this, std::move(saving), [this](const Schedule &stored) { m_stored = stored; });
}

// Not a coroutine itself: it creates the dialog at once and returns the task of openRecordForm.
// The message is picked from the dialog's own isEditing(), because item has already been moved
// from.
QCoro::Task<std::optional<Schedule>> ScheduleFormDialog::showDialog(QWidget *parent, AppContainer &container,
                                                                    std::optional<ScheduleListItem> item,
                                                                    std::optional<qint64> presetGroupId,
                                                                    std::optional<DayOfWeek> presetDay)
{
    auto *dialog = new ScheduleFormDialog(container, std::move(item), presetGroupId, presetDay, parent);
    return openRecordForm(dialog, dialog->isEditing() ? QStringLiteral("Cədvəl yeniləndi")
                                                      : QStringLiteral("Dərs vaxtı əlavə edildi"));
}

} // namespace dersova
