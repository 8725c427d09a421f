#pragma once
// The centre's subjects: a card per subject in the server's order, with the total, a refresh, and
// for administrators adding, editing and deleting.
// Object names: "subjectsScreen", those of the card list, "subjectCard" with "cardTitle",
// "cardText", "editButton", "deleteButton".
#include "domain/entities/subject.h"
#include "ui/lists/card_list_screen.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace dersova {

class AppContainer;

class SubjectsScreen : public CardListScreen<Subject> {
    Q_OBJECT
public:
    // canManage: the add, edit and delete actions are offered (administrators).
    explicit SubjectsScreen(AppContainer &container, bool canManage = true, QWidget *parent = nullptr);

protected:
    QWidget *makeCard(const Subject &subject) override;

private:
    QCoro::Task<void> openForm(std::optional<Subject> subject);
    QCoro::Task<void> removeSubject(Subject subject);

    AppContainer &m_container;
};

} // namespace dersova
