#include "features/subjects/subjects_screen.h"

#include "domain/repositories/subjects_repository.h"
#include "features/subjects/subject_form_dialog.h"
#include "features/subjects/subjects_providers.h"
#include "ui/lists/async_state_view.h"
#include "ui/lists/card_grid.h"
#include "ui/lists/card_parts.h"
#include "ui/lists/list_binding.h"
#include "ui/lists/list_toolbar.h"
#include "ui/theme/stylesheet.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace dersova {

SubjectsScreen::SubjectsScreen(AppContainer &container, bool canManage, QWidget *parent)
    : QWidget(parent), m_container(container), m_canManage(canManage)
{
    setObjectName(QStringLiteral("subjectsScreen"));
    SubjectsController *list = subjectsController(container);

    m_toolbar = new ListToolbar;
    m_toolbar->setLeadingIcon(QStringLiteral("book"));
    m_toolbar->setTotalFormat(QStringLiteral("Cəmi: %1 fənn"));
    m_toolbar->setRefreshToolTip(QStringLiteral("Yenilə"));
    m_toolbar->setAddAction(QStringLiteral("Yeni Fənn"));
    m_toolbar->setAddVisible(canManage);
    bindToolbar(m_toolbar, list);

    m_state = new AsyncStateView;
    m_state->setEmptyIcon(QStringLiteral("book"));
    m_state->setEmptyTitle(QStringLiteral("Hələ heç bir fənn yoxdur"));
    m_state->setEmptyText(QStringLiteral("Müəllimləri və qrupları yaratmadan əvvəl fənləri əlavə edin"));
    if (canManage)
        m_state->setEmptyAction(QStringLiteral("Birinci fənni əlavə et"));
    m_grid = new CardGrid;  // no widest card: one full-width card per row
    m_grid->setSpacing(8);
    m_state->setContent(m_grid);
    m_state->bindTo(list);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(m_toolbar);
    layout->addWidget(m_state, 1);

    connect(list, &ListControllerBase::stateChanged, this, &SubjectsScreen::showCards);
    connect(m_toolbar, &ListToolbar::addRequested, this, [this] { openForm(std::nullopt); });
    connect(m_state, &AsyncStateView::emptyActionTriggered, this, [this] { openForm(std::nullopt); });
    showCards();
}

void SubjectsScreen::showCards()
{
    const auto *loaded = subjectsController(m_container)->loaded();
    if (!loaded || loaded->items == m_shown)
        return;
    m_shown = loaded->items;
    QList<QWidget *> cards;
    for (const Subject &subject : std::as_const(m_shown))
        cards << card(subject);
    m_grid->setCards(cards);
}

QWidget *SubjectsScreen::card(const Subject &subject)
{
    auto *frame = new QFrame;
    frame->setObjectName(QStringLiteral("subjectCard"));
    makeCard(frame);
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(16, 12, 12, 12);
    row->setSpacing(14);
    row->addWidget(new CardIcon(QStringLiteral("book"), [] { return fixedColor(FixedColors::indigo); }));

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addStretch();
    auto *title = new ElidedLabel(subject.name);
    title->setObjectName(QStringLiteral("cardTitle"));
    setTextStyle(title, TextRole::titleSmall);
    texts->addWidget(title);
    if (subject.description && !subject.description->isEmpty()) {
        auto *text = new ElidedLabel(*subject.description, 2);
        text->setObjectName(QStringLiteral("cardText"));
        setTextStyle(text, TextRole::bodySmall);
        texts->addWidget(text);
    }
    texts->addStretch();
    row->addLayout(texts, 1);

    if (m_canManage) {
        QToolButton *edit = cardActionButton(QStringLiteral("Redaktə"), QStringLiteral("edit"));
        edit->setObjectName(QStringLiteral("editButton"));
        QToolButton *remove = cardActionButton(QStringLiteral("Sil"), QStringLiteral("delete"), CardAction::danger);
        remove->setObjectName(QStringLiteral("deleteButton"));
        row->addWidget(edit, 0, Qt::AlignVCenter);
        row->addWidget(remove, 0, Qt::AlignVCenter);
        connect(edit, &QToolButton::clicked, this, [this, subject] { openForm(subject); });
        connect(remove, &QToolButton::clicked, this, [this, subject] { removeSubject(subject); });
    }
    return frame;
}

QCoro::Task<void> SubjectsScreen::openForm(std::optional<Subject> subject)
{
    // The dialog refreshes the list itself after a save.
    co_await SubjectFormDialog::showDialog(this, m_container, std::move(subject));
}

QCoro::Task<void> SubjectsScreen::removeSubject(Subject subject)
{
    RemovalTexts texts;
    texts.title = QStringLiteral("Fənni sil");
    texts.question = QStringLiteral("\"%1\" fənnini silmək istəyirsən? Bu fənnə bağlı qruplar/imtahanlar varsa silinmə baş "
                                    "tutmaya bilər.")
                         .arg(subject.name);
    texts.noText = QStringLiteral("Geri");
    texts.done = QStringLiteral("Fənn silindi");
    texts.failedPrefix = QStringLiteral("Silmə alınmadı: ");
    SubjectsRepository *repository = subjectsRepository(m_container);
    auto removal = [repository, uuid = subject.uuid] { return repository->remove(uuid); };
    co_await confirmAndRemove(this, subjectsController(m_container), std::move(texts), std::move(removal));
}

} // namespace dersova
