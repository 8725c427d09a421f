#include "features/rooms/rooms_screen.h"

#include "domain/repositories/rooms_repository.h"
#include "features/rooms/room_form_dialog.h"
#include "features/rooms/rooms_providers.h"
#include "ui/lists/async_state_view.h"
#include "ui/lists/card_grid.h"
#include "ui/lists/card_parts.h"
#include "ui/lists/list_binding.h"
#include "ui/lists/list_toolbar.h"
#include "ui/theme/stylesheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace dersova {

RoomsScreen::RoomsScreen(AppContainer &container, bool canManage, QWidget *parent)
    : QWidget(parent), m_container(container), m_canManage(canManage)
{
    setObjectName(QStringLiteral("roomsScreen"));
    RoomsController *list = roomsController(container);

    m_toolbar = new ListToolbar;
    m_toolbar->setLeadingIcon(QStringLiteral("meeting_room"));
    m_toolbar->setTotalFormat(QStringLiteral("Cəmi: %1 otaq"));
    m_toolbar->setRefreshToolTip(QStringLiteral("Yenilə"));
    m_toolbar->setAddAction(QStringLiteral("Yeni Otaq"));
    m_toolbar->setAddVisible(canManage);
    bindToolbar(m_toolbar, list);

    m_state = new AsyncStateView;
    m_state->setEmptyIcon(QStringLiteral("meeting_room"));
    m_state->setEmptyTitle(QStringLiteral("Hələ heç bir otaq yoxdur"));
    m_state->setEmptyText(QStringLiteral("Qruplarda otaq təyin etmək üçün əvvəlcə otaqları əlavə edin"));
    if (canManage)
        m_state->setEmptyAction(QStringLiteral("Birinci otağı əlavə et"));
    m_grid = new CardGrid;
    m_grid->setMaxCardWidth(kCardMaxWidth);
    m_grid->setMaxCardHeight(kCardMaxHeight);
    m_grid->setSpacing(12);
    m_state->setContent(m_grid);
    m_state->bindTo(list);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(m_toolbar);
    layout->addWidget(m_state, 1);

    connect(list, &ListControllerBase::stateChanged, this, &RoomsScreen::showCards);
    connect(m_toolbar, &ListToolbar::addRequested, this, [this] { openForm(std::nullopt); });
    connect(m_state, &AsyncStateView::emptyActionTriggered, this, [this] { openForm(std::nullopt); });
    showCards();
}

void RoomsScreen::showCards()
{
    const auto *loaded = roomsController(m_container)->loaded();
    if (!loaded || loaded->items == m_shown)
        return;
    m_shown = loaded->items;
    QList<QWidget *> cards;
    for (const Room &room : std::as_const(m_shown))
        cards << card(room);
    m_grid->setCards(cards);
}

QWidget *RoomsScreen::card(const Room &room)
{
    auto *frame = new QFrame;
    frame->setObjectName(QStringLiteral("roomCard"));
    makeCard(frame);
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(14, 12, 10, 8);
    column->setSpacing(6);

    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    const bool active = room.isActive;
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

    if (room.description && !room.description->isEmpty()) {
        auto *text = new ElidedLabel(*room.description, 2);
        text->setObjectName(QStringLiteral("cardText"));
        setTextStyle(text, TextRole::bodySmall);
        column->addWidget(text);
    }
    column->addStretch();

    if (m_canManage) {
        auto *actions = new QHBoxLayout;
        actions->setSpacing(4);
        actions->addStretch();
        QToolButton *edit = cardActionButton(QStringLiteral("Redaktə"), QStringLiteral("edit"));
        edit->setObjectName(QStringLiteral("editButton"));
        QToolButton *remove = cardActionButton(QStringLiteral("Sil"), QStringLiteral("delete"), CardAction::danger);
        remove->setObjectName(QStringLiteral("deleteButton"));
        actions->addWidget(edit);
        actions->addWidget(remove);
        column->addLayout(actions);
        connect(edit, &QToolButton::clicked, this, [this, room] { openForm(room); });
        connect(remove, &QToolButton::clicked, this, [this, room] { removeRoom(room); });
    }
    return frame;
}

QCoro::Task<void> RoomsScreen::openForm(std::optional<Room> room)
{
    // The dialog refreshes the list itself after a save.
    co_await RoomFormDialog::showDialog(this, m_container, std::move(room));
}

QCoro::Task<void> RoomsScreen::removeRoom(Room room)
{
    RemovalTexts texts;
    texts.title = QStringLiteral("Otağı sil");
    texts.question = QStringLiteral("\"%1\" otağını silmək istəyirsən? Bu otağa bağlı dərslər varsa silinmə baş tutmaya "
                                    "bilər.")
                         .arg(room.name);
    texts.noText = QStringLiteral("Geri");
    texts.done = QStringLiteral("Otaq silindi");
    texts.failedPrefix = QStringLiteral("Silmə alınmadı: ");
    RoomsRepository *repository = roomsRepository(m_container);
    auto removal = [repository, uuid = room.uuid] { return repository->remove(uuid); };
    co_await confirmAndRemove(this, roomsController(m_container), std::move(texts), std::move(removal));
}

} // namespace dersova
