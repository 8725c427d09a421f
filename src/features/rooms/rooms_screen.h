#pragma once
// The centre's rooms: a grid of cards that follows the window's width, with the total, a refresh,
// and for administrators adding, editing and deleting. An inactive room shows a "Deaktiv" badge.
// Object names: "roomsScreen", the toolbar's and the state view's own, "roomCard" with
// "cardTitle", "cardCapacity", "inactiveBadge", "cardText", "editButton", "deleteButton".
#include "domain/entities/room.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QWidget>

#include <optional>

namespace dersova {

class AppContainer;
class AsyncStateView;
class CardGrid;
class ListToolbar;

class RoomsScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCardMaxWidth = 320;
    static constexpr int kCardMaxHeight = 140;

    // canManage: the add, edit and delete actions are offered (administrators).
    explicit RoomsScreen(AppContainer &container, bool canManage = true, QWidget *parent = nullptr);

private:
    void showCards();
    QWidget *card(const Room &room);
    QCoro::Task<void> openForm(std::optional<Room> room);
    QCoro::Task<void> removeRoom(Room room);

    AppContainer &m_container;
    bool m_canManage;
    ListToolbar *m_toolbar;
    AsyncStateView *m_state;
    CardGrid *m_grid;
    QList<Room> m_shown;
};

} // namespace dersova
