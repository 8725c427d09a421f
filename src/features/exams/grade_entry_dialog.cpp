/*
 * Takes a score and a comment for the students of one exam and saves them in a single request. The
 * constructor lays out a spinner, an error text, an empty notice and a host for the rows, then
 * starts loadSheet(), which hides the spinner and shows what fits the answer. showRows() builds a
 * card per student and keeps its inputs in m_rows, which save() reads back and checks against
 * m_max. showDialog() covers the whole run, from opening the dialog to the success message and the
 * deletion.
 */
#include "features/exams/grade_entry_dialog.h"

#include "core/errors/outcome.h"
#include "core/utils/json_helpers.h"
#include "domain/repositories/exams_repository.h"
#include "features/exams/exams_providers.h"
#include "ui/lists/card_parts.h"
#include "ui/theme/stylesheet.h"
#include "ui/widgets/avatar_with_fallback.h"
#include "ui/widgets/progress_ring.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace dersova {

// m_max is read from m_exam because the parameter has been moved from by then. This needs m_exam
// declared before m_max in the class, as members are initialised in declaration order.
GradeEntryDialog::GradeEntryDialog(AppContainer &container, Exam exam, QWidget *parent)
    : RecordFormDialog(parent), m_container(container), m_exam(std::move(exam)), m_max(m_exam.effectiveMaxScore())
{
    setObjectName(QStringLiteral("gradeEntryDialog"));
    setTitle(m_exam.title.isEmpty() ? QStringLiteral("—") : m_exam.title, QStringLiteral("quiz"));
    setSaveText(QStringLiteral("Qiymətləri yadda saxla"));

    // Both values go into one arg() call, so a "%2" inside a group name is not taken for a
    // placeholder.
    auto *banner = new QLabel(QStringLiteral("%1 • Max bal: %2").arg(m_exam.groupName.value_or(QString()), scoreText(m_max)));
    banner->setObjectName(QStringLiteral("gradeBanner"));
    banner->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 12px; padding: 12px 16px; font-weight: 600;")
                              .arg(fixedColor(FixedColors::sidebar).name(), fixedColor(FixedColors::white).name()));
    bodyLayout()->addWidget(banner);

    m_loading = new QWidget;
    m_loading->setObjectName(QStringLiteral("gradesLoading"));
    auto *spin = new QHBoxLayout(m_loading);
    spin->addStretch();
    spin->addWidget(new ProgressRing(36));
    spin->addStretch();
    m_error = new QLabel;
    m_error->setObjectName(QStringLiteral("gradesError"));
    m_error->setWordWrap(true);
    setTextTone(m_error, TextTone::danger);
    m_error->hide();
    m_empty = new QLabel(QStringLiteral("Bu qrupda aktiv tələbə yoxdur"));
    m_empty->setObjectName(QStringLiteral("gradesEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    setTextTone(m_empty, TextTone::muted);
    m_empty->hide();
    m_rowsHost = new QWidget;
    auto *rows = new QVBoxLayout(m_rowsHost);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);
    bodyLayout()->addWidget(m_loading);
    bodyLayout()->addWidget(m_error);
    bodyLayout()->addWidget(m_empty);
    bodyLayout()->addWidget(m_rowsHost);
    bodyLayout()->addStretch();

    setSubmitTask([this] { return save(); });
    setMaximumSize(760, 680);
    resize(760, 560);
    // Comes last because loadSheet() uses the widgets made above. The task is not awaited: the
    // constructor returns while the request is still running.
    loadSheet();
}

QCoro::Task<void> GradeEntryDialog::loadSheet()
{
    QPointer<GradeEntryDialog> self(this);
    ExamsRepository *repository = examsRepository(m_container);
    Outcome<QList<GradeRow>> sheet = co_await attempt(repository->gradeSheet(m_exam.uuid));
    // The dialog may have been closed and deleted during the request; its members must not be
    // touched then.
    if (!self)
        co_return;
    m_loading->hide();
    if (!sheet) {
        // The text is kept as well as shown, because save() returns it as its failure when no
        // sheet was loaded.
        m_loadError = QStringLiteral("Xəta: ") + sheet.errorText();
        m_error->setText(m_loadError);
        m_error->show();
        co_return;
    }
    // Means that the sheet has arrived, not that it has rows: an empty one sets it too.
    m_loaded = true;
    showRows(sheet.value());
}

void GradeEntryDialog::showRows(const QList<GradeRow> &grades)
{
    if (grades.isEmpty()) {
        m_empty->show();
        return;
    }
    // The cast holds because the constructor gave m_rowsHost a QVBoxLayout.
    auto *rows = static_cast<QVBoxLayout *>(m_rowsHost->layout());
    const QString maxText = QStringLiteral("/") + scoreText(m_max);
    QList<QWidget *> tabChain;  // each row's score, then its comment, then the next row
    for (const GradeRow &g : grades) {
        auto *card = new QFrame;
        card->setObjectName(QStringLiteral("gradeRow"));
        makeCard(card);
        if (g.gradeId)  // already graded
            card->setStyleSheet(QStringLiteral("QFrame#gradeRow { border: 1px solid %1; }").arg(fixedColor(FixedColors::success).name()));
        auto *line = new QHBoxLayout(card);
        line->setContentsMargins(12, 8, 12, 8);
        line->setSpacing(12);
        line->addWidget(new AvatarWithFallback(g.fullName, std::nullopt, QUrl(), 16, fixedColor(FixedColors::indigo)));
        auto *name = new ElidedLabel(g.fullName.isEmpty() ? QStringLiteral("—") : g.fullName);
        name->setObjectName(QStringLiteral("studentName"));
        setTextStyle(name, TextRole::titleSmall);
        line->addWidget(name, 2);
        auto *comment = new QLineEdit(g.feedback.value_or(QString()));
        comment->setObjectName(QStringLiteral("commentField"));
        comment->setPlaceholderText(QStringLiteral("Şərh (opsional)"));
        line->addWidget(comment, 3);
        // A student without a score gets an empty field, not 0, and save() reads an empty field
        // back as no score.
        auto *score = new QLineEdit(g.score ? scoreText(*g.score) : QString());
        score->setObjectName(QStringLiteral("scoreField"));
        score->setFixedWidth(90);
        score->setAlignment(Qt::AlignCenter);
        // Keeps letters, signs and commas from being typed, but "1.2.3" or a lone "." still fits
        // the pattern, so save() has to parse the text.
        score->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), score));
        line->addWidget(score);
        auto *suffix = new QLabel(maxText);
        setTextTone(suffix, TextTone::muted);
        line->addWidget(suffix);
        rows->addWidget(card);
        trackInput(score);
        trackInput(comment);
        // The grade is copied beside its inputs, as save() needs the student's id and name after
        // the loaded list is gone.
        m_rows.append(Row{g, score, comment});
        tabChain << score << comment;
    }
    setTabChain(tabChain);
    // Called once the fields hold the loaded values, so that these count as the unchanged state.
    markClean();
    if (!m_rows.isEmpty())
        m_rows.first().score->setFocus();
}

QCoro::Task<SubmitResult> GradeEntryDialog::save()
{
    if (!m_loaded)
        co_return SubmitResult::failure(m_loadError);
    QList<GradeEntry> grades;
    const QString maxText = scoreText(m_max);
    for (const Row &row : std::as_const(m_rows)) {
        const QString name = row.grade.fullName;
        const QString text = row.score->text().trimmed();
        // The comment is sent even when the score is left empty.
        GradeEntry entry{row.grade.studentId, std::nullopt, row.comment->text()};
        if (!text.isEmpty()) {
            // The first bad score ends the save before a request is made, and the message names
            // the student. With a maximum of 20, "20" passes and "20.5" is refused.
            const std::optional<double> score = toDoubleNullable(QJsonValue(text));
            if (!score)
                co_return SubmitResult::failure(name + QStringLiteral(": rəqəm daxil edin"));
            if (*score > m_max)
                co_return SubmitResult::failure(QStringLiteral("%1: %2-dan çox ola bilməz").arg(name, maxText));
            // A minus sign cannot be typed, but setText() is not filtered by the validator, so a
            // negative score from the sheet can get this far.
            if (*score < 0)
                co_return SubmitResult::failure(name + QStringLiteral(": mənfi ola bilməz"));
            entry.score = score;
        }
        grades.append(entry);
    }
    // Nothing above suspends, so the guard is first needed here, for the await below.
    QPointer<GradeEntryDialog> self(this);
    ExamsRepository *repository = examsRepository(m_container);
    Outcome<std::optional<QString>> saved = co_await attempt(repository->saveGrades(m_exam.uuid, grades));
    if (!saved)
        co_return SubmitResult::failure(QStringLiteral("Xəta: ") + saved.errorText());
    // The grades are stored even if the dialog has gone meanwhile, so success is returned in both
    // cases; the message is kept for showDialog().
    if (self) {
        self->m_stored = true;
        self->m_message = saved.value().value_or(QStringLiteral("Qiymətlər yadda saxlandı"));
    }
    co_return SubmitResult::success();
}

QCoro::Task<bool> GradeEntryDialog::showDialog(QWidget *parent, AppContainer &container, Exam exam)
{
    // The parent and the dialog are watched separately: the dialog is the parent's child, so
    // closing that window during the wait can delete both.
    QPointer<QWidget> owner(parent);
    QPointer<GradeEntryDialog> dialog = new GradeEntryDialog(container, std::move(exam), parent);
    QCoro::Task<bool> closed = RecordFormDialog::openAndWait(QPointer<RecordFormDialog>(dialog.data()));
    const bool saved = co_await std::move(closed);
    if (!dialog)
        co_return false;
    // Copied out before the dialog is given up. deleteLater() waits for the event loop, so
    // handlers of the dialog still on the stack can finish first.
    const QString message = dialog->savedMessage();
    dialog->deleteLater();
    if (saved && owner)
        SnackBar::success(owner, message);
    co_return saved;
}

} // namespace dersova
