#pragma once
// The administrator's teachers list: search, status filter, total, the table (subjects named from
// the subjects list) and its actions (account, edit, delete).
#include "domain/entities/teacher.h"

#include <QCoro/QCoroTask>
#include <QWidget>

namespace dersova {

class AppContainer;
class AsyncStateView;
class ListToolbar;
class RecordTableView;
class TeachersController;
class TeachersTableModel;

class TeachersScreen : public QWidget {
    Q_OBJECT
public:
    explicit TeachersScreen(AppContainer &container, QWidget *parent = nullptr);

private:
    void showState();
    void showSubjects();
    void runAction(const QString &actionId, int row);
    QCoro::Task<void> addTeacher();
    QCoro::Task<void> editTeacher(Teacher teacher);
    QCoro::Task<void> deleteTeacher(Teacher teacher);
    void createAccount(const Teacher &teacher);

    AppContainer &m_container;
    TeachersController *m_controller;
    ListToolbar *m_toolbar;
    AsyncStateView *m_state;
    RecordTableView *m_table;
    TeachersTableModel *m_model;
};

} // namespace dersova
