/*
 * Runs a download behind a blocking progress, then hands the file to the replaceable opener or the
 * system's program, and reports either failure in a snack bar.
 */
#include "ui/forms/document_download.h"

#include "core/errors/outcome.h"
#include "ui/forms/blocking_progress.h"
#include "ui/widgets/snack_bar.h"

#include <QDesktopServices>
#include <QDir>
#include <QPointer>
#include <QUrl>
#include <optional>

namespace dersova {

namespace {
FileOpener &fileOpener()
{
    static FileOpener opener;
    return opener;
}
} // namespace

void setFileOpener(FileOpener opener) { fileOpener() = std::move(opener); }

bool openDownloadedFile(const QString &path)
{
    if (fileOpener())
        return fileOpener()(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

QCoro::Task<bool> downloadAndOpen(QWidget *screen, QCoro::Task<QString> download)
{
    // The screen may be destroyed during the await; this pointer then reads null, and the function
    // ends without a message and without opening the file.
    QPointer<QWidget> self(screen);
    std::optional<Outcome<QString>> file;
    {
        const ScopedBlockingProgress progress(screen);
        file = co_await attempt(std::move(download));
    }  // the progress ends here, however the download ended
    if (!self)
        co_return false;
    // The * unwraps the optional, so the test is on the outcome of the download, not on whether
    // the optional is set.
    if (!*file) {
        SnackBar::error(self, QStringLiteral("PDF endirilə bilmədi: ") + file->errorText());
        co_return false;
    }
    if (!openDownloadedFile(file->value())) {
        SnackBar::error(self, QStringLiteral("PDF açıla bilmədi: ") + QDir::toNativeSeparators(file->value()));
        co_return false;
    }
    co_return true;
}

} // namespace dersova
