/*
 * Shows whether a teacher has a CV file and lets the user upload, replace, remove, open or copy
 * the link of it. What is visible follows from two pieces of state, the CV path in m_options and
 * m_busy, and refresh() redraws everything from them. upload() and remove() share one course:
 * check, ask the user, setBusy(true), wait for the repository, setBusy(false), then either an
 * error bar or accept(). accept() takes the path from the teacher record the server returned, so
 * the widget shows what was stored and not what was asked for.
 */
#include "features/teachers/cv_upload_widget.h"

#include "core/errors/outcome.h"
#include "domain/repositories/teachers_repository.h"
#include "ui/forms/confirm_dialog.h"
#include "ui/icons/icons.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/stylesheet.h"
#include "ui/widgets/network_image.h"
#include "ui/widgets/snack_bar.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace dersova {

namespace {

// One picker for all widgets, held in a function static so that it exists from the first call on.
// While it is empty, upload() uses the system's file dialog; urlOpener() works the same way for
// open().
CvUploadWidget::FilePicker &filePicker()
{
    static CvUploadWidget::FilePicker picker;
    return picker;
}

CvUploadWidget::UrlOpener &urlOpener()
{
    static CvUploadWidget::UrlOpener opener;
    return opener;
}

QPushButton *button(const QString &name, const QString &text, ButtonVariant variant)
{
    auto *b = new QPushButton(text);
    b->setObjectName(name);
    setButtonVariant(b, variant);
    return b;
}

} // namespace

void CvUploadWidget::setFilePicker(FilePicker picker) { filePicker() = std::move(picker); }

void CvUploadWidget::setUrlOpener(UrlOpener opener) { urlOpener() = std::move(opener); }

CvUploadWidget::CvUploadWidget(TeachersRepository *repository, const QUrl &baseUrl, Options options, QWidget *parent)
    : QWidget(parent), m_repository(repository), m_baseUrl(baseUrl), m_options(std::move(options))
{
    setObjectName(QStringLiteral("cvUpload"));
    auto *frame = new QFrame;
    makeBox(frame, BoxTone::info);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);

    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    m_icon = new QLabel;
    row->addWidget(m_icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = new QLabel(QStringLiteral("CV / Tərcümeyi-hal"));
    title->setObjectName(QStringLiteral("cvTitle"));
    title->setStyleSheet(QStringLiteral("font-weight: 600;"));
    m_caption = new QLabel;
    m_caption->setObjectName(QStringLiteral("cvCaption"));
    setTextStyle(m_caption, TextRole::bodySmall);
    m_progress = new QProgressBar;
    m_progress->setObjectName(QStringLiteral("cvProgress"));
    m_progress->setRange(0, 100);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(6);
    m_progress->hide();
    texts->addWidget(title);
    texts->addWidget(m_caption);
    texts->addWidget(m_progress);
    row->addLayout(texts, 1);

    m_open = button(QStringLiteral("cvOpen"), QStringLiteral("Aç"), ButtonVariant::text);
    m_copy = button(QStringLiteral("cvCopyLink"), QStringLiteral("Link-i kopyala"), ButtonVariant::text);
    m_remove = button(QStringLiteral("cvRemove"), QStringLiteral("Sil"), ButtonVariant::dangerText);
    m_upload = button(QStringLiteral("cvUpload"), QString(), ButtonVariant::outlined);
    for (QPushButton *b : {m_open, m_copy, m_remove, m_upload})
        row->addWidget(b);
    connect(m_open, &QPushButton::clicked, this, &CvUploadWidget::open);
    connect(m_copy, &QPushButton::clicked, this, &CvUploadWidget::copyLink);
    connect(m_remove, &QPushButton::clicked, this, [this] { remove(); });
    connect(m_upload, &QPushButton::clicked, this, [this] { upload(); });
    // The icons are pictures painted in a fixed colour, so a theme change needs them made anew.
    // refresh() leaves the progress value alone, so this can also happen during an upload.
    connect(AppTheme::notifier(), &ThemeNotifier::changed, this, &CvUploadWidget::refresh);
    refresh();
}

// Names the file's type by its extension. For "cv/ali.v2.pdf" the last segment is "ali.v2.pdf",
// its last dot is at 6 and the result begins with "PDF". A name without a dot, or ending in one,
// gives "FAYL".
QString CvUploadWidget::caption(const std::optional<QString> &cvPath)
{
    if (!cvPath || cvPath->isEmpty())
        return QStringLiteral("PDF, DOC, DOCX • maks. 10 MB");
    // The folders are cut off first, or a dot in a folder name, as in "cv.d/ali", would be taken
    // for the start of an extension.
    const QString name = cvPath->section(QLatin1Char('/'), -1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString ext = dot >= 0 && dot + 1 < name.size() ? name.mid(dot + 1).toUpper() : QStringLiteral("FAYL");
    return ext + QStringLiteral(" faylı yüklənib");
}

QUrl CvUploadWidget::cvUrl() const
{
    // The path is dereferenced only behind hasCv(); without a CV the answer is an empty QUrl.
    return hasCv() ? storagePhotoUrl(m_baseUrl, *m_options.cvPath) : QUrl();
}

void CvUploadWidget::refresh()
{
    const bool present = hasCv();
    const QColor tone = present ? fixedColor(FixedColors::success) : AppTheme::current().mutedTextColor;
    m_icon->setPixmap(Icons::pixmap(QStringLiteral("description"), tone, 28));
    m_caption->setText(caption(m_options.cvPath));
    m_upload->setText(present ? QStringLiteral("Dəyişdir") : QStringLiteral("Yüklə"));
    m_upload->setIcon(Icons::icon(QStringLiteral("upload_file"), AppTheme::current().textColor, 18));
    // These three need a file to act on, while the upload button also serves the empty state and
    // so depends on m_busy alone. Hiding them all while busy keeps a second request from being
    // started by a click.
    for (QPushButton *b : {m_open, m_copy, m_remove})
        b->setVisible(present && !m_busy);
    m_upload->setVisible(!m_busy);
    m_progress->setVisible(m_busy);
}

void CvUploadWidget::setBusy(bool busy)
{
    m_busy = busy;
    // In a QProgressBar the range 0 to 0 means "working, amount unknown".
    m_progress->setRange(0, busy ? 0 : 100);  // indeterminate until the first progress report
    m_progress->setValue(0);
    refresh();
}

void CvUploadWidget::accept(const Teacher &stored)
{
    // The widget's own state is brought up to date before the owner is told, so an owner that
    // looks at the widget from onChanged finds the new CV.
    m_options.cvPath = stored.cvPath;
    refresh();
    if (m_options.onChanged)
        m_options.onChanged(stored);
}

QCoro::Task<void> CvUploadWidget::upload()
{
    if (m_busy)
        co_return;
    // The upload is addressed by the teacher's uuid, which a teacher not saved yet does not have;
    // the user is told to save first, before being made to choose a file.
    if (m_options.uuid.trimmed().isEmpty()) {
        SnackBar::warning(this, QStringLiteral("Əvvəlcə müəllimi yadda saxlayın"), 4000);
        co_return;
    }
    const QString file = filePicker() ? filePicker()(this)
                                      : QFileDialog::getOpenFileName(this, QStringLiteral("CV faylını seçin"), QString(),
                                                                     QStringLiteral("CV (*.pdf *.doc *.docx)"));
    // An empty name means that the choice was cancelled, so the widget is left as it was.
    if (file.isEmpty())
        co_return;
    QPointer<CvUploadWidget> self(this);
    setBusy(true);
    // May be called after the widget is gone, hence the guarded pointer. A total of zero or less
    // is an unknown size: the bar stays indeterminate and the division is avoided.
    auto progress = [self](qint64 sent, qint64 total) {
        if (!self || total <= 0)
            return;
        self->m_progress->setRange(0, 100);
        // Multiplied before dividing, in 64 bits: 2500000 of 10000000 bytes gives 25, whereas
        // dividing first would give 0 until the very end.
        self->m_progress->setValue(int(sent * 100 / total));
    };
    QCoro::Task<Teacher> uploading = m_repository->uploadCv(m_options.uuid, file, progress);
    // attempt() turns a thrown failure into an Outcome, so the code below runs after a failure too
    // and can bring the buttons back.
    const Outcome<Teacher> stored = co_await attempt(std::move(uploading));
    if (!self)
        co_return;
    // Before the result is looked at, so that success and failure both end the busy state.
    setBusy(false);
    if (!stored) {
        SnackBar::error(this, QStringLiteral("Xəta: ") + stored.errorText(), 4000);
        co_return;
    }
    accept(stored.value());
    SnackBar::success(this, QStringLiteral("CV yükləndi"), 4000);
}

QCoro::Task<void> CvUploadWidget::remove()
{
    // Checked again although the button is hidden in the first two cases, since the method relies
    // on a CV, a saved teacher and no request in progress.
    if (m_busy || !hasCv() || m_options.uuid.trimmed().isEmpty())
        co_return;
    QPointer<CvUploadWidget> self(this);
    const bool confirmed = co_await confirmDestructive(this, QStringLiteral("CV-ni sil"),
                                                       QStringLiteral("Bu CV faylını silmək istəyirsən?"), QStringLiteral("Geri"));
    // Nothing has been marked busy yet, so a refusal can simply leave.
    if (!self || !confirmed)
        co_return;
    setBusy(true);
    QCoro::Task<Teacher> removing = m_repository->removeCv(m_options.uuid);
    const Outcome<Teacher> stored = co_await attempt(std::move(removing));
    if (!self)
        co_return;
    setBusy(false);
    if (!stored) {
        SnackBar::error(this, QStringLiteral("Silmə xətası: ") + stored.errorText(), 4000);
        co_return;
    }
    // The same path as after an upload: the record that comes back decides whether a CV is still
    // shown.
    accept(stored.value());
    SnackBar::success(this, QStringLiteral("CV silindi"), 4000);
}

void CvUploadWidget::open()
{
    if (!hasCv())
        return;
    // The opener answers whether the address could be handed to a program; a false, from the
    // system or from the replacement, becomes the red bar.
    const bool opened = urlOpener() ? urlOpener()(cvUrl()) : QDesktopServices::openUrl(cvUrl());
    if (!opened)
        SnackBar::error(this, QStringLiteral("CV açıla bilmədi"), 4000);
}

void CvUploadWidget::copyLink()
{
    if (!hasCv())
        return;
    QGuiApplication::clipboard()->setText(cvUrl().toString());
    SnackBar::success(this, QStringLiteral("Link kopyalandı"), 2000);
}

} // namespace dersova
