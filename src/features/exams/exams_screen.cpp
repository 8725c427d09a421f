/*
 * Shows exams as cards with filters for group and type, and runs the add, edit, grade and delete
 * actions. The screen owns its list controller; a filter change alters the controller's query, and
 * makeCard() turns an exam into a card whose buttons carry a copy of that exam. Adding, editing
 * and grading are coroutines that wait for a dialog and refresh the list after a save, provided
 * the screen still exists. Deleting hands a question and a removal function to confirmAndRemove().
 */
#include "features/exams/exams_screen.h"

#include "core/format/formatters.h"
#include "domain/repositories/exams_repository.h"
#include "features/attendance/group_picker.h"
#include "features/exams/exam_form_dialog.h"
#include "features/exams/exams_providers.h"
#include "features/exams/grade_entry_dialog.h"
#include "ui/forms/picker_field.h"
#include "ui/lists/async_state_view.h"
#include "ui/lists/card_parts.h"
#include "ui/lists/list_binding.h"
#include "ui/lists/list_toolbar.h"
#include "ui/theme/stylesheet.h"
#include "ui/widgets/form_field.h"
#include "ui/widgets/wheel_guard.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace dersova {

namespace {

CardListSpec examsSpec()
{
    CardListSpec decl;
    decl.icon = QStringLiteral("quiz");
    // The %1 is a placeholder for the count and has to stay when the wording changes.
    decl.totalFormat = QStringLiteral("Cəmi: %1 imtahan");
    decl.addText = QStringLiteral("Yeni imtahan");
    decl.emptyTitle = QStringLiteral("Hələ heç bir imtahan yoxdur");
    decl.emptyAction = QStringLiteral("Birinci imtahanı yarat");
    return decl;
}

} // namespace

// The fallback colour is read from the current theme at the time of the call, so a caller that
// should follow a theme change has to call again.
QColor examTypeColor(const QString &type)
{
    if (type == QLatin1String("midterm"))
        return fixedColor(FixedColors::warning);
    if (type == QLatin1String("final"))
        return fixedColor(FixedColors::danger);
    if (type == QLatin1String("quiz"))
        return fixedColor(FixedColors::indigo);
    if (type == QLatin1String("homework"))
        return fixedColor(FixedColors::teal);
    return AppTheme::current().tertiaryTextColor;
}

// Collects the parts that are present and joins them at the end, so a missing one leaves no stray
// separator. Group "A1", no subject and 5 May 2025 give "A1 • 05.05.2025 • Max: " and the score.
QString examInfoLine(const Exam &exam)
{
    QStringList parts;
    if (exam.groupName && !exam.groupName->isEmpty())
        parts << *exam.groupName;
    if (exam.subjectName && !exam.subjectName->isEmpty())
        parts << *exam.subjectName;
    if (exam.examDate)
        parts << azDate(*exam.examDate);
    else if (!exam.examDateText.isEmpty())
        parts << exam.examDateText;
    parts << QStringLiteral("Max: ") + scoreText(exam.effectiveMaxScore());
    return parts.join(QStringLiteral(" • "));
}

// The controller is created without a parent because the QObject base of this screen does not
// exist yet while the base class arguments are evaluated; the body takes ownership afterwards.
ExamsScreen::ExamsScreen(AppContainer &container, QWidget *parent)
    : CardListScreen(newExamsController(container), examsSpec(), parent), m_container(container)
{
    setObjectName(QStringLiteral("examsScreen"));
    list()->setParent(this);  // the screen's own list goes with it
    m_groups = new PickerField(QStringLiteral("Qrup"), QStringLiteral("Bütün qruplar"));
    m_groups->setObjectName(QStringLiteral("groupPicker"));
    m_groups->setMaximumWidth(220);
    bindGroupPicker(m_groups, container, GroupLabel::name, [](const QString &) { return QStringLiteral("Qrup yüklənmədi"); });
    toolbar()->addFilterWidget(m_groups);
    // "Hamısı" carries an invalid QVariant, which the handler below turns into no type filter. The
    // other entries carry the type string that goes into the query.
    FormComboField *type = toolbar()->addFilter(QStringLiteral("typeFilter"), QStringLiteral("Növ"),
                                                {{QStringLiteral("Hamısı"), QVariant()},
                                                 {QStringLiteral("Aralıq"), QStringLiteral("midterm")},
                                                 {QStringLiteral("Final"), QStringLiteral("final")},
                                                 {QStringLiteral("Quiz"), QStringLiteral("quiz")},
                                                 {QStringLiteral("Tapşırıq"), QStringLiteral("homework")}},
                                                160);
    guardWheel(type->comboBox());
    // The filter's name is ignored because type is the one filter added here through addFilter();
    // a second would need the name checked. The group picker has its own signal.
    connect(toolbar(), &ListToolbar::filterChanged, this, [this](const QString &, const QVariant &data) {
        // The function changes the type alone and leaves the query's group as it is, so the two
        // filters combine.
        list()->setQuery([data](ExamsQuery &q) {
            q.type = data.isValid() ? std::optional<QString>(data.toString()) : std::nullopt;
        });
    });
    // No selection comes as an empty optional, which clears the group filter.
    connect(m_groups, &PickerField::selectionChanged, this, [this](std::optional<qint64> id) {
        list()->setQuery([id](ExamsQuery &q) { q.groupId = id; });
    });
    connect(this, &CardListView::addRequested, this, [this] { openForm(std::nullopt); });
    // Called from this constructor's body, where the virtual makeCard() resolves to the override
    // below; in a base class constructor it would not.
    showCards();
}

QWidget *ExamsScreen::makeCard(const Exam &exam)
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("examCard"));
    // The qualified name selects the free styling function; a plain makeCard would find this
    // class's member, which takes an exam.
    dersova::makeCard(card);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(16, 12, 12, 12);
    row->setSpacing(14);
    const QString type = exam.type;
    // The type is captured by value, as the exam reference may end before the icon asks for its
    // colour.
    row->addWidget(new CardIcon(QStringLiteral("quiz"), [type] { return examTypeColor(type); }));

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *titleLine = new QHBoxLayout;
    titleLine->setSpacing(8);
    auto *title = new ElidedLabel(exam.title.isEmpty() ? QStringLiteral("—") : exam.title);
    title->setObjectName(QStringLiteral("cardTitle"));
    setTextStyle(title, TextRole::titleSmall);
    titleLine->addWidget(title, 1);
    auto *chip = new QLabel(examTypeLabel(type));
    chip->setObjectName(QStringLiteral("typeChip"));
    // The chip's colour is fixed in the style sheet when the card is built: full strength for the
    // text, 14 % for the background. A colour of #ff8000 gives rgba(255, 128, 0, 0.14).
    const QColor color = examTypeColor(type);
    chip->setStyleSheet(QStringLiteral("color: %1; background: rgba(%2, %3, %4, 0.14); border-radius: 8px; padding: 2px 8px; "
                                       "font-weight: 600;")
                            .arg(color.name())
                            .arg(color.red())
                            .arg(color.green())
                            .arg(color.blue()));
    titleLine->addWidget(chip);
    texts->addLayout(titleLine);
    auto *info = new ElidedLabel(examInfoLine(exam));
    info->setObjectName(QStringLiteral("cardInfo"));
    setTextStyle(info, TextRole::bodySmall);
    setTextTone(info, TextTone::muted);
    texts->addWidget(info);
    auto *grades = new QLabel(exam.gradesCount > 0 ? QStringLiteral("%1 qiymət verilib").arg(exam.gradesCount)
                                                   : QStringLiteral("Hələ qiymət yoxdur"));
    grades->setObjectName(QStringLiteral("gradesLine"));
    setTextStyle(grades, TextRole::bodySmall);
    setTextTone(grades, exam.gradesCount > 0 ? TextTone::success : TextTone::muted);
    texts->addWidget(grades);
    row->addLayout(texts, 1);

    QToolButton *grade = cardActionButton(QStringLiteral("Qiymət ver"), QStringLiteral("grade"));
    grade->setObjectName(QStringLiteral("gradeButton"));
    // The handlers hold copies of the exam, since they run long after this call has returned and
    // the reference may no longer be valid.
    connect(grade, &QToolButton::clicked, this, [this, exam] { openGrades(exam); });
    row->addWidget(grade);
    const auto [edit, remove] = editDeleteButtons([this, exam] { openForm(exam); }, [this, exam] { removeExam(exam); });
    row->addWidget(edit);
    row->addWidget(remove);
    return card;
}

QCoro::Task<void> ExamsScreen::openForm(std::optional<Exam> exam)
{
    QPointer<ExamsScreen> self(this);
    const bool saved = co_await ExamFormDialog::showDialog(this, m_container, std::move(exam));
    // The screen can be destroyed while the form is open, so self is tested before list() is used.
    // A cancelled form causes no reload.
    if (saved && self)
        list()->refresh();
}

// The exam is taken by value because the coroutine goes on after the click handler has returned.
QCoro::Task<void> ExamsScreen::openGrades(Exam exam)
{
    QPointer<ExamsScreen> self(this);
    const bool saved = co_await GradeEntryDialog::showDialog(this, m_container, std::move(exam));
    // Saved grades can change the count on the card, so the list is loaded again.
    if (saved && self)
        list()->refresh();
}

QCoro::Task<void> ExamsScreen::removeExam(Exam exam)
{
    // One flag picks the question and is also passed to remove(), so the removal of graded exams
    // goes with the warning. With 3 grades the question names the 3 and says they will be deleted.
    const bool hasGrades = exam.gradesCount > 0;
    const QString question = hasGrades ? QStringLiteral("Bu imtahanda %1 qiymət var. Hamısı silinəcək. Davam edək?").arg(exam.gradesCount)
                                       : QStringLiteral("Bu imtahanı silmək istəyirsən?");
    RemovalTexts texts{QStringLiteral("İmtahanı sil"), question, QStringLiteral("Geri"), QStringLiteral("İmtahan silindi"),
                       QStringLiteral("Silmə alınmadı: ")};
    ExamsRepository *repository = examsRepository(m_container);
    // Wrapping the request in a function means nothing is sent until it is called. It captures the
    // repository, the uuid and the flag, not the screen.
    auto removal = [repository, uuid = exam.uuid, hasGrades] { return repository->remove(uuid, hasGrades); };
    co_await confirmAndRemove(this, list(), std::move(texts), std::move(removal));
}

} // namespace dersova
