/*
 * Collects a room's fields in a dialog and sends them as a create or an update, depending on
 * whether a room was passed in. The constructor builds the inputs, registers them with the form
 * base and gives it save() as the submit task. save() assembles a Room from the inputs, awaits the
 * repository and turns the outcome into a result for the form. After a success the shared rooms
 * list is invalidated and the server's record is kept in the dialog, where stored() returns it.
 */
#include "features/rooms/room_form_dialog.h"

#include "domain/repositories/rooms_repository.h"
#include "features/rooms/rooms_providers.h"
#include "ui/forms/dialog_fit.h"
#include "ui/forms/form_parts.h"
#include "ui/theme/stylesheet.h"
#include "ui/widgets/form_field.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace dersova {

// The checks run from empty to form to range, so each mistake gets its own message: "2.5" is not a
// whole number, while "0" and "201" are out of range.
std::optional<QString> roomCapacityError(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QStringLiteral("Tutum mütləqdir");
    // A sign is let through on purpose of the message: "-5" is a number, so it is refused by the
    // range and not as a wrong format.
    static const QRegularExpression wholeNumber(QStringLiteral("^[+-]?[0-9]+$"));
    if (!wholeNumber.match(t).hasMatch())
        return QStringLiteral("Rəqəm daxil edin");
    bool ok = false;
    const qlonglong value = t.toLongLong(&ok);  // too many digits: out of range as well
    if (!ok || value < 1 || value > 200)
        return QStringLiteral("1-200 aralığında olmalıdır");
    return std::nullopt;
}

RoomFormDialog::RoomFormDialog(AppContainer &container, std::optional<Room> room, QWidget *parent)
    : RecordFormDialog(parent), m_container(container), m_original(std::move(room))
{
    setObjectName(QStringLiteral("roomFormDialog"));
    setTitle(isEditing() ? QStringLiteral("Otağı redaktə et") : QStringLiteral("Yeni Otaq"), QStringLiteral("meeting_room"));
    setSaveText(isEditing() ? QStringLiteral("Yadda saxla") : QStringLiteral("Əlavə et"));
    // For a new room the inputs are filled from the defaults of Room, so both cases share the code
    // below.
    const Room start = m_original.value_or(Room{});

    m_name = new FormField(QStringLiteral("Otağın adı / nömrəsi *"));
    m_name->setObjectName(QStringLiteral("nameField"));
    m_name->setPlaceholder(QStringLiteral("101, A-mərtəbə, Riyaziyyat zalı..."));
    m_name->setValidator(roomNameError);
    m_capacity = new FormField(QStringLiteral("Tutum (nəfər) *"));
    m_capacity->setObjectName(QStringLiteral("capacityField"));
    m_capacity->setHelperText(QStringLiteral("1-200 arası"));
    m_capacity->lineEdit()->setInputMethodHints(Qt::ImhDigitsOnly);
    m_capacity->setValidator(roomCapacityError);
    m_description = new FormTextArea(QStringLiteral("Açıqlama (opsional)"), 2);
    m_description->setObjectName(QStringLiteral("descriptionField"));
    m_description->setPlaceholder(QStringLiteral("Qoşulmuş avadanlıq, məkan və s."));
    m_active = new QCheckBox(QStringLiteral("Aktiv"));
    m_active->setObjectName(QStringLiteral("activeSwitch"));
    auto *activeNote = new QLabel(QStringLiteral("Cədvəldə istifadə oluna bilər"));
    setTextStyle(activeNote, TextRole::bodySmall);
    activeNote->setContentsMargins(30, 0, 0, 0);  // under the text, past the box

    auto *active = new QVBoxLayout;
    active->setSpacing(2);
    active->addWidget(m_active);
    active->addWidget(activeNote);
    bodyLayout()->addWidget(m_name);
    bodyLayout()->addWidget(m_capacity);
    bodyLayout()->addWidget(m_description);
    bodyLayout()->addLayout(active);
    bodyLayout()->addStretch();
    addField(m_name, QStringLiteral("name"));
    addField(m_capacity, QStringLiteral("capacity"));
    addField(m_description, QStringLiteral("description"));
    trackInput(m_active);

    // save() takes the uuid from recordUuid(), so an edit must hand over the original's here for
    // the update to reach that record.
    if (m_original)
        setRecordUuid(start.uuid);
    m_name->setText(start.name);
    m_capacity->setText(QString::number(start.capacity));
    m_description->setText(start.description.value_or(QString()));
    m_active->setChecked(start.isActive);
    setSubmitTask([this] { return save(); });
    setMaximumWidth(480);
    resize(480, sizeHint().height());
    reserveRoomForErrors(this, "name");  // a refusal shows without the dialog growing
}

QCoro::Task<SubmitResult> RoomFormDialog::save()
{
    // The dialog may be destroyed while the request is under way. After the co_await its members
    // are reached only through this pointer, and the container through a local reference, not
    // through the member.
    QPointer<RoomFormDialog> self(this);
    AppContainer &container = m_container;
    // Starting from the original carries over any values the form does not edit.
    Room room = m_original.value_or(Room{});
    room.uuid = recordUuid();  // the same on every press: a create sent again reaches the same record
    room.name = m_name->text();
    room.capacity = m_capacity->text().trimmed().toInt();  // checked by the field's rule
    room.description = m_description->text();  // tidied by the repository; emptied means cleared
    room.isActive = m_active->isChecked();
    RoomsRepository *repository = roomsRepository(container);
    QCoro::Task<Room> request = isEditing() ? repository->update(room) : repository->create(room);
    std::optional<Room> stored;
    // The refusal is copied out of the handler, so it can still be used after the catch block has
    // ended.
    std::optional<ValidationFailure> refused;
    try {
        stored = co_await std::move(request);
    } catch (const ValidationFailure &failure) {
        refused = failure;  // other failures reach the form as its message
    }
    if (refused)
        co_return refusalInFieldsAndBox(self, refused->message(), refused->errors());
    // Comes before the check of the dialog: the room has been saved, so the list must reload even
    // if the dialog is gone.
    invalidateRoomsList(container);
    // stored holds a value here, since a refusal has returned above and any other exception has
    // left the function.
    if (self)
        self->m_stored = *stored;
    co_return SubmitResult::success();
}

QCoro::Task<std::optional<Room>> RoomFormDialog::showDialog(QWidget *parent, AppContainer &container, std::optional<Room> room)
{
    // The room is moved into the dialog, so the dialog is asked which message fits.
    auto *dialog = new RoomFormDialog(container, std::move(room), parent);
    return openRecordForm(dialog, dialog->isEditing() ? QStringLiteral("Otaq yeniləndi") : QStringLiteral("Otaq əlavə olundu"));
}

} // namespace dersova
