/*
 * Turns a record id or a pair of dates into a PDF on disk and answers its path. The record
 * operations go through document(), which checks the id and builds both the file name and the
 * request path from it; financialSummary() checks its dates and builds its own. Both ways end in
 * downloadToTemp(), which gets the folder, clears a link at the target and lets the client write
 * the file. recordDocument() stands outside the class and adds a feature's failure mapping to one
 * such operation.
 */
#include "data/remote/pdf_service.h"

#include "core/utils/uuid.h"
#include "core/utils/wire.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <stdexcept>

namespace dersova {

namespace {

// Record ids go into request paths and file names, so only the canonical 8-4-4-4-12 hex form passes.
bool isCanonicalUuidText(const QString &text)
{
    // Static, so the pattern is built on the first call and shared by later ones.
    static const QRegularExpression pattern(
        QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    // The length test is needed because "$" also matches before a final line break: a valid id
    // followed by "\n" would pass the pattern, but has 37 characters.
    return text.size() == 36 && pattern.match(text).hasMatch();
}

bool isPlainFileName(const QString &name)
{
    // The two dot names hold no refused character, so the loop below would let them through.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 0x20)
            return false;
    }
    return true;
}

// Called from coroutines, so the exception is kept in the task and reaches the caller when the
// task is awaited.
[[noreturn]] void refuse(const QString &text)
{
    throw std::invalid_argument(text.toStdString());
}

// The wire date form: year-month-day, zero-padded.
QString dateOnly(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

PdfService::PdfService(HttpClient *client, QString baseDirectory)
    : m_client(client), m_baseDirectory(std::move(baseDirectory))
{
}

PdfService::~PdfService() = default;

QString PdfService::directory()
{
    // The object is kept even when the folder could not be made, so later calls answer "" again
    // without another try.
    if (!m_folder) {
        const QString base = m_baseDirectory.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::TempLocation)
                                                       : m_baseDirectory;
        // QTemporaryDir makes only the last folder of its path, so the base has to exist first.
        QDir().mkpath(base);
        // A new folder with a random name, made exclusively and owner-only (0700).
        m_folder = std::make_unique<QTemporaryDir>(QDir(base).filePath(QStringLiteral("dersova-senedler-XXXXXX")));
    }
    return m_folder->isValid() ? m_folder->path() : QString();
}

QCoro::Task<QString> PdfService::receipt(QString paymentUuid)
{
    return document(QStringLiteral("qebz-"), QStringLiteral("/pdf/receipt/"), std::move(paymentUuid));
}

QCoro::Task<QString> PdfService::salarySlip(QString salaryUuid)
{
    return document(QStringLiteral("maas-bordrosu-"), QStringLiteral("/pdf/salary/"), std::move(salaryUuid));
}

QCoro::Task<QString> PdfService::studentReport(QString studentUuid)
{
    return document(QStringLiteral("telebe-hesabat-"), QStringLiteral("/pdf/student/"), std::move(studentUuid));
}

QCoro::Task<QString> PdfService::groupAttendance(QString groupUuid)
{
    return document(QStringLiteral("qrup-davamiyyet-"), QStringLiteral("/pdf/group-attendance/"), std::move(groupUuid));
}

QCoro::Task<QString> PdfService::financialSummary(QDate from, QDate to)
{
    // An invalid QDate formats as an empty string, which would leave a blank query value and a
    // file named "maliyye-.pdf".
    if (!from.isValid() || !to.isValid())
        refuse(QStringLiteral("Tarix aralığı yanlışdır"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("from"), dateOnly(from));
    query.addQueryItem(QStringLiteral("to"), dateOnly(to));
    co_return co_await downloadToTemp(QStringLiteral("maliyye-") + dateOnly(from) + QStringLiteral(".pdf"),
                                      QStringLiteral("/pdf/financial"), query);
}

QCoro::Task<QString> PdfService::document(QString prefix, QString pathPrefix, QString uuid)
{
    // The id is joined to the path without percent-encoding; hex digits and hyphens need none, so
    // this check has to stay ahead of the joining.
    if (!isCanonicalUuidText(uuid))
        refuse(QStringLiteral("Sənədin identifikatoru yanlışdır"));
    co_return co_await downloadToTemp(prefix + uuid + QStringLiteral(".pdf"), pathPrefix + uuid);
}

QCoro::Task<QString> PdfService::downloadToTemp(QString fileName, QString path, QUrlQuery query)
{
    // Checked here as well because this method is public and can be called with a name that
    // document() did not build.
    if (!isPlainFileName(fileName))
        refuse(QStringLiteral("Faylın adı yanlışdır"));
    const QString folder = directory();
    if (folder.isEmpty())
        throw std::runtime_error(QStringLiteral("Sənədlər üçün qovluq yaradıla bilmədi").toStdString());
    const QString target = QDir(folder).filePath(fileName);
    // The file is replaced by rename; a link in its place would be written through instead.
    const QFileInfo existing(target);
    // Removing takes away the link itself, not the file it points to. If that fails, nothing is
    // requested; an ordinary file is left for the rename to replace.
    if ((existing.isSymLink() || existing.isJunction()) && !QFile::remove(target))
        throw std::runtime_error(QStringLiteral("Fayl yazıla bilmədi: %1").arg(target).toStdString());
    RequestOptions options;
    options.receiveTimeoutMs = HttpClient::kDownloadReceiveTimeoutMs;
    co_await m_client->download(std::move(path), target, std::move(query), options);
    co_return target;
}

QCoro::Task<QString> recordDocument(ErrorMapping mapping, QString uuid,
                                    std::function<QCoro::Task<QString>(QString)> download)
{
    // Tested ahead of the service's own check, so a bad id gives the feature's failure and not the
    // std::invalid_argument of document().
    if (!isCanonicalUuid(uuid))
        throw wire::malformed(QStringLiteral("uuid"));
    QCoro::Task<QString> call = guarded(mapping, download(std::move(uuid)));
    co_return co_await std::move(call);
}

} // namespace dersova
