/*
 * Takes uploaded files out of multipart requests, keeps them under a storage root and serves them
 * back. An upload goes through readFilePart(), which checks it, and then storeFile(), which writes
 * it under a random name and drops the file it replaces. Callers get a path relative to the root,
 * the same form that removeStored() and serveStorage() accept. Bad uploads end in refuse(), and
 * the code after those calls relies on it not returning.
 */
#include "storage.h"

#include "accounts.h"
#include "multipart.h"
#include "validation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

namespace dersova::devserver {

namespace {

struct StoredFile {
    QByteArray bytes;
    QString extension;
};

// The file part `field` of a multipart request: not empty, at most maxBytes (`tooLarge`
// otherwise), and of a kind `extensionOf` names (`wrongKind` otherwise).
StoredFile readFilePart(const HttpRequest &req, const QString &field, qsizetype maxBytes, const QString &tooLarge,
                        const std::function<QString(const MultipartPart &)> &extensionOf, const QString &wrongKind)
{
    const auto parts = parseMultipart(req.header("content-type"), req.body);
    if (!parts)
        refuse(message(400, QStringLiteral("Fayl yüklənməsi oxuna bilmədi.")));
    // The first part named `field` decides; a later one with the same name is never looked at.
    for (const MultipartPart &p : *parts) {
        if (p.name != field)
            continue;
        if (p.data.isEmpty())
            refuse(invalidField(field, QStringLiteral("Fayl boşdur.")));
        if (p.data.size() > maxBytes)
            refuse(invalidField(field, tooLarge));
        // Both callers work out the kind from the bytes, so the file name sent by the client plays
        // no role.
        const QString ext = extensionOf(p);
        if (ext.isEmpty())
            refuse(invalidField(field, wrongKind));
        return {p.data, ext};
    }
    refuse(invalidField(field, QStringLiteral("Fayl seçilməyib.")));
}

// The new file is written before the old one is removed, so a failed write leaves the previous
// file in place. The caller has to save the returned path, as the old one no longer leads to a
// file.
QString storeFile(Ctx &c, const StoredFile &file, const QString &folder, const QVariant &previous)
{
    QDir(c.storageRoot).mkpath(folder);
    // 12 random bytes give 24 hex digits, so the name has the form folder/<24 digits>.extension.
    const QString name = folder + QLatin1Char('/') + QString::fromLatin1(randomBytes(12).toHex())
                         + QLatin1Char('.') + file.extension;
    QFile out(c.storageRoot + QLatin1Char('/') + name);
    // A short write, as on a full disk, counts as a failure too.
    if (!out.open(QIODevice::WriteOnly) || out.write(file.bytes) != file.bytes.size())
        refuse(serverError());
    // With no previous file the string is empty and removeStored() does nothing.
    removeStored(c.storageRoot, previous.toString());
    return name;
}

}  // namespace

QString replaceStoredImage(Ctx &c, const QString &field, qsizetype maxBytes, const QString &tooLarge,
                           const QString &folder, const QVariant &previous)
{
    const auto image = [](const MultipartPart &p) { return imageExtension(p.data); };
    return storeFile(c,
                     readFilePart(c.req, field, maxBytes, tooLarge, image,
                                  QStringLiteral("Yalnız PNG, JPG və ya WebP şəkli yükləyin.")),
                     folder, previous);
}

QString replaceStoredDocument(Ctx &c, const QString &field, qsizetype maxBytes, const QString &tooLarge,
                              const QString &wrongKind, const QString &folder, const QVariant &previous)
{
    const auto document = [](const MultipartPart &p) { return documentExtension(p.data); };
    return storeFile(c, readFilePart(c.req, field, maxBytes, tooLarge, document, wrongKind), folder, previous);
}

void removeStored(const QString &storageRoot, const QString &relative)
{
    // The path is checked before it is joined to the root, because the result is deleted.
    if (relative.isEmpty() || !isSafeStoragePath(relative))
        return;
    QFile::remove(storageRoot + QLatin1Char('/') + relative);
}

HttpResponse serveStorage(const QString &storageRoot, const QString &relative)
{
    if (!isSafeStoragePath(relative))
        return notFound();
    // Canonical paths have links and ".." resolved, so the comparison below sees where the file
    // really lies. They are empty for a missing file.
    const QString rootCanonical = QFileInfo(storageRoot).canonicalFilePath();
    const QFileInfo info(storageRoot + QLatin1Char('/') + relative);
    const QString canonical = info.canonicalFilePath();
    // The added slash matters: with the root /srv/store, a file in /srv/store2 would otherwise
    // match the prefix.
    if (canonical.isEmpty() || !info.isFile() || !canonical.startsWith(rootCanonical + QLatin1Char('/')))
        return notFound();
    QFile file(canonical);
    if (!file.open(QIODevice::ReadOnly))
        return notFound();
    HttpResponse r;
    r.body = file.readAll();
    // The type comes from the content, images first and then documents, with plain binary as the
    // last resort.
    r.contentType = imageContentType(r.body);
    if (r.contentType.isEmpty())
        r.contentType = documentContentType(r.body);
    if (r.contentType.isEmpty())
        r.contentType = "application/octet-stream";
    // Tells browsers to keep to the declared type and not guess another from the content.
    r.extraHeaders.append(qMakePair(QByteArray("X-Content-Type-Options"), "nosniff"));
    return r;
}

}  // namespace dersova::devserver
