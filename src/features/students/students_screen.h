#pragma once
// The administrator's students list: search, status filter, total, the table and its actions.
#include "domain/entities/student.h"

#include <QCoro/QCoroTask>
#include <QTimer>
#include <QWidget>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTableView;
class QToolButton;

namespace dersova {

class AppContainer;
class FormComboField;
class FormField;
class StudentsController;
class StudentsTableModel;

class StudentsScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSearchDelayMs = 400;

    explicit StudentsScreen(AppContainer &container, QWidget *parent = nullptr);

private:
    void render();
    void fillRowWidgets();
    QCoro::Task<void> addStudent();
    QCoro::Task<void> editStudent(Student student);
    QCoro::Task<void> deleteStudent(Student student);
    QCoro::Task<void> createAccount(Student student);
    QCoro::Task<void> downloadReport(Student student);

    AppContainer &m_container;
    StudentsController *m_controller;
    StudentsTableModel *m_model;
    QTimer m_searchTimer;
    FormField *m_search;
    FormComboField *m_status;
    QLabel *m_total;
    QStackedWidget *m_body;
    QWidget *m_loadingView;
    QWidget *m_errorView;
    QLabel *m_errorMessage;
    QWidget *m_emptyView;
    QTableView *m_table;
};

} // namespace dersova
