#pragma once
// Uploaded files: kept under the storage folder next to the database and served under
// /storage/<path>. Stored paths are relative ("students/<random>.png").

#include "api.h"

#include <QString>
#include <QVariant>

namespace dersova::devserver {

// Reads the image part `field` of a multipart request (PNG, JPEG or WebP of at most maxBytes;
// `tooLarge` is the text for a larger one), stores it under `folder`, removes the file at
// `previous` (a stored path, or null) and answers the new path. Refuses with 400 or 422 for a
// bad form or file, 500 when it cannot be written.
QString replaceStoredImage(Ctx &c, const QString &field, qsizetype maxBytes, const QString &tooLarge,
                           const QString &folder, const QVariant &previous);
// The same for a document part (PDF, DOC or DOCX by its content; `wrongKind` is the text for any
// other file).
QString replaceStoredDocument(Ctx &c, const QString &field, qsizetype maxBytes, const QString &tooLarge,
                              const QString &wrongKind, const QString &folder, const QVariant &previous);
// Removes a stored file; paths outside the storage folder are ignored.
void removeStored(const QString &storageRoot, const QString &relative);
// GET of a stored file; 404 for anything outside the storage folder.
HttpResponse serveStorage(const QString &storageRoot, const QString &relative);

}  // namespace dersova::devserver
