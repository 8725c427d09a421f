#pragma once
// Shared vocabulary of the HTTP layer: responses, transport errors, multipart forms.
#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUrlQuery>
#include <exception>
#include <functional>
#include <optional>

namespace dersova {

struct HttpResponse {
    int status = 0;          // 0 when there was no status
    QJsonValue body;         // decoded JSON; Undefined when the body was empty or not JSON
    QByteArray rawBody;
    QByteArray contentType;
};

enum class TransportErrorKind {
    ConnectionError,  // host unreachable, refused, reset
    ConnectTimeout,
    SendTimeout,
    ReceiveTimeout,
    BadResponse,      // carries the response
    Cancelled,
    BadCertificate,
    TooLarge,         // the answer's body is larger than the client accepts (never retried)
    Other,
};

// A failed exchange, as the HTTP client classifies it. Repositories map it to a Failure.
class TransportError : public std::exception {
public:
    TransportError(TransportErrorKind kind, QString message, std::optional<HttpResponse> response = std::nullopt)
        : m_kind(kind), m_message(std::move(message)), m_response(std::move(response)) {}

    TransportErrorKind kind() const { return m_kind; }
    const QString &message() const { return m_message; }
    const std::optional<HttpResponse> &response() const { return m_response; }
    std::optional<int> status() const
    {
        if (m_response && m_response->status != 0)
            return m_response->status;
        return std::nullopt;
    }
    const char *what() const noexcept override
    {
        m_what = m_message.toUtf8();
        return m_what.constData();
    }

private:
    TransportErrorKind m_kind;
    QString m_message;
    std::optional<HttpResponse> m_response;
    mutable QByteArray m_what;
};

// One part of a multipart form. Forms are values, so a retry rebuilds the body from a fresh copy.
struct MultipartPart {
    QString name;
    QByteArray data;
    QString fileName;     // empty for a plain field
    QString contentType;  // empty for a plain field
};
using MultipartForm = QList<MultipartPart>;

// Told how much of a request body has gone out (bytes sent, bytes in all; a retry starts again).
using UploadProgress = std::function<void(qint64 sent, qint64 total)>;

} // namespace dersova
