/*
 * Shows the groups as a table and runs the toolbar's and the rows' actions. The controller comes
 * from the container and outlasts the screen; its stateChanged signal leads to showState, which
 * copies the loaded page into the model. A click on a row button arrives as an action id and a row
 * number, and runAction turns these into a record and starts the matching coroutine. Those
 * coroutines wait on dialogs or the server, so the ones that touch the screen afterwards first
 * check that it still exists.
 */
#include "features/groups/groups_screen.h"

#include "core/format/formatters.h"
#include "features/groups/group_form_dialog.h"
#include "features/groups/group_members_dialog.h"
#include "features/groups/groups_controller.h"
#include "features/groups/groups_providers.h"
#include "ui/forms/confirm_dialog.h"
#include "ui/forms/document_download.h"
#include "ui/lists/async_state_view.h"
#include "ui/lists/list_toolbar.h"
#include "ui/lists/record_table_model.h"
#include "ui/lists/record_table_view.h"
#include "ui/lists/status_table_screen.h"
#include "ui/theme/stylesheet.h"
#include "ui/widgets/snack_bar.h"

#include <QPointer>
#include <QVBoxLayout>

namespace dersova {

namespace {

const QString kDash = QStringLiteral("—");

using Item = GroupListItem;
using Column = RecordColumn<Item>;

// The table's columns from left to right; each takes its text from the record by a small function,
// so a new column needs no change in the model.
QList<Column> columns()
{
    Column name = makeColumn<Item>(QStringLiteral("Qrup"), [](const Item &g) { return g.group.name; }, ColumnWidth::stretch(150));
    // A group without a level gives an empty second line, whereas a missing room shows a dash.
    name.secondLine = [](const Item &g) { return g.group.level.value_or(QString()); };
    name.emphasised = true;
    Column subject = makeColumn<Item>(QStringLiteral("Fənn"), [](const Item &g) { return g.subjectName; }, ColumnWidth::stretch(110));
    Column teacher = makeColumn<Item>(QStringLiteral("Müəllim"), [](const Item &g) { return g.teacherName; },
                                      ColumnWidth::stretch(130));
    Column room = makeColumn<Item>(QStringLiteral("Otaq"), [](const Item &g) { return g.roomName.value_or(kDash); },
                                   ColumnWidth::stretch(80));
    // The students in bold, the capacity muted after them.
    Column seats = makeColumn<Item>(QStringLiteral("Tutum / Tələbə"), [](const Item &g) { return QString::number(g.studentsCount); },
                                    ColumnWidth::fixed(120));
    seats.emphasised = true;
    // With 12 students and room for 15 the cell reads "12 / 15": the column's own text is the 12,
    // this adds the rest.
    seats.trailing = [](const Item &g) { return QStringLiteral(" / %1").arg(g.group.maxCapacity); };
    Column fee = makeColumn<Item>(QStringLiteral("Aylıq"), [](const Item &g) { return formatAmountAzn(g.group.monthlyFee); },
                                  ColumnWidth::fixed(100));
    // No text function here: the cell's content is the chip set below.
    Column status = makeColumn<Item>(QStringLiteral("Status"), {}, ColumnWidth::fixed(130));
    status.chip = [](const Item &g) {
        return std::optional<TableChip>(TableChip{groupStatusLabel(g.group.status), GroupsScreen::statusColor(g.group.status)});
    };
    return {name, subject, teacher, room, seats, fee, status};
}

} // namespace

GroupsScreen::GroupsScreen(AppContainer &container, QWidget *parent)
    : QWidget(parent), m_container(container), m_controller(groupsController(container))
{
    setObjectName(QStringLiteral("groupsScreen"));
    setProperty("page", true);
    // The ids given to the actions are the same constants runAction compares with; an action added
    // here does nothing until it has a branch there.
    m_model = new RecordTableModel<GroupListItem>(
        columns(),
        {makeAction<Item>(kMembers, QStringLiteral("groups"), QStringLiteral("Tələbələr"), ActionTone::brand),
         makeAction<Item>(kPdf, QStringLiteral("picture_as_pdf"), QStringLiteral("Davamiyyət PDF")),
         makeAction<Item>(kEdit, QStringLiteral("edit"), QStringLiteral("Redaktə")),
         makeAction<Item>(kDelete, QStringLiteral("delete"), QStringLiteral("Sil"), ActionTone::danger)},
        this);

    m_toolbar = new ListToolbar;
    m_toolbar->setSearchPlaceholder(QStringLiteral("Qrup adı və ya səviyyə..."));
    m_toolbar->setAddAction(QStringLiteral("Yeni qrup"), QStringLiteral("group_add"));
    m_table = new RecordTableView;
    m_table->setObjectName(QStringLiteral("groupsTable"));
    m_table->setModel(m_model);
    m_state = new AsyncStateView;
    m_state->setEmptyIcon(QStringLiteral("group_work"));
    m_state->setEmptyTitle(QStringLiteral("Hələ heç bir qrup yaradılmayıb"));
    m_state->setEmptyText(QStringLiteral("\"Yeni qrup\" düyməsinə bas"));
    layOutTableScreen(this, m_toolbar, m_state, m_table);
    bindStatusToolbar(m_toolbar, m_controller, allGroupStatuses(), groupStatusLabel);

    connect(m_toolbar, &ListToolbar::refreshRequested, this, [this] { m_controller->refresh(); });
    connect(m_toolbar, &ListToolbar::addRequested, this, [this] { addGroup(); });
    connect(m_table, &RecordTableView::actionTriggered, this, &GroupsScreen::runAction);
    connect(m_controller, &ListControllerBase::stateChanged, this, &GroupsScreen::showState);
    // The controller may have loaded before this screen was built, and then no stateChanged is
    // due; without this call the table would stay empty until the next change.
    showState();
    m_state->bindTo(static_cast<ListControllerBase *>(m_controller));
}

QColor GroupsScreen::statusColor(GroupStatus status)
{
    switch (status) {
    case GroupStatus::active: return fixedColor(FixedColors::success);
    case GroupStatus::completed: return fixedColor(FixedColors::indigo);
    case GroupStatus::paused: return fixedColor(FixedColors::warning);
    }
    // Reached only by a value outside the three above; the result is an invalid QColor.
    return {};
}

// While nothing is loaded (a first load or an error) the total is cleared, but the model keeps its
// last rows; only a loaded state replaces them.
void GroupsScreen::showState()
{
    const GroupsLoaded *loaded = m_controller->loaded();
    m_toolbar->setTotal(loaded ? std::optional<int>(loaded->total) : std::nullopt);
    if (loaded)
        m_model->setRecords(loaded->items);
}

void GroupsScreen::runAction(const QString &actionId, int row)
{
    // The number must fit the model as it is now, since recordAt is called with it next.
    if (row < 0 || row >= m_model->rowCount())
        return;
    // A copy, not a reference: the actions go on after this method returns, and a reload in the
    // meantime may replace the model's rows.
    const GroupListItem item = m_model->recordAt(row);
    if (actionId == kMembers)
        showMembers(item);
    else if (actionId == kPdf)
        downloadAttendance(item);
    else if (actionId == kEdit)
        editGroup(item);
    else if (actionId == kDelete)
        deleteGroup(item);
}

QCoro::Task<void> GroupsScreen::addGroup()
{
    // Nothing follows the wait, so this needs no check that the screen is still there; the same
    // holds for editGroup.
    co_await GroupFormDialog::showDialog(this, m_container, std::nullopt);
}

QCoro::Task<void> GroupsScreen::editGroup(GroupListItem item)
{
    co_await GroupFormDialog::showDialog(this, m_container, item);
}

// Asks first, then removes through the controller. The item is taken by value because its uuid and
// name are needed after the waits, when the row may be gone from the table.
QCoro::Task<void> GroupsScreen::deleteGroup(GroupListItem item)
{
    // Becomes null if the screen is destroyed during a wait; it is tested after each one, before
    // any member is used.
    QPointer<GroupsScreen> self(this);
    const QString title = QStringLiteral("Qrupu sil");
    const QString text = item.group.name + QStringLiteral(" silinsin?");
    const QString no = QStringLiteral("Xeyr");
    const bool confirmed = co_await confirmDestructive(this, title, text, no);
    if (!self || !confirmed)
        co_return;
    // A failure shows in place of the list, with "Yenidən cəhd et".
    const Outcome<void> deleted = co_await m_controller->remove(item.group.uuid);
    // The controller is not touched after this wait, so only the message depends on the screen
    // still being open.
    if (self && deleted.ok())
        SnackBar::success(this, item.group.name + QStringLiteral(" silindi"));
}

// The dialog changes memberships without going through this controller, so the list cannot know of
// them. It is therefore loaded again after every close, even when nothing was changed.
QCoro::Task<void> GroupsScreen::showMembers(GroupListItem item)
{
    QPointer<GroupsScreen> self(this);
    const QString title = item.group.name + QStringLiteral(" (") + item.subjectName + QLatin1Char(')');
    co_await GroupMembersDialog::showDialog(this, m_container, item.group, title);
    if (self)
        m_controller->refresh();  // the student counts
}

QCoro::Task<void> GroupsScreen::downloadAttendance(GroupListItem item)
{
    // The download's task is created here and handed over; waiting for it and opening the file are
    // left to downloadAndOpen.
    co_await downloadAndOpen(this, downloadGroupAttendance(m_container, item.group.uuid));
}

} // namespace dersova
