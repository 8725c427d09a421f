/*
 * Shows the students in a table and turns its toolbar and row buttons into dialogs, deletions and
 * downloads. The data lives in the shared StudentsController: its stateChanged signal leads to
 * showState(), which hands the loaded items to the table model, while the toolbar and the state
 * view are bound to the same controller. Row buttons come back through runAction(), which picks
 * the handler by the action's id. A handler that touches the screen after a wait checks a QPointer
 * first, because the screen can be destroyed while a dialog or a request is still open.
 */
#include "features/students/students_screen.h"

#include "app/app_container.h"
#include "features/account/account_creation_dialog.h"
#include "features/students/student_form_dialog.h"
#include "features/students/students_controller.h"
#include "features/students/students_providers.h"
#include "features/students/students_table_model.h"
#include "ui/forms/document_download.h"
#include "ui/forms/confirm_dialog.h"
#include "ui/lists/async_state_view.h"
#include "ui/lists/list_toolbar.h"
#include "ui/lists/record_table_view.h"
#include "ui/lists/status_table_screen.h"
#include "ui/theme/stylesheet.h"
#include "ui/widgets/form_field.h"
#include "ui/widgets/snack_bar.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace dersova {

// The namespace must be spelled out: inside the class the bare name finds this same member, which
// would call itself without end.
void StudentsScreen::setFileOpener(FileOpener opener) { dersova::setFileOpener(std::move(opener)); }

StudentsScreen::StudentsScreen(AppContainer &container, QWidget *parent)
    : QWidget(parent), m_container(container), m_controller(studentsController(container)),
      m_model(new StudentsTableModel(container.baseUrl(), this))
{
    setObjectName(QStringLiteral("studentsScreen"));
    setProperty("page", true);

    m_toolbar = new ListToolbar;
    m_toolbar->setSearchPlaceholder(QStringLiteral("Ad, soyad, telefon və ya email..."));
    m_toolbar->setAddAction(QStringLiteral("Yeni tələbə"), QStringLiteral("person_add"));
    m_table = new RecordTableView;
    m_table->setObjectName(QStringLiteral("studentsTable"));
    m_table->setModel(m_model);
    m_state = new AsyncStateView;
    m_state->setEmptyIcon(QStringLiteral("school"));
    m_state->setEmptyTitle(QStringLiteral("Hələ heç bir tələbə əlavə edilməyib"));
    m_state->setEmptyText(QStringLiteral("Yuxarıdakı \"Yeni tələbə\" düyməsini bas"));
    layOutTableScreen(this, m_toolbar, m_state, m_table);
    // Said whenever the list on screen is the local copy, not the server's.
    m_offlineNotice = new QLabel(QString::fromUtf8(kOfflineNoticeText));
    m_offlineNotice->setObjectName(QStringLiteral("offlineNotice"));
    m_offlineNotice->setWordWrap(true);
    setTextStyle(m_offlineNotice, TextRole::bodyMedium);
    setTextTone(m_offlineNotice, TextTone::warning);
    m_offlineNotice->hide();
    // The notice can be inserted only now that layOutTableScreen() has given the screen its
    // layout; index 1 puts it right after the first item.
    if (auto *column = qobject_cast<QVBoxLayout *>(layout()))
        column->insertWidget(1, m_offlineNotice);
    bindStatusToolbar(m_toolbar, m_controller, allStudentStatuses(), studentStatusLabel);

    connect(m_toolbar, &ListToolbar::refreshRequested, this, [this] { m_controller->refresh(); });
    connect(m_toolbar, &ListToolbar::addRequested, this, [this] { addStudent(); });
    connect(m_table, &RecordTableView::actionTriggered, this, &StudentsScreen::runAction);
    connect(m_controller, &ListControllerBase::stateChanged, this, &StudentsScreen::showState);
    // The controller is shared and may already hold a list when the screen is made, in which case
    // no signal announces it, so the first fill is done by hand.
    showState();
    m_state->bindTo(static_cast<ListControllerBase *>(m_controller));
}

// Without a loaded state the total gets no number and the notice is hidden, but the model keeps
// the rows it had.
void StudentsScreen::showState()
{
    const StudentsLoaded *loaded = m_controller->loaded();
    m_toolbar->setTotal(loaded ? std::optional<int>(loaded->total) : std::nullopt);
    m_offlineNotice->setVisible(loaded && loaded->fromLocalCopy);
    if (loaded)
        m_model->setRecords(loaded->items);
}

void StudentsScreen::runAction(const QString &actionId, int row)
{
    // The row comes from the view, so it is checked against the model as it is now; a negative or
    // outdated row does nothing.
    if (row < 0 || row >= m_model->rowCount())
        return;
    // A copy, which the coroutines below take by value in turn: a list reload while a dialog is
    // open cannot change which student is edited or deleted.
    const Student student = m_model->recordAt(row);
    if (actionId == StudentsTableModel::kAccount)
        createAccount(student);
    else if (actionId == StudentsTableModel::kPdf)
        downloadReport(student);
    else if (actionId == StudentsTableModel::kEdit)
        editStudent(student);
    else if (actionId == StudentsTableModel::kDelete)
        deleteStudent(student);
}

QCoro::Task<void> StudentsScreen::addStudent()
{
    QPointer<StudentsScreen> self(this);
    // No student is passed (nullopt), which is what makes this the form for a new one;
    // editStudent() passes the record instead.
    const StudentFormResult result = co_await StudentFormDialog::show(this, m_container, std::nullopt);
    if (self && result == StudentFormResult::saved)
        SnackBar::success(this, QStringLiteral("Tələbə əlavə edildi"), 4000);
}

QCoro::Task<void> StudentsScreen::editStudent(Student student)
{
    QPointer<StudentsScreen> self(this);
    const StudentFormResult result = co_await StudentFormDialog::show(this, m_container, student);
    if (!self)
        co_return;
    // The edit form can end in a login account as well as in a saved record, and each has its own
    // message; with another result nothing is said.
    if (result == StudentFormResult::saved)
        SnackBar::success(this, QStringLiteral("Tələbə yeniləndi"), 4000);
    else if (result == StudentFormResult::accountCreated)
        SnackBar::success(this, QStringLiteral("Login hesabı yaradıldı"), 4000);
}

// Waits twice, for the answer and for the server, and checks the screen after both. The first
// check also protects the read of m_controller that follows it.
QCoro::Task<void> StudentsScreen::deleteStudent(Student student)
{
    QPointer<StudentsScreen> self(this);
    const QString title = QStringLiteral("Tələbəni sil");
    const QString text = student.fullName() + QStringLiteral(" silinsin? Bu əməliyyat geri alına bilməz.");
    const QString no = QStringLiteral("Xeyr");
    const bool confirmed = co_await confirmDestructive(this, title, text, no);
    if (!self || !confirmed)
        co_return;
    const Outcome<void> deleted = co_await m_controller->remove(student.uuid);
    // The name comes from the coroutine's own copy of the student, which outlives the row that has
    // just been removed from the list.
    if (self && deleted.ok())
        SnackBar::success(this, student.fullName() + QStringLiteral(" silindi"));
}

void StudentsScreen::createAccount(const Student &student)
{
    QPointer<StudentsScreen> self(this);
    AccountCreationDialog::showDialog(this, studentsClient(m_container), student.email.value_or(QString()),
                                      student.phone.value_or(QString()), student.fullName(), AccountTarget::student,
                                      student.uuid, [self](bool created) {
                                          // Runs after this method has returned, so it captures
                                          // the guarded pointer and nothing of the student
                                          // reference, which may be gone by then. The list is read
                                          // again only if an account was made.
                                          if (self && created)
                                              self->m_controller->refresh();
                                      });
}

QCoro::Task<void> StudentsScreen::downloadReport(Student student)
{
    // A QCoro task starts when it is created, so the download is already under way when
    // downloadAndOpen() receives it. Nothing of the screen is used after the wait, so no QPointer
    // is needed here.
    co_await downloadAndOpen(this, downloadStudentReport(m_container, student.uuid));
}

} // namespace dersova
