#pragma once
// The centre's rooms: a grid of cards that follows the window's width, with the total, a refresh,
// and for administrators adding, editing and deleting. An inactive room shows a "Deaktiv" badge.
// Object names: "roomsScreen", those of the card list, "roomCard" with "cardTitle",
// "cardCapacity", "inactiveBadge", "cardText", "editButton", "deleteButton".
#include "domain/entities/room.h"
#include "ui/lists/card_list_screen.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace dersova {

class AppContainer;

class RoomsScreen : public CardListScreen<Room> {
    Q_OBJECT
public:
    static constexpr int kCardMaxWidth = 320;
    static constexpr int kCardMaxHeight = 140;

    // canManage: the add, edit and delete actions are offered (administrators).
    explicit RoomsScreen(AppContainer &container, bool canManage = true, QWidget *parent = nullptr);

protected:
    QWidget *makeCard(const Room &room) override;

private:
    QCoro::Task<void> openForm(std::optional<Room> room);
    QCoro::Task<void> removeRoom(Room room);

    AppContainer &m_container;
};

} // namespace dersova
