/*
 * Shows the teachers table and carries out what the user asks of it. Controller state flows
 * through showState() into the toolbar total and the table model, while the subjects list arrives
 * separately through showSubjects(), so either may come first. Row buttons enter at runAction(),
 * which picks the teacher and hands it to an edit, delete or account step. Those steps wait for
 * dialogs or the server, and each checks that the screen still exists before touching it again.
 */
#include "features/teachers/teachers_screen.h"

#include "app/app_container.h"
#include "features/account/account_creation_dialog.h"
#include "features/subjects/subjects_providers.h"
#include "features/teachers/teacher_form_dialog.h"
#include "features/teachers/teachers_controller.h"
#include "features/teachers/teachers_providers.h"
#include "features/teachers/teachers_table_model.h"
#include "ui/forms/confirm_dialog.h"
#include "ui/lists/async_state_view.h"
#include "ui/lists/list_toolbar.h"
#include "ui/lists/record_table_view.h"
#include "ui/lists/status_table_screen.h"
#include "ui/widgets/snack_bar.h"

#include <QPointer>

namespace dersova {

// The signals are connected before ensureStarted(), so a change reported during the start is not
// missed. showSubjects() and showState() are then called once by hand, because data that was
// already loaded when the screen opened sends no new signal.
TeachersScreen::TeachersScreen(AppContainer &container, QWidget *parent)
    : QWidget(parent), m_container(container), m_controller(teachersController(container)),
      m_model(new TeachersTableModel(container.baseUrl(), this))
{
    setObjectName(QStringLiteral("teachersScreen"));
    setProperty("page", true);

    m_toolbar = new ListToolbar;
    m_toolbar->setSearchPlaceholder(QStringLiteral("Ad, soyad, telefon, email..."));
    m_toolbar->setAddAction(QStringLiteral("Yeni müəllim"), QStringLiteral("person_add"));
    m_table = new RecordTableView;
    m_table->setObjectName(QStringLiteral("teachersTable"));
    m_table->setModel(m_model);
    m_state = new AsyncStateView;
    m_state->setEmptyIcon(QStringLiteral("person"));
    m_state->setEmptyTitle(QStringLiteral("Hələ heç bir müəllim əlavə edilməyib"));
    m_state->setEmptyText(QStringLiteral("Yuxarıdakı \"Yeni müəllim\" düyməsini bas"));
    layOutTableScreen(this, m_toolbar, m_state, m_table);
    bindStatusToolbar(m_toolbar, m_controller, allTeacherStatuses(), teacherStatusLabel, 180);

    connect(m_toolbar, &ListToolbar::refreshRequested, this, [this] {
        // The subject names come from a list of their own, which the controller's refresh() call
        // here does not name, so the button drops both.
        invalidateSubjectsList(m_container);
        m_controller->refresh();
    });
    connect(m_toolbar, &ListToolbar::addRequested, this, [this] { addTeacher(); });
    connect(m_table, &RecordTableView::actionTriggered, this, &TeachersScreen::runAction);
    connect(m_controller, &ListControllerBase::stateChanged, this, &TeachersScreen::showState);
    AsyncValue<QList<Subject>> *subjects = subjectsList(container);
    connect(subjects, &AsyncValueBase::changed, this, &TeachersScreen::showSubjects);
    subjects->ensureStarted();
    showSubjects();
    showState();
    m_state->bindTo(static_cast<ListControllerBase *>(m_controller));
}

void TeachersScreen::showState()
{
    const TeachersLoaded *loaded = m_controller->loaded();
    // No total is passed until a page is loaded, which keeps "not known yet" apart from a real 0.
    m_toolbar->setTotal(loaded ? std::optional<int>(loaded->total) : std::nullopt);
    // Without loaded data the model is left alone and keeps the rows it had.
    if (!loaded)
        return;
    m_model->setRecords(loaded->items);
    // The subjects' names failed with the list (the server was away, say): now that the list has
    // come back, so may they.
    AsyncValue<QList<Subject>> *subjects = subjectsList(m_container);
    // This cannot run in a circle: a change of the subjects calls showSubjects(), not showState(),
    // so another try waits for the next change of the teachers' state.
    if (subjects->hasError())
        subjects->invalidate();
}

void TeachersScreen::showSubjects()
{
    const AsyncValue<QList<Subject>> *subjects = subjectsList(m_container);
    m_model->setSubjects(subjects->hasData() ? subjects->value() : std::nullopt);
}

void TeachersScreen::runAction(const QString &actionId, int row)
{
    // The row comes from the view, so it is checked against the model's present size before
    // recordAt() uses it.
    if (row < 0 || row >= m_model->rowCount())
        return;
    // A local copy, which ends with this method. editTeacher() and deleteTeacher() take their
    // teacher by value, since a reference would dangle once they suspend and this method returns.
    const Teacher teacher = m_model->recordAt(row);
    if (actionId == TeachersTableModel::kAccount)
        createAccount(teacher);
    else if (actionId == TeachersTableModel::kEdit)
        editTeacher(teacher);
    else if (actionId == TeachersTableModel::kDelete)
        deleteTeacher(teacher);
}

QCoro::Task<void> TeachersScreen::addTeacher()
{
    // The screen may be destroyed while the form is open; the guarded pointer then turns null and
    // the message is skipped.
    QPointer<TeachersScreen> self(this);
    const TeacherFormResult result = co_await TeacherFormDialog::show(this, m_container, std::nullopt);
    if (self && result == TeacherFormResult::saved)
        SnackBar::success(this, QStringLiteral("Müəllim əlavə edildi"), 4000);
}

QCoro::Task<void> TeachersScreen::editTeacher(Teacher teacher)
{
    QPointer<TeachersScreen> self(this);
    const TeacherFormResult result = co_await TeacherFormDialog::show(this, m_container, teacher);
    if (!self)
        co_return;
    if (result == TeacherFormResult::saved)
        SnackBar::success(this, QStringLiteral("Müəllim yeniləndi"), 4000);
}

QCoro::Task<void> TeachersScreen::deleteTeacher(Teacher teacher)
{
    QPointer<TeachersScreen> self(this);
    const QString title = QStringLiteral("Müəllimi sil");
    const QString text = teacher.fullName() + QStringLiteral(" silinsin?");
    const QString no = QStringLiteral("Xeyr");
    const bool confirmed = co_await confirmDestructive(this, title, text, no);
    if (!self || !confirmed)
        co_return;
    // Reached only after a yes. The teacher lives in the coroutine's own frame, so its uuid and
    // name are still valid after both waits.
    const Outcome<void> deleted = co_await m_controller->remove(teacher.uuid);
    if (self && deleted.ok())
        SnackBar::success(this, teacher.fullName() + QStringLiteral(" silindi"), 4000);
}

void TeachersScreen::createAccount(const Teacher &teacher)
{
    QPointer<TeachersScreen> self(this);
    AccountCreationDialog::showDialog(this, teachersClient(m_container), teacher.email.value_or(QString()),
                                      teacher.phone.value_or(QString()), teacher.fullName(), AccountTarget::teacher,
                                      teacher.uuid, [self](bool created) {
                                          if (!self || !created)
                                              return;
                                          // The account is made through the client and not the
                                          // controller, so the pickers' list and this screen's
                                          // list are both renewed here. The callback holds only
                                          // the guarded pointer, which it tests before use.
                                          invalidateTeachersList(self->m_container);
                                          self->m_controller->refresh();
                                      });
}

} // namespace dersova
