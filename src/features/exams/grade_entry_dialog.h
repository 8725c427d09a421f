#pragma once
// The grades of one exam: a score and an optional comment per student of the exam's group,
// saved in one request.
//
//   const bool saved = co_await GradeEntryDialog::showDialog(this, container, exam);
//
// A stored score is shown as it is (87.5 stays 87.5) and sent back unchanged.
// Object names: "gradeEntryDialog", "gradeBanner", "gradesLoading", "gradesError", "gradesEmpty",
// "gradeRow" (each with "scoreField", "commentField"), and those of the form base.
#include "domain/entities/exam.h"
#include "ui/forms/record_form_dialog.h"

#include <QList>

class QLabel;
class QLineEdit;

namespace dersova {

class AppContainer;

class GradeEntryDialog : public RecordFormDialog {
    Q_OBJECT
public:
    GradeEntryDialog(AppContainer &container, Exam exam, QWidget *parent = nullptr);

    // Opens the dialog and waits; true after a save (the server's message, or "Qiymətlər yadda
    // saxlandı", then shows over `parent`).
    static QCoro::Task<bool> showDialog(QWidget *parent, AppContainer &container, Exam exam);

    bool stored() const { return m_stored; }
    QString savedMessage() const { return m_message; }
    // True once the grade sheet has arrived.
    bool isLoaded() const { return m_loaded; }

private:
    struct Row {
        GradeRow grade;
        QLineEdit *score;
        QLineEdit *comment;
    };
    QCoro::Task<void> loadSheet();
    void showRows(const QList<GradeRow> &rows);
    QCoro::Task<SubmitResult> save();

    AppContainer &m_container;
    Exam m_exam;
    double m_max;
    QWidget *m_loading;
    QLabel *m_error;
    QLabel *m_empty;
    QWidget *m_rowsHost;
    QList<Row> m_rows;
    bool m_loaded = false;
    bool m_stored = false;
    QString m_loadError;
    QString m_message;
};

} // namespace dersova
