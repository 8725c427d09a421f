/*
 * Shows the rooms as cards and starts the form or the removal from them. The base screen gets its
 * texts and sizes from roomsSpec() and its rooms from the shared controller, while makeCard()
 * turns one room into a widget. The card's buttons call openForm() or removeRoom() with their own
 * copy of the room. A save refreshes the list from within the dialog, whereas a removal hands
 * list() to the shared confirmation helper.
 */
#include "features/rooms/rooms_screen.h"

#include "domain/repositories/rooms_repository.h"
#include "features/rooms/room_form_dialog.h"
#include "features/rooms/rooms_providers.h"
#include "ui/lists/card_parts.h"
#include "ui/lists/list_binding.h"
#include "ui/theme/stylesheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace dersova {

namespace {

CardListSpec roomsSpec(bool canManage)
{
    CardListSpec decl;
    decl.icon = QStringLiteral("meeting_room");
    // %1 is the placeholder for the total.
    decl.totalFormat = QStringLiteral("Cəmi: %1 otaq");
    decl.addText = QStringLiteral("Yeni Otaq");
    decl.emptyTitle = QStringLiteral("Hələ heç bir otaq yoxdur");
    decl.emptyText = QStringLiteral("Qruplarda otaq təyin etmək üçün əvvəlcə otaqları əlavə edin");
    decl.emptyAction = QStringLiteral("Birinci otağı əlavə et");
    decl.canManage = canManage;
    decl.maxCardWidth = RoomsScreen::kCardMaxWidth;
    decl.maxCardHeight = RoomsScreen::kCardMaxHeight;
    decl.spacing = 12;
    return decl;
}

} // namespace

RoomsScreen::RoomsScreen(AppContainer &container, bool canManage, QWidget *parent)
    : CardListScreen(roomsController(container), roomsSpec(canManage), parent), m_container(container)
{
    setObjectName(QStringLiteral("roomsScreen"));
    // No room means the form opens for a new one.
    connect(this, &CardListView::addRequested, this, [this] { openForm(std::nullopt); });
    // Asked for here because virtual calls made while the base is being constructed would not
    // reach this class's makeCard().
    showCards();
}

QWidget *RoomsScreen::makeCard(const Room &room)
{
    auto *frame = new QFrame;
    frame->setObjectName(QStringLiteral("roomCard"));
    // The qualified name is required: inside the class, makeCard alone finds the member function
    // and hides the free one that styles the frame.
    dersova::makeCard(frame);
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(14, 12, 10, 8);
    column->setSpacing(6);

    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    const bool active = room.isActive;
    // The colour is given as a function that reads the theme when called. It captures a plain
    // bool, as the room is only a reference for the length of this call.
    header->addWidget(new CardIcon(QStringLiteral("meeting_room"), [active] {
        return active ? fixedColor(FixedColors::indigo) : AppTheme::current().tertiaryTextColor;
    }, 36));
    auto *names = new QVBoxLayout;
    names->setSpacing(0);
    auto *title = new ElidedLabel(room.name);
    title->setObjectName(QStringLiteral("cardTitle"));
    setTextStyle(title, TextRole::titleSmall);
    auto *capacity = new QLabel(QStringLiteral("%1 nəfərlik").arg(room.capacity));
    capacity->setObjectName(QStringLiteral("cardCapacity"));
    setTextStyle(capacity, TextRole::bodySmall);
    names->addWidget(title);
    names->addWidget(capacity);
    // The names take the spare width, which pushes the badge to the right edge.
    header->addLayout(names, 1);
    if (!active) {
        auto *badge = new QLabel(QStringLiteral("Deaktiv"));
        badge->setObjectName(QStringLiteral("inactiveBadge"));
        makeBox(badge, BoxTone::warning);
        setTextTone(badge, TextTone::warning);
        badge->setStyleSheet(QStringLiteral("QLabel { padding: 1px 8px; border-radius: 9px; font-size: 11px; font-weight: 600; }"));
        header->addWidget(badge, 0, Qt::AlignTop);
    }
    column->addLayout(header);

    // The description can be absent or present but empty; in both cases no label is added, so no
    // blank line takes up room.
    if (room.description && !room.description->isEmpty()) {
        auto *text = new ElidedLabel(*room.description, 2);
        text->setObjectName(QStringLiteral("cardText"));
        setTextStyle(text, TextRole::bodySmall);
        column->addWidget(text);
    }
    // Takes up the spare height, so the buttons sit at the bottom of the card however short its
    // text is.
    column->addStretch();

    if (canManage()) {
        // The room is captured by value since a click comes long after the reference has ended.
        // The buttons act on the room as it was when the card was made.
        const auto [edit, remove] = editDeleteButtons([this, room] { openForm(room); }, [this, room] { removeRoom(room); });
        auto *actions = new QHBoxLayout;
        actions->setSpacing(4);
        actions->addStretch();
        actions->addWidget(edit);
        actions->addWidget(remove);
        column->addLayout(actions);
    }
    return frame;
}

// The handlers call this without awaiting it; a QCoro task starts running at once, so the dialog
// still opens.
QCoro::Task<void> RoomsScreen::openForm(std::optional<Room> room)
{
    // The dialog refreshes the list itself after a save.
    co_await RoomFormDialog::showDialog(this, m_container, std::move(room));
}

// Taken by value so that the room lives in the coroutine for as long as the confirmation is open.
QCoro::Task<void> RoomsScreen::removeRoom(Room room)
{
    const QString question =
        QStringLiteral("\"%1\" otağını silmək istəyirsən? Bu otağa bağlı dərslər varsa silinmə baş tutmaya bilər.").arg(room.name);
    RemovalTexts texts{QStringLiteral("Otağı sil"), question, QStringLiteral("Geri"), QStringLiteral("Otaq silindi"),
                       QStringLiteral("Silmə alınmadı: ")};
    RoomsRepository *repository = roomsRepository(m_container);
    // Nothing is sent until the helper calls this. It holds the repository and a copy of the uuid,
    // not the screen.
    auto removal = [repository, uuid = room.uuid] { return repository->remove(uuid); };
    co_await confirmAndRemove(this, list(), std::move(texts), std::move(removal));
}

} // namespace dersova
