/*
 * Shows a group's members beside the active students who could join, and moves students between
 * the two. loadAll() reads both lists, searchCandidates() only the second; updateCandidates() then
 * derives m_candidates from m_members and m_answered, and the rebuild methods make the rows anew
 * from that state. A row's button leads to addMember() or removeMember(), which both end in
 * change(): it sends the request, reloads and reports. m_candidatesGeneration decides which of
 * several overlapping candidate answers counts, and m_loading keeps loads from overlapping.
 */
#include "features/groups/group_members_dialog.h"

#include "core/errors/outcome.h"
#include "core/utils/signal_or_end.h"
#include "domain/repositories/groups_repository.h"
#include "domain/repositories/students_repository.h"
#include "features/groups/groups_providers.h"
#include "features/students/students_providers.h"
#include "ui/forms/confirm_dialog.h"
#include "ui/icons/icons.h"
#include "ui/lists/list_toolbar.h"
#include "ui/lists/card_parts.h"
#include "ui/theme/stylesheet.h"
#include "ui/widgets/avatar_with_fallback.h"
#include "ui/widgets/form_field.h"
#include "ui/widgets/progress_ring.h"
#include "ui/widgets/snack_bar.h"

#include <QCoro/QCoroSignal>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QSet>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace dersova {

namespace {

// One student: initial avatar, full name, phone under it, and the panel's button.
QWidget *studentRow(const Student &s, QToolButton *button, const QString &name)
{
    auto *row = new QWidget;
    row->setObjectName(name);
    // A student without an id is marked 0 here; addMember() and removeMember() do nothing for such
    // a student.
    row->setProperty("studentId", QVariant::fromValue(s.id.value_or(0)));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 6, 4, 6);
    layout->setSpacing(10);
    auto *avatar = new QLabel;
    // An empty image is passed, so the avatar is drawn from the first name. The brand colour is
    // painted into the pixmap, which is why a theme change has to make the rows again.
    avatar->setPixmap(AvatarWithFallback::render(s.firstName, QImage(), 18, AppTheme::current().brandColor,
                                                 qApp->devicePixelRatio()));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto *fullName = new ElidedLabel(s.fullName());
    fullName->setStyleSheet(QStringLiteral("font-weight: 600;"));
    texts->addWidget(fullName);
    if (s.phone && !s.phone->isEmpty()) {
        auto *phone = new ElidedLabel(*s.phone);
        setTextStyle(phone, TextRole::bodySmall);
        texts->addWidget(phone);
    }
    layout->addWidget(avatar);
    layout->addLayout(texts, 1);
    layout->addWidget(button);
    return row;
}

// A card with a title, an optional search line and a scrolling list.
QFrame *panel(const QString &name, QLabel *title, QWidget *search, QWidget *list)
{
    auto *card = new QFrame;
    card->setObjectName(name);
    makeCard(card);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    setTextStyle(title, TextRole::titleSmall);
    layout->addWidget(title);
    if (search)
        layout->addWidget(search);
    auto *scroll = new QScrollArea;
    // The list takes the width of the view, so long names are elided in their labels instead of
    // running out to the side, where no scroll bar would reach them.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(list);
    // Must come after setWidget(), which turns the background fill on; set earlier, it would be
    // overridden and the card's own background would be covered.
    list->setAutoFillBackground(false);
    layout->addWidget(scroll, 1);
    return card;
}

void clearList(QWidget *list)
{
    QLayout *layout = list->layout();
    // Taking index 0 moves the others up, so the loop ends when the layout is empty. The trailing
    // stretch is an item without a widget.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // Out of the dialog at once (a button of it may be what is running), deleted later.
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        // takeAt() passes ownership of the item to the caller, and deleting the item does not
        // delete its widget, hence the separate deleteLater() above.
        delete item;
    }
}

QLabel *emptyLine(const QString &text)
{
    auto *l = new QLabel(text);
    l->setObjectName(QStringLiteral("emptyText"));
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignCenter);
    l->setContentsMargins(8, 24, 8, 24);
    setTextTone(l, TextTone::muted);
    return l;
}

} // namespace

GroupMembersDialog::GroupMembersDialog(AppContainer &container, Group group, const QString &title, QWidget *parent)
    : QDialog(parent), m_container(container), m_group(std::move(group))
{
    setObjectName(QStringLiteral("groupMembersDialog"));
    setWindowTitle(QStringLiteral("Qrup üzvləri"));
    setMaximumSize(900, 700);

    auto *header = new QHBoxLayout;
    auto *icon = new QLabel;
    icon->setPixmap(Icons::pixmap(QStringLiteral("groups"), AppTheme::current().brandColor, 24));
    auto *heading = new ElidedLabel(QStringLiteral("Qrup üzvləri: ") + title);
    setTextStyle(heading, TextRole::titleMedium);
    m_refresh = Icons::button(QStringLiteral("refresh"), AppTheme::current().mutedTextColor, QStringLiteral("Yenidən yüklə"),
                           QStringLiteral("membersRefresh"));
    auto *close = Icons::button(QStringLiteral("close"), AppTheme::current().mutedTextColor, QStringLiteral("Bağla"),
                             QStringLiteral("closeButton"));
    header->addWidget(icon);
    header->addWidget(heading, 1);
    header->addWidget(m_refresh);
    header->addWidget(close);

    m_membersTitle = new QLabel;
    m_candidatesTitle = new QLabel;
    m_membersList = new QWidget;
    // The layout installs itself on the widget. The rebuild methods cast list->layout() to
    // QVBoxLayout, so the type must stay the same.
    new QVBoxLayout(m_membersList);
    m_candidatesList = new QWidget;
    new QVBoxLayout(m_candidatesList);
    for (QWidget *list : {m_membersList, m_candidatesList}) {
        list->layout()->setContentsMargins(0, 0, 0, 0);
        list->layout()->setSpacing(2);
    }
    m_search = new FormField;
    m_search->setObjectName(QStringLiteral("candidateSearch"));
    m_search->setPlaceholder(QStringLiteral("Axtarış..."));
    m_search->setLeadingIcon(QStringLiteral("search"));

    auto *panels = new QWidget;
    auto *row = new QHBoxLayout(panels);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(panel(QStringLiteral("membersPanel"), m_membersTitle, nullptr, m_membersList), 1);
    row->addWidget(panel(QStringLiteral("candidatesPanel"), m_candidatesTitle, m_search, m_candidatesList), 1);

    auto *loading = new QWidget;
    loading->setObjectName(QStringLiteral("membersLoading"));
    auto *loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(new ProgressRing(32), 0, Qt::AlignCenter);

    m_pages = new QStackedWidget;
    // The order matters: setLoading() addresses the ring as page 0 and the panels as page 1.
    m_pages->addWidget(loading);
    m_pages->addWidget(panels);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 20);
    layout->setSpacing(12);
    layout->addLayout(header);
    layout->addWidget(m_pages, 1);

    // The theme's colours in place: the icons painted again, the rows (avatars) made again; the
    // filter's text stays.
    connect(AppTheme::notifier(), &ThemeNotifier::changed, this, [this, icon, close] {
        const AppTheme &t = AppTheme::current();
        icon->setPixmap(Icons::pixmap(QStringLiteral("groups"), t.brandColor, 24));
        m_refresh->setIcon(Icons::icon(QStringLiteral("refresh"), t.mutedTextColor, 20));
        close->setIcon(Icons::icon(QStringLiteral("close"), t.mutedTextColor, 20));
        // Both rebuilds work from the lists already held, so a theme change sends no request.
        rebuildMembers();
        rebuildCandidates();
    });
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    connect(m_refresh, &QToolButton::clicked, this, [this] { loadAll(); });
    // The server searches every active student; typing asks once it stops.
    m_searchTimer.setSingleShot(true);
    // Each keystroke restarts the single-shot timer, so a quickly typed word leads to one search,
    // counted from its last letter.
    m_searchTimer.setInterval(ListToolbar::kSearchDelayMs);
    connect(&m_searchTimer, &QTimer::timeout, this, [this] { searchCandidates(); });
    connect(m_search, &FormField::textChanged, this, [this] { m_searchTimer.start(); });
    connect(m_search, &FormField::returnPressed, this, [this] {
        // Enter searches at once; without the stop, the pending timer would send the same search
        // again.
        m_searchTimer.stop();
        searchCandidates();
    });

    // As large as allowed, within the window it opens over.
    const QWidget *window = parent ? parent->window() : nullptr;
    // Leaves 40 pixels of the window uncovered in each direction, then the limits apply: over an
    // 800 by 600 window the dialog is 760 by 560, over a 400 by 300 one it is raised to 480 by
    // 360.
    const QSize room = window ? window->size() - QSize(40, 40) : QSize(900, 700);
    resize(qBound(480, room.width(), 900), qBound(360, room.height(), 700));
    // Gives both panels their titles and texts from the still empty lists, before the first answer
    // arrives.
    rebuildMembers();
    rebuildCandidates();
    // The task starts at once, so the ring is already the current page when the constructor
    // returns.
    loadAll();
}

QCoro::Task<void> GroupMembersDialog::showDialog(QWidget *parent, AppContainer &container, Group group, QString title)
{
    QPointer<GroupMembersDialog> dialog = new GroupMembersDialog(container, std::move(group), title, parent);
    // open() returns immediately; the wait is the co_await below.
    dialog->open();
    // Also resumed when the dialog goes with its parent before it was answered.
    SignalOrEnd closed(dialog.data(), &QDialog::finished, EndResume::later);
    co_await closed;
    // The pointer is null when the dialog was destroyed with its parent, and then there is nothing
    // left to delete.
    if (dialog)
        dialog->deleteLater();
}

const QString GroupMembersDialog::kNoSearchMatch = QStringLiteral("Axtarışa uyğun tələbə tapılmadı");

StudentsQuery GroupMembersDialog::candidatesQuery(const QString &search) const
{
    StudentsQuery query;  // newest first
    query.status = StudentStatus::active;
    query.perPage = kCandidatesPerRequest;
    // An empty search is left unset in the query, so the request asks for active students without
    // a filter.
    if (!search.isEmpty())
        query.search = search;
    return query;
}

void GroupMembersDialog::updateCandidates()
{
    // Member ids go into a set so that each answered student is checked by one lookup. With 3, 5
    // and 8 answered and 5 in the group, 3 and 8 remain, in the order of the answer.
    QSet<qint64> inGroup;
    for (const Student &s : std::as_const(m_members)) {
        if (s.id)
            inGroup.insert(*s.id);
    }
    m_candidates.clear();
    for (const Student &s : std::as_const(m_answered)) {
        if (s.id && !inGroup.contains(*s.id))
            m_candidates.append(s);
    }
}

void GroupMembersDialog::setLoading(bool loading)
{
    m_loading = loading;
    m_refresh->setEnabled(!loading);
    m_pages->setCurrentIndex(loading ? 0 : 1);
}

QCoro::Task<void> GroupMembersDialog::loadAll()
{
    // A load already running is not doubled; the call returns without waiting for it.
    if (m_loading)
        co_return;
    QPointer<GroupMembersDialog> self(this);
    setLoading(true);
    // Taking a new number also makes the answer of any search still under way out of date. If this
    // load takes 4 and a search typed meanwhile takes 5, the load still updates the members but
    // leaves the candidates to the search.
    const quint64 generation = ++m_candidatesGeneration;
    const QString search = m_search->text().trimmed();
    GroupsRepository *groups = groupsRepository(m_container);
    StudentsRepository *students = studentsRepository(m_container);
    QCoro::Task<QList<Student>> readMembers = groups->members(m_group.uuid);
    const Outcome<QList<Student>> members = co_await attempt(std::move(readMembers));
    std::optional<Outcome<StudentsPage>> active;
    // The second request is sent only when the first succeeded and the dialog still exists, so
    // active can be empty below.
    if (members && self) {
        QCoro::Task<StudentsPage> readActive = students->list(candidatesQuery(search));
        active = co_await attempt(std::move(readActive));
    }
    if (!self)
        co_return;
    // Comes before the error return so that a failed load also brings back the panels and the
    // refresh button.
    setLoading(false);
    // active is dereferenced only when the members were read; with the dialog alive it has been
    // set in that case. On a failure of either request the previous lists stay as they are.
    if (!members || !*active) {
        SnackBar::error(this, members ? active->errorText() : members.errorText());
        co_return;
    }
    m_members = members.value();
    // A search typed meanwhile has answered (or will): its candidates win.
    if (generation == m_candidatesGeneration) {
        m_answered = active->value().items;
        m_candidatesSearch = search;
    }
    // Needed even when the candidates were not replaced, since the new member list changes who is
    // left out.
    updateCandidates();
    rebuildMembers();
    rebuildCandidates();
}

QCoro::Task<void> GroupMembersDialog::searchCandidates()
{
    QPointer<GroupMembersDialog> self(this);
    // Unlike loadAll(), a search does not touch m_loading: the panels stay visible and typing goes
    // on.
    const quint64 generation = ++m_candidatesGeneration;
    const QString search = m_search->text().trimmed();
    QCoro::Task<StudentsPage> read = studentsRepository(m_container)->list(candidatesQuery(search));
    const Outcome<StudentsPage> active = co_await attempt(std::move(read));
    // Only the latest request may change the list. A slow answer to an earlier text is dropped,
    // and so is its error message.
    if (!self || generation != m_candidatesGeneration)
        co_return;
    if (!active) {
        SnackBar::error(this, active.errorText());
        co_return;
    }
    m_answered = active.value().items;
    // Remembers the text that m_answered belongs to. The field may already hold something newer,
    // and the empty-list message must fit the answer shown.
    m_candidatesSearch = search;
    updateCandidates();
    rebuildCandidates();
}

void GroupMembersDialog::rebuildMembers()
{
    clearList(m_membersList);
    m_membersTitle->setText(QStringLiteral("Qrupdadır (%1)").arg(m_members.size()));
    auto *layout = static_cast<QVBoxLayout *>(m_membersList->layout());
    if (m_members.isEmpty())
        layout->addWidget(emptyLine(QStringLiteral("Bu qrupda hələ tələbə yoxdur")));
    for (const Student &s : std::as_const(m_members)) {
        auto *remove = Icons::button(QStringLiteral("person_remove"), fixedColor(FixedColors::danger), QStringLiteral("Çıxar"),
                                  QStringLiteral("removeMemberButton"));
        // The lambda holds its own copy of the student, so it does not depend on m_members, which
        // a reload replaces.
        connect(remove, &QToolButton::clicked, this, [this, s] { removeMember(s); });
        layout->addWidget(studentRow(s, remove, QStringLiteral("memberRow")));
    }
    // The stretch takes the spare height and keeps the rows together at the top.
    layout->addStretch();
}

void GroupMembersDialog::rebuildCandidates()
{
    clearList(m_candidatesList);
    const QList<Student> shown = shownCandidates();
    m_candidatesTitle->setText(QStringLiteral("Əlavə edilə bilər (%1)").arg(shown.size()));
    auto *layout = static_cast<QVBoxLayout *>(m_candidatesList->layout());
    if (shown.isEmpty()) {
        // Said as it is: a search that matched no one is not "everyone is in the group".
        QString text = QStringLiteral("Bütün aktiv tələbələr artıq qrupdadır");
        // The text depends on the search and on the raw answer. A search with no answer has no
        // match; one whose answers are all members says they are already in the group. Without a
        // search, an empty answer means there are no active students.
        if (!m_candidatesSearch.isEmpty())
            text = m_answered.isEmpty() ? kNoSearchMatch : QStringLiteral("Axtarışa uyğun tələbələr artıq qrupdadır");
        else if (m_answered.isEmpty())
            text = QStringLiteral("Aktiv tələbə yoxdur");
        layout->addWidget(emptyLine(text));
    }
    for (const Student &s : shown) {
        auto *add = Icons::button(QStringLiteral("person_add"), fixedColor(FixedColors::success), QStringLiteral("Qrupa əlavə et"),
                               QStringLiteral("addMemberButton"));
        connect(add, &QToolButton::clicked, this, [this, s] { addMember(s); });
        layout->addWidget(studentRow(s, add, QStringLiteral("candidateRow")));
    }
    layout->addStretch();
}

QCoro::Task<void> GroupMembersDialog::addMember(Student student)
{
    // The student is taken by value because the coroutine outlives the click: the reload deletes
    // the row, and with it the lambda that held the original copy.
    if (m_loading || !student.id)
        co_return;
    // Named locals: g++ 12 mishandles temporaries made inside a co_await expression.
    QCoro::Task<void> request = groupsRepository(m_container)->addMember(m_group.uuid, *student.id);
    const QString done = student.fullName() + QStringLiteral(" qrupa əlavə edildi");
    co_await change(std::move(request), done, 2000);
}

QCoro::Task<void> GroupMembersDialog::removeMember(Student student)
{
    if (m_loading || !student.id)
        co_return;
    // Removal asks first, and the dialog can go while the question is open, so it is tested before
    // m_container and m_group are used.
    QPointer<GroupMembersDialog> self(this);
    ConfirmOptions question;
    question.title = QStringLiteral("Qrupdan çıxar");
    question.text = student.fullName() + QStringLiteral(" bu qrupdan çıxarılsın?");
    question.noText = QStringLiteral("Xeyr");
    question.yesText = QStringLiteral("Çıxar");
    const bool confirmed = co_await confirmAction(this, question);
    if (!self || !confirmed)
        co_return;
    QCoro::Task<void> request = groupsRepository(m_container)->removeMember(m_group.uuid, *student.id);
    const QString done = student.fullName() + QStringLiteral(" çıxarıldı");
    co_await change(std::move(request), done, 3000);
}

QCoro::Task<void> GroupMembersDialog::change(QCoro::Task<void> request, QString done, int durationMs)
{
    QPointer<GroupMembersDialog> self(this);
    // attempt() turns a failure into an Outcome, so it is handled as a value here and both callers
    // share one way of reporting it.
    const Outcome<void> changed = co_await attempt(std::move(request));
    if (!self)
        co_return;
    // After a refusal nothing is reloaded, and the lists stay as they were.
    if (!changed) {
        SnackBar::error(this, changed.errorText());
        co_return;
    }
    // Reading both lists again moves the student to the other panel; neither list is edited by
    // hand.
    co_await loadAll();
    // Tested a second time because the dialog may have been closed during the reload.
    if (self)
        SnackBar::success(this, done, durationMs);
}

} // namespace dersova
