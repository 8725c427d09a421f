#pragma once
// Moves active students in and out of a group: the members on the left (each with a remove
// button, asked first), the active students not in the group on the right (each with an add
// button) under a filter by name or phone that survives reloads. Loads once when opened; the
// refresh button loads again. Failures are said in a red bar and the lists keep what they showed.
// Object names: "groupMembersDialog", "membersRefresh", "closeButton", "membersPanel",
// "candidatesPanel", "candidateSearch", "membersLoading", rows "memberRow" / "candidateRow" with
// "removeMemberButton" / "addMemberButton".
#include "domain/entities/group.h"
#include "domain/entities/student.h"

#include <QCoro/QCoroTask>
#include <QDialog>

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

    // Reads the members and the newest 200 active students again.
    QCoro::Task<void> loadAll();
    QCoro::Task<void> addMember(Student student);
    QCoro::Task<void> removeMember(Student student);

    const QList<Student> &members() const { return m_members; }
    const QList<Student> &candidates() const { return m_candidates; }
    // The candidates the filter lets through.
    QList<Student> shownCandidates() const;
    bool isLoading() const { return m_loading; }

    // Whether a student passes the filter: the full name contains it ignoring case, or the phone
    // contains it as typed.
    static bool matches(const Student &student, const QString &filter);

private:
    // Runs a membership change; then loads again and says `done` (green), or says the failure (red).
    QCoro::Task<void> change(QCoro::Task<void> request, QString done, int durationMs);
    void setLoading(bool loading);
    void rebuildMembers();
    void rebuildCandidates();

    AppContainer &m_container;
    Group m_group;
    QList<Student> m_members;
    QList<Student> m_candidates;
    bool m_loading = false;

    QToolButton *m_refresh;
    QStackedWidget *m_pages;
    QLabel *m_membersTitle;
    QLabel *m_candidatesTitle;
    QWidget *m_membersList;
    QWidget *m_candidatesList;
    FormField *m_search;
};

} // namespace dersova
