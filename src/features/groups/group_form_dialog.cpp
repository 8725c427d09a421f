/*
 * Fills a form from a group, or from a default Group when there is none, and turns it back into a
 * Group to store. m_original decides between the two cases throughout: the title, the record uuid,
 * the base that groupFromForm() writes over, and whether save() updates or creates. The subject,
 * teacher and room pickers are bound to lists and hold ids, and addSubject() and addRoom() open a
 * second dialog and then select the record it returned. The stored group ends up in m_stored.
 */
#include "features/groups/group_form_dialog.h"

#include "core/format/formatters.h"
#include "core/utils/json_helpers.h"
#include "core/validators/app_validators.h"
#include "features/groups/groups_controller.h"
#include "features/groups/groups_providers.h"
#include "features/groups/teacher_picker.h"
#include "features/rooms/room_form_dialog.h"
#include "features/rooms/rooms_providers.h"
#include "features/subjects/subject_form_dialog.h"
#include "features/subjects/subjects_providers.h"
#include "ui/forms/form_parts.h"
#include "ui/forms/picker_field.h"
#include "ui/widgets/form_field.h"
#include "ui/widgets/snack_bar.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace dersova {

namespace {

// Earliest start date on offer, and the lower limit for the end date while no start date is set.
const QDate kFirstDay(2020, 1, 1);

} // namespace

std::optional<double> parseFee(const QString &text)
{
    QString t = text.trimmed();
    // Every comma becomes a point, so "80,50" is read as 80.50. A comma is thus a decimal sign and
    // not a thousands separator: "1,234.50" turns into "1.234.50".
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    return parseDecimalNumber(t);
}

GroupFormDialog::GroupFormDialog(AppContainer &container, std::optional<GroupListItem> item, QWidget *parent)
    : RecordFormDialog(parent), m_container(container)
{
    setObjectName(QStringLiteral("groupFormDialog"));
    if (item)
        m_original = item->group;
    // A default Group supplies the starting values of a new one, so the code below fills the
    // fields the same way in both cases.
    const Group g = m_original.value_or(Group{});
    // An edited group keeps its own uuid. groupFromForm() takes the uuid from recordUuid(), so
    // without this the update would go out under a different one.
    if (m_original)
        setRecordUuid(g.uuid);
    setTitle(isEditing() ? QStringLiteral("Qrupu redaktə et") : QStringLiteral("Yeni qrup"),
             isEditing() ? QStringLiteral("edit") : QStringLiteral("group_add"));
    setMaximumSize(720, 700);
    QVBoxLayout *form = bodyLayout();

    m_name = new FormField(QStringLiteral("Qrup adı *"));
    m_name->setObjectName(QStringLiteral("nameField"));
    m_name->setPlaceholder(QStringLiteral("Məs: Riyaziyyat A-1"));
    m_name->setValidator([](const QString &v) { return AppValidators::required(v, QStringLiteral("Qrup adı")); });
    m_name->setText(g.name);
    form->addWidget(m_name);

    m_subject = new PickerField(QStringLiteral("Fənn *"));
    m_subject->setObjectName(QStringLiteral("subjectPicker"));
    m_subject->setRequiredMessage(QStringLiteral("Fənn seçin"));
    // The object name is more than a label: the end of the constructor finds the button by it to
    // connect the click.
    m_subject->addSideButton(QStringLiteral("add"), QStringLiteral("Yeni fənn əlavə et"))
        ->setObjectName(QStringLiteral("addSubjectButton"));
    // An id of 0 stands for no subject and becomes an empty selection; groupFromForm() turns an
    // empty selection back into 0.
    m_subject->select(g.subjectId ? std::optional<qint64>(g.subjectId) : std::nullopt);
    bindPicker(m_subject, subjectsList(container), QStringLiteral("Fənnlər yüklənmədi: "), [](const QList<Subject> &all) {
        QList<PickerEntry> out;
        // A record without an id is left out, as an entry is chosen and sent by its id.
        for (const Subject &s : all) {
            if (s.id)
                out.append({*s.id, s.name});
        }
        return out;
    });
    form->addWidget(m_subject);

    m_teacher = new PickerField(QStringLiteral("Müəllim *"));
    m_teacher->setObjectName(QStringLiteral("teacherPicker"));
    m_teacher->setRequiredMessage(QStringLiteral("Müəllim seçin"));
    // The id is passed to the binding together with the name from the list row, so the current
    // teacher can be named without being looked up.
    const std::optional<qint64> teacher = g.teacherId ? std::optional<qint64>(g.teacherId) : std::nullopt;
    m_teacher->select(teacher);
    bindTeacherPicker(m_teacher, container, teacher, item ? item->teacherName : QString());
    m_teacher->addSideSpace();  // lined up with the pickers that have an add button
    form->addWidget(m_teacher);

    m_room = new PickerField(QStringLiteral("Otaq"), QStringLiteral("— Seçilməyib"));
    m_room->setObjectName(QStringLiteral("roomPicker"));
    m_room->addSideButton(QStringLiteral("add"), QStringLiteral("Yeni otaq əlavə et"))
        ->setObjectName(QStringLiteral("addRoomButton"));
    m_room->select(g.roomId);
    // The group's own room stays offered even when it has since been made inactive.
    bindPicker(m_room, roomsList(container), QStringLiteral("Otaqlar yüklənmədi: "), [keep = g.roomId](const QList<Room> &all) {
        QList<PickerEntry> out;
        // r.id is known to be set when it is compared with keep, so for a group without a room the
        // comparison is false and only active rooms are listed.
        for (const Room &r : all) {
            if (r.id && (r.isActive || r.id == keep))
                out.append({*r.id, QStringLiteral("%1 (%2 yer)").arg(r.name).arg(r.capacity)});
        }
        return out;
    });
    form->addWidget(m_room);

    m_level = new FormField(QStringLiteral("Səviyyə"));
    m_level->setObjectName(QStringLiteral("levelField"));
    m_level->setPlaceholder(QStringLiteral("Məs: Başlanğıc, A1, ..."));
    m_level->setText(g.level.value_or(QString()));
    m_capacity = new FormField(QStringLiteral("Maksimum tutum"));
    m_capacity->setObjectName(QStringLiteral("capacityField"));
    m_capacity->lineEdit()->setInputMethodHints(Qt::ImhDigitsOnly);
    m_capacity->setText(QString::number(g.maxCapacity));
    form->addLayout(formPair(m_level, m_capacity));

    m_fee = new FormField(QStringLiteral("Aylıq ödəniş (AZN) *"));
    m_fee->setObjectName(QStringLiteral("feeField"));
    m_fee->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Makes the same comma replacement as parseFee() before the check, so that "80,50" is not
    // refused here and then accepted there.
    m_fee->setValidator([](const QString &v) {
        QString t = v;
        t.replace(QLatin1Char(','), QLatin1Char('.'));
        return AppValidators::positiveNumber(t, QStringLiteral("Aylıq ödəniş"));
    });
    m_fee->setText(formatFixed(g.monthlyFee, 2));
    m_status = new FormComboField(QStringLiteral("Status"));
    m_status->setObjectName(QStringLiteral("statusField"));
    // The enum value is stored as the item's int data and cast back in groupFromForm(); the label
    // is for display.
    for (GroupStatus s : allGroupStatuses())
        m_status->addItem(groupStatusLabel(s), int(s));
    m_status->setCurrentData(int(g.status));
    form->addLayout(formPair(m_fee, m_status));

    const QDate today = QDate::currentDate();
    m_start = new FormDateField(QStringLiteral("Başlama tarixi"));
    m_start->setObjectName(QStringLiteral("startDateField"));
    m_start->setPickerTitle(QStringLiteral("Başlama tarixi"));
    // Start dates run from 1 January 2020 to 730 days from today, about two years ahead.
    m_start->setRange(kFirstDay, today.addDays(730));
    m_start->setPickerStart(today);
    m_start->setDate(g.startDate);
    m_end = new FormDateField(QStringLiteral("Bitmə tarixi"));
    m_end->setObjectName(QStringLiteral("endDateField"));
    m_end->setPickerTitle(QStringLiteral("Bitmə tarixi"));
    m_end->setPickerStart(today.addDays(90));
    m_end->setDate(g.endDate);
    // The lower limit follows the start date: with a start of 5.3.2025 the end can be picked from
    // 5.3.2025 to 1.1.2030. With no start it falls back to kFirstDay.
    auto endRange = [this] { m_end->setRange(m_start->date().value_or(kFirstDay), QDate(2030, 1, 1)); };
    // Called once by hand, because the start date was set before the connection below existed.
    endRange();
    connect(m_start, &FormDateField::dateChanged, this, endRange);
    // Compares the two dates themselves and ignores the text passed in. A start of 5.3.2025 with
    // an end of 4.3.2025 is refused; the same day passes, and so does a form where either date is
    // empty.
    m_end->setValidator([this](const QString &) -> std::optional<QString> {
        if (m_start->date() && m_end->date() && *m_end->date() < *m_start->date())
            return QStringLiteral("Başlama tarixindən əvvəl ola bilməz");
        return std::nullopt;
    });
    form->addLayout(formPair(m_start, m_end));

    m_description = new FormTextArea(QStringLiteral("Qeyd"), 2);
    m_description->setObjectName(QStringLiteral("descriptionField"));
    m_description->setText(g.description.value_or(QString()));
    form->addWidget(m_description);
    form->addStretch();

    // A picker is registered through its inner combo, which is the part that is a FormFieldBase.
    const QList<QPair<FormFieldBase *, const char *>> fields{
        {m_name, "name"},         {m_subject->combo(), "subject_id"}, {m_teacher->combo(), "teacher_id"},
        {m_room->combo(), "room_id"}, {m_level, "level"},             {m_capacity, "max_capacity"},
        {m_fee, "monthly_fee"},   {m_status, "status"},              {m_start, "start_date"},
        {m_end, "end_date"},      {m_description, "description"},
    };
    // QLatin1String only points at the characters; the keys are string literals, so they stay
    // valid.
    for (const auto &[field, key] : fields)
        addField(field, QLatin1String(key));

    // The names must match those given to the side buttons above. If one is changed alone,
    // findChild() returns null and the button does nothing.
    connect(findChild<QToolButton *>(QStringLiteral("addSubjectButton")), &QToolButton::clicked, this, [this] { addSubject(); });
    connect(findChild<QToolButton *>(QStringLiteral("addRoomButton")), &QToolButton::clicked, this, [this] { addRoom(); });
    setSubmitTask([this] { return save(); });
    resize(640, sizeHint().height());
}

Group GroupFormDialog::groupFromForm() const
{
    // Starting from the original carries over whatever the form has no field for; a new group
    // starts from the defaults.
    Group g = m_original.value_or(Group{});
    g.uuid = recordUuid();  // the same on every press: a create sent again reaches the same record
    g.name = m_name->text().trimmed();
    g.subjectId = m_subject->selectedId().value_or(0);
    g.teacherId = m_teacher->selectedId().value_or(0);
    // Every field takes the form's value, an emptied one included: the update then clears it.
    g.roomId = m_room->selectedId();
    g.level = trimmedOrNone(m_level->text());
    g.description = trimmedOrNone(m_description->text());
    // Text that is not a whole number, an emptied field included, is sent as 15.
    g.maxCapacity = parseWholeNumber(m_capacity->text().trimmed()).value_or(15);
    g.monthlyFee = parseFee(m_fee->text()).value_or(0.0);
    g.status = GroupStatus(m_status->currentData().toInt());
    g.startDate = m_start->date();
    g.endDate = m_end->date();
    return g;
}

QCoro::Task<SubmitResult> GroupFormDialog::save()
{
    GroupsController *controller = groupsController(m_container);
    const Group group = groupFromForm();
    // The group was read into a local first, so edits made while the request runs do not reach it.
    // Both branches give the same task type, which lets one submitOutcome() call handle them.
    QCoro::Task<Outcome<Group>> saving = isEditing() ? controller->update(group) : controller->create(group);
    return submitOutcome<Group>(this, std::move(saving), [this](const Group &stored) { m_stored = stored; });
}

QCoro::Task<void> GroupFormDialog::addSubject()
{
    // The subject dialog may stay open for long, and this form can be gone when it returns; the
    // pointer is tested before m_subject is used.
    QPointer<GroupFormDialog> self(this);
    const std::optional<Subject> added = co_await SubjectFormDialog::showDialog(this, m_container, std::nullopt);
    // The subjects list reloads for every view (the dialog sees to it); the new one is chosen.
    if (self && added && added->id)
        m_subject->select(added->id);
}

QCoro::Task<void> GroupFormDialog::addRoom()
{
    QPointer<GroupFormDialog> self(this);
    const std::optional<Room> added = co_await RoomFormDialog::showDialog(this, m_container, std::nullopt);
    // A room dialog closed without saving gives no value, and the earlier choice then stays.
    if (self && added && added->id)
        m_room->select(added->id);
}

QCoro::Task<std::optional<Group>> GroupFormDialog::showDialog(QWidget *parent, AppContainer &container,
                                                              std::optional<GroupListItem> item)
{
    // Kept in a local because isEditing() is asked for the message, which the constructor has
    // settled by then.
    auto *dialog = new GroupFormDialog(container, std::move(item), parent);
    return openRecordForm(dialog, dialog->isEditing() ? QStringLiteral("Qrup yeniləndi") : QStringLiteral("Qrup yaradıldı"));
}

} // namespace dersova
