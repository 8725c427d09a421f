#pragma once
// The centre's subjects: a card per subject in the server's order, with the total, a refresh, and
// for administrators adding, editing and deleting.
// Object names: "subjectsScreen", the toolbar's and the state view's own, "subjectCard" with
// "cardTitle", "cardText", "editButton", "deleteButton".
#include "domain/entities/subject.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QWidget>

#include <optional>

namespace dersova {

class AppContainer;
class AsyncStateView;
class CardGrid;
class ListToolbar;

class SubjectsScreen : public QWidget {
    Q_OBJECT
public:
    // canManage: the add, edit and delete actions are offered (administrators).
    explicit SubjectsScreen(AppContainer &container, bool canManage = true, QWidget *parent = nullptr);

private:
    void showCards();
    QWidget *card(const Subject &subject);
    QCoro::Task<void> openForm(std::optional<Subject> subject);
    QCoro::Task<void> removeSubject(Subject subject);

    AppContainer &m_container;
    bool m_canManage;
    ListToolbar *m_toolbar;
    AsyncStateView *m_state;
    CardGrid *m_grid;
    QList<Subject> m_shown;
};

} // namespace dersova
