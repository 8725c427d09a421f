#pragma once
// The administrator's students list: search, status filter, total, the table and its actions.
#include "domain/entities/student.h"
#include "ui/forms/document_download.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>

class QLabel;

namespace dersova {

class AppContainer;
class AsyncStateView;
class ListToolbar;
class RecordTableView;
class StudentsController;
class StudentsTableModel;

class StudentsScreen : public QWidget {
    Q_OBJECT
public:
    // Shown above the table while it holds the local copy (the server could not be reached).
    static constexpr const char *kOfflineNoticeText = "Server əlçatan deyil: yerli nüsxə göstərilir";

    explicit StudentsScreen(AppContainer &container, QWidget *parent = nullptr);

    // Opens a downloaded file with the system's program; false when it could not. Tests replace
    // it; an empty opener puts the system's back.
    using FileOpener = dersova::FileOpener;
    static void setFileOpener(FileOpener opener);

    // Downloads the student's report behind a progress the user cannot dismiss, then opens it;
    // either failure is shown in a red bar.
    QCoro::Task<void> downloadReport(Student student);

private:
    void showState();
    void runAction(const QString &actionId, int row);
    QCoro::Task<void> addStudent();
    QCoro::Task<void> editStudent(Student student);
    QCoro::Task<void> deleteStudent(Student student);
    void createAccount(const Student &student);

    AppContainer &m_container;
    StudentsController *m_controller;
    ListToolbar *m_toolbar;
    QLabel *m_offlineNotice = nullptr;
    AsyncStateView *m_state;
    RecordTableView *m_table;
    StudentsTableModel *m_model;
};

} // namespace dersova
