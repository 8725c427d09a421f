#pragma once
// Moves active students in and out of a group: the members on the left (each with a remove
// button, asked first), the active students not in the group on the right (each with an add
// button). The right side asks the server: without a search the newest 200 active students,
// with one (400 ms after typing stops) the active students it matches, so every active student
// can be found however many there are; the search survives reloads. Loads once when opened; the
// refresh button loads again. Failures are said in a red bar and the lists keep what they showed.
// Object names: "groupMembersDialog", "membersRefresh", "closeButton", "membersPanel",
// "candidatesPanel", "candidateSearch", "membersLoading", rows "memberRow" / "candidateRow" with
// "removeMemberButton" / "addMemberButton", the empty lines "emptyText".
#include "domain/entities/group.h"
#include "domain/entities/student.h"

#include "domain/repositories/students_repository.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QTimer>

class QLabel;
class QStackedWidget;
class QToolButton;

namespace dersova {

class AppContainer;
class FormField;

class GroupMembersDialog : public QDialog {
    Q_OBJECT
public:
    // title: what names the group in the header ("Riyaziyyat A-1 (Riyaziyyat)").
    GroupMembersDialog(AppContainer &container, Group group, const QString &title, QWidget *parent = nullptr);

    // Opens the dialog and waits until it is closed.
    static QCoro::Task<void> showDialog(QWidget *parent, AppContainer &container, Group group, QString title);

    static constexpr int kCandidatesPerRequest = 200;
    static const QString kNoSearchMatch;

    // Reads the members and the candidates for the search again.
    QCoro::Task<void> loadAll();
    // Asks for the active students the search text matches (all of them when it is blank).
    QCoro::Task<void> searchCandidates();
    QCoro::Task<void> addMember(Student student);
    QCoro::Task<void> removeMember(Student student);

    const QList<Student> &members() const { return m_members; }
    const QList<Student> &candidates() const { return m_candidates; }
    // The candidates shown: those of the last answer that are not members.
    QList<Student> shownCandidates() const { return m_candidates; }
    bool isLoading() const { return m_loading; }
    // The search the shown candidates answer (trimmed; empty: none).
    QString candidatesSearch() const { return m_candidatesSearch; }

private:
    // Runs a membership change; then loads again and says `done` (green), or says the failure (red).
    QCoro::Task<void> change(QCoro::Task<void> request, QString done, int durationMs);
    void setLoading(bool loading);
    StudentsQuery candidatesQuery(const QString &search) const;
    // The answered students less the members.
    void updateCandidates();
    void rebuildMembers();
    void rebuildCandidates();

    AppContainer &m_container;
    Group m_group;
    QList<Student> m_members;
    QList<Student> m_answered;  // the active students of the last candidates answer
    QList<Student> m_candidates;
    QString m_candidatesSearch;
    quint64 m_candidatesGeneration = 0;
    bool m_loading = false;
    QTimer m_searchTimer;

    QToolButton *m_refresh;
    QStackedWidget *m_pages;
    QLabel *m_membersTitle;
    QLabel *m_candidatesTitle;
    QWidget *m_membersList;
    QWidget *m_candidatesList;
    FormField *m_search;
};

} // namespace dersova
