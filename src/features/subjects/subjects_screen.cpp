/*
 * Draws one card per subject and, for users who may manage them, opens the form and the deletion
 * from the card's buttons. The cards come from the shared subjects controller passed to the
 * CardListScreen base, which gets its wording from subjectsSpec() and its cards from makeCard().
 * Changes are not written into the cards here: the form and the removal act on the shared list,
 * and the screen follows it.
 */
#include "features/subjects/subjects_screen.h"

#include "domain/repositories/subjects_repository.h"
#include "features/subjects/subject_form_dialog.h"
#include "features/subjects/subjects_providers.h"
#include "ui/lists/card_parts.h"
#include "ui/lists/list_binding.h"
#include "ui/theme/stylesheet.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace dersova {

namespace {

CardListSpec subjectsSpec(bool canManage)
{
    CardListSpec decl;
    decl.icon = QStringLiteral("book");
    decl.totalFormat = QStringLiteral("Cəmi: %1 fənn");
    decl.addText = QStringLiteral("Yeni Fənn");
    decl.emptyTitle = QStringLiteral("Hələ heç bir fənn yoxdur");
    decl.emptyText = QStringLiteral("Müəllimləri və qrupları yaratmadan əvvəl fənləri əlavə edin");
    decl.emptyAction = QStringLiteral("Birinci fənni əlavə et");
    decl.canManage = canManage;
    return decl;  // one full-width card per row, 8 apart
}

} // namespace

SubjectsScreen::SubjectsScreen(AppContainer &container, bool canManage, QWidget *parent)
    : CardListScreen(subjectsController(container), subjectsSpec(canManage), parent), m_container(container)
{
    setObjectName(QStringLiteral("subjectsScreen"));
    connect(this, &CardListView::addRequested, this, [this] { openForm(std::nullopt); });
    // Called here and not left to the base constructor, because makeCard() is virtual and reaches
    // this class's version only once the base part is complete.
    showCards();
}

// Returns the card without a parent, so the caller has to place it in a widget or layout that will
// own it.
QWidget *SubjectsScreen::makeCard(const Subject &subject)
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("subjectCard"));
    // Qualified because the member of the same name hides the styling function.
    dersova::makeCard(card);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(16, 12, 12, 12);
    row->setSpacing(14);
    row->addWidget(new CardIcon(QStringLiteral("book"), [] { return fixedColor(FixedColors::indigo); }));

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    // This stretch and the one after the texts centre them vertically, so a subject without a
    // description has its name in the middle of the card.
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

    if (canManage()) {
        // Both handlers hold their own copy of the subject, as the reference passed to makeCard()
        // need not live as long as the buttons.
        const auto [edit, remove] = editDeleteButtons([this, subject] { openForm(subject); },
                                                      [this, subject] { removeSubject(subject); });
        row->addWidget(edit);
        row->addWidget(remove);
    }
    return card;
}

// Without a subject the form creates a new one; with one it edits that record. The stored record
// it answers is not needed here.
QCoro::Task<void> SubjectsScreen::openForm(std::optional<Subject> subject)
{
    // The dialog refreshes the list itself after a save.
    co_await SubjectFormDialog::showDialog(this, m_container, std::move(subject));
}

QCoro::Task<void> SubjectsScreen::removeSubject(Subject subject)
{
    // The server keeps a subject that teachers or groups use and says which; the red bar then
    // gives its words.
    const QString question = QStringLiteral("\"%1\" fənnini silmək istəyirsən? Müəllimlərin və ya qrupların istifadə etdiyi "
                                            "fənn silinmir.")
                                 .arg(subject.name);
    RemovalTexts texts{QStringLiteral("Fənni sil"), question, QStringLiteral("Geri"), QStringLiteral("Fənn silindi"),
                       QStringLiteral("Silmə alınmadı: ")};
    SubjectsRepository *repository = subjectsRepository(m_container);
    // Passed as a function and not as a ready task: a QCoro task starts when it is created, so
    // calling remove() here would send the request before the question is answered. The uuid is
    // copied into it for the same later use.
    auto removal = [repository, uuid = subject.uuid] { return repository->remove(uuid); };
    co_await confirmAndRemove(this, list(), std::move(texts), std::move(removal));
}

} // namespace dersova
