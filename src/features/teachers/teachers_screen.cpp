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
#include "ui/theme/stylesheet.h"
#include "ui/widgets/form_field.h"
#include "ui/widgets/snack_bar.h"

#include <QPointer>
#include <QVBoxLayout>

namespace dersova {

namespace {

const QString kStatusFilter = QStringLiteral("statusFilter");

} // namespace

TeachersScreen::TeachersScreen(AppContainer &container, QWidget *parent)
    : QWidget(parent), m_container(container), m_controller(teachersController(container)),
      m_model(new TeachersTableModel(container.baseUrl(), this))
{
    setObjectName(QStringLiteral("teachersScreen"));
    setProperty("page", true);

    m_toolbar = new ListToolbar;
    m_toolbar->setSearchPlaceholder(QStringLiteral("Ad, soyad, telefon, email..."));
    QList<FilterItem> statuses{{QStringLiteral("Hamısı"), {}}};
    for (TeacherStatus s : allTeacherStatuses())
        statuses.append({teacherStatusLabel(s), int(s)});
    m_toolbar->addFilter(kStatusFilter, QStringLiteral("Status"), statuses, 180);
    m_toolbar->setAddAction(QStringLiteral("Yeni müəllim"), QStringLiteral("person_add"));

    m_table = new RecordTableView;
    m_table->setObjectName(QStringLiteral("teachersTable"));
    m_table->setModel(m_model);
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("teachersTableCard"));
    makeCard(card);
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(4, 4, 4, 4);
    cardLayout->addWidget(m_table);

    m_state = new AsyncStateView;
    m_state->setEmptyIcon(QStringLiteral("person"));
    m_state->setEmptyTitle(QStringLiteral("Hələ heç bir müəllim əlavə edilməyib"));
    m_state->setEmptyText(QStringLiteral("Yuxarıdakı \"Yeni müəllim\" düyməsini bas"));
    m_state->setContent(card);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(m_toolbar);
    layout->addWidget(m_state, 1);

    restoreQuery();
    connect(m_toolbar, &ListToolbar::searchChanged, this, [this](const QString &text) { m_controller->search(text); });
    connect(m_toolbar, &ListToolbar::filterChanged, this, [this](const QString &, const QVariant &data) {
        m_controller->filterByStatus(data.isValid() ? std::optional<TeacherStatus>(TeacherStatus(data.toInt())) : std::nullopt);
    });
    connect(m_toolbar, &ListToolbar::refreshRequested, this, [this] {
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

// The controller outlives the screen: coming back shows the search and filter its list was
// asked for, so the box and the list never disagree.
void TeachersScreen::restoreQuery()
{
    const TeachersQuery &query = m_controller->requestedQuery();
    m_toolbar->setSearchText(query.search.value_or(QString()));
    if (auto *filter = findChild<FormComboField *>(kStatusFilter)) {
        const QSignalBlocker quiet(filter);
        if (!query.status || !filter->setCurrentData(int(*query.status)))
            filter->setCurrentIndex(0);
    }
}

void TeachersScreen::showState()
{
    const TeachersLoaded *loaded = m_controller->loaded();
    m_toolbar->setTotal(loaded ? std::optional<int>(loaded->total) : std::nullopt);
    if (loaded)
        m_model->setRecords(loaded->items);
}

void TeachersScreen::showSubjects()
{
    const AsyncValue<QList<Subject>> *subjects = subjectsList(m_container);
    m_model->setSubjects(subjects->hasData() ? subjects->value() : std::nullopt);
}

void TeachersScreen::runAction(const QString &actionId, int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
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
    const Outcome<void> deleted = co_await m_controller->remove(teacher.uuid);
    if (self && deleted.ok())
        SnackBar::success(this, teacher.fullName() + QStringLiteral(" silindi"));
}

void TeachersScreen::createAccount(const Teacher &teacher)
{
    QPointer<TeachersScreen> self(this);
    AccountCreationDialog::showDialog(this, teachersClient(m_container), teacher.email.value_or(QString()),
                                      teacher.phone.value_or(QString()), teacher.fullName(), AccountTarget::teacher,
                                      teacher.uuid, [self](bool created) {
                                          if (!self || !created)
                                              return;
                                          invalidateTeachersList(self->m_container);
                                          self->m_controller->refresh();
                                      });
}

} // namespace dersova
