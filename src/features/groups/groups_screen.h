#pragma once
// The administrator's groups list: search, status filter, total, the table and its actions
// (members, attendance PDF, edit, delete).
// Object names: "groupsScreen", "groupsTable", and the row actions "membersButton", "pdfButton",
// "editButton", "deleteButton".
#include "domain/entities/group.h"

#include <QCoro/QCoroTask>
#include <QWidget>

namespace dersova {

class AppContainer;
class AsyncStateView;
class GroupsController;
class ListToolbar;
class RecordTableView;
template<typename T>
class RecordTableModel;

class GroupsScreen : public QWidget {
    Q_OBJECT
public:
    static inline const QString kMembers = QStringLiteral("membersButton");
    static inline const QString kPdf = QStringLiteral("pdfButton");
    static inline const QString kEdit = QStringLiteral("editButton");
    static inline const QString kDelete = QStringLiteral("deleteButton");

    explicit GroupsScreen(AppContainer &container, QWidget *parent = nullptr);

    // The chip colour of a status.
    static QColor statusColor(GroupStatus status);

    QCoro::Task<void> addGroup();
    QCoro::Task<void> editGroup(GroupListItem item);
    QCoro::Task<void> deleteGroup(GroupListItem item);
    QCoro::Task<void> showMembers(GroupListItem item);
    QCoro::Task<void> downloadAttendance(GroupListItem item);

private:
    void showState();
    void runAction(const QString &actionId, int row);

    AppContainer &m_container;
    GroupsController *m_controller;
    ListToolbar *m_toolbar;
    AsyncStateView *m_state;
    RecordTableView *m_table;
    RecordTableModel<GroupListItem> *m_model;
};

} // namespace dersova
