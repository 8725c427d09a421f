#include "storage.h"

#include "accounts.h"
#include "multipart.h"
#include "validation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace dersova::devserver {

namespace {

struct Image {
    QByteArray bytes;
    QString extension;
};

Image readImagePart(const HttpRequest &req, const QString &field, qsizetype maxBytes, const QString &tooLarge)
{
    const auto parts = parseMultipart(req.header("content-type"), req.body);
    if (!parts)
        refuse(message(400, QStringLiteral("Fayl yüklənməsi oxuna bilmədi.")));
    for (const MultipartPart &p : *parts) {
        if (p.name != field)
            continue;
        if (p.data.isEmpty())
            refuse(invalidField(field, QStringLiteral("Fayl boşdur.")));
        if (p.data.size() > maxBytes)
            refuse(invalidField(field, tooLarge));
        const QString ext = imageExtension(p.data);
        if (ext.isEmpty())
            refuse(invalidField(field, QStringLiteral("Yalnız PNG, JPG və ya WebP şəkli yükləyin.")));
        return {p.data, ext};
    }
    refuse(invalidField(field, QStringLiteral("Fayl seçilməyib.")));
}

}  // namespace

QString replaceStoredImage(Ctx &c, const QString &field, qsizetype maxBytes, const QString &tooLarge,
                           const QString &folder, const QVariant &previous)
{
    const Image image = readImagePart(c.req, field, maxBytes, tooLarge);
    QDir(c.storageRoot).mkpath(folder);
    const QString name = folder + QLatin1Char('/') + QString::fromLatin1(randomBytes(12).toHex())
                         + QLatin1Char('.') + image.extension;
    QFile file(c.storageRoot + QLatin1Char('/') + name);
    if (!file.open(QIODevice::WriteOnly) || file.write(image.bytes) != image.bytes.size())
        refuse(serverError());
    removeStored(c.storageRoot, previous.toString());
    return name;
}

void removeStored(const QString &storageRoot, const QString &relative)
{
    if (relative.isEmpty() || !isSafeStoragePath(relative))
        return;
    QFile::remove(storageRoot + QLatin1Char('/') + relative);
}

HttpResponse serveStorage(const QString &storageRoot, const QString &relative)
{
    if (!isSafeStoragePath(relative))
        return notFound();
    const QString rootCanonical = QFileInfo(storageRoot).canonicalFilePath();
    const QFileInfo info(storageRoot + QLatin1Char('/') + relative);
    const QString canonical = info.canonicalFilePath();
    if (canonical.isEmpty() || !info.isFile() || !canonical.startsWith(rootCanonical + QLatin1Char('/')))
        return notFound();
    QFile file(canonical);
    if (!file.open(QIODevice::ReadOnly))
        return notFound();
    HttpResponse r;
    r.body = file.readAll();
    r.contentType = imageContentType(r.body);
    if (r.contentType.isEmpty())
        r.contentType = "application/octet-stream";
    r.extraHeaders.append(qMakePair(QByteArray("X-Content-Type-Options"), "nosniff"));
    return r;
}

}  // namespace dersova::devserver
