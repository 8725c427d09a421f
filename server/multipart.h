#pragma once
// A strict reader of multipart/form-data bodies. It never reads outside the body and
// answers nothing (std::nullopt) for anything malformed.

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace dersova::devserver {

struct MultipartPart {
    QString name;
    QString fileName;         // empty for a plain field
    QByteArray contentType;   // as sent, may be empty
    QByteArray data;
};

// The boundary from a Content-Type header value such as
// `multipart/form-data; boundary=----abc`; empty when the header is not multipart/form-data
// or the boundary is missing or invalid.
QByteArray multipartBoundary(const QByteArray &contentType);

// The parts of `body`, or nothing when the body is malformed (no opening boundary, a part
// without headers or without a name, no closing boundary, too many parts).
std::optional<QList<MultipartPart>> parseMultipart(const QByteArray &contentType,
                                                   const QByteArray &body);

}  // namespace dersova::devserver
