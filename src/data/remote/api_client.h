#pragma once
// The configured HTTP clients. Every endpoint class issues its requests through one of them.
//
// Status rule: a response with status >= 500 or no status throws TransportError(BadResponse);
// every status below 500 (4xx included) is returned as an ordinary response.
// ApiClient adds "Authorization: Bearer <token>" (token read anew for every attempt) and retries
// transient failures (1 s, then 3 s; at most 2 retries). VantoroClient has no hooks.
// A request goes out at most once per attempt: Qt's own silent resend on a dropped connection is
// refused (every body, an empty one too, is one that cannot be rewound) and counts as a failed
// attempt. Every write carries one Idempotency-Key for all of its attempts.
//
// Base URL: https for any host; plain http only for a loopback host (127.0.0.0/8, ::1,
// "localhost"). Any other base URL is kept but every request refuses with
// TransportError(Other) before anything is sent (nothing is retried), and healthCheck() answers
// false. Certificate errors are never ignored.
//
// Timeouts per attempt: connect (until the request starts going out) 15 s; send (inactivity while
// the body goes out) 30 s; receive (inactivity while waiting for and reading the answer) 30 s,
// 120 s for download(). A request without a body has the receive timeout alone (Qt does not tell
// when such a request has gone out). A timeout aborts the attempt with the matching
// TransportErrorKind.
//
// Redirects: followed only within the same origin (so the token never leaves the server); a
// download never follows a redirect (the 3xx counts as a non-2xx answer).
//
// The clients keep no per-request state: every request's state lives in its own coroutine.
#include "data/remote/http_types.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QUrl>
#include <QUrlQuery>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace dersova {

class TokenStorage;

struct RequestOptions {
    std::optional<int> sendTimeoutMs;     // default 30 s
    std::optional<int> receiveTimeoutMs;  // default 30 s (120 s for download())
    std::optional<int> connectTimeoutMs;  // default 15 s
    // This request's body limit in place of the client's (an answer that is large by nature).
    std::optional<qint64> maxBodyBytes;
    // False: a 2xx answer's body is left in rawBody undecoded (body stays Undefined), for a caller
    // that reads a large answer away from the UI thread. Other answers are decoded as usual.
    bool decodeBody = true;
};

class HttpClient : public QObject {
    Q_OBJECT
public:
    static constexpr int kConnectTimeoutMs = 15000;
    static constexpr int kSendTimeoutMs = 30000;
    static constexpr int kReceiveTimeoutMs = 30000;
    static constexpr int kDownloadReceiveTimeoutMs = 120000;

    // The largest answer body read into memory (every request but download()); a larger one
    // throws TransportError(TooLarge), judged from Content-Length and again while reading.
    static constexpr qint64 kMaxJsonBodyBytes = 32LL * 1024 * 1024;

    static constexpr int kFirstRetryDelayMs = 1000;
    static constexpr int kSecondRetryDelayMs = 3000;

    // tokenStorage may be null (no Authorization header); retries on/off.
    HttpClient(QUrl baseUrl, TokenStorage *tokenStorage, bool retries, QObject *parent = nullptr);
    // Aborts the requests in flight: whoever awaits them gets TransportError(Cancelled).
    ~HttpClient() override;

    // The waits before the first and the second retry (1 s and 3 s unless changed). Tests that
    // are not about the retry timing shorten them.
    void setRetryDelays(int firstMs, int secondMs);
    // The body limit (kMaxJsonBodyBytes unless changed); tests lower it.
    void setMaxJsonBodyBytes(qint64 bytes);

    QUrl baseUrl() const { return m_baseUrl; }
    // True when a session token is stored (a client without token storage has none).
    QCoro::Task<bool> hasToken();
    // Files the server stores: base URL without "/api/v1", then "/storage/" and the stored path.
    QUrl storageUrl(const QString &storedPath) const;
    // https for any host, http only for a loopback host.
    static bool isAllowedBaseUrl(const QUrl &url);

    // path is relative to the base URL ("/students"); a "?a=b" suffix is merged into query.
    QCoro::Task<HttpResponse> get(QString path, QUrlQuery query = {}, RequestOptions options = {});
    QCoro::Task<HttpResponse> post(QString path, QJsonValue body = QJsonValue(), QUrlQuery query = {});
    QCoro::Task<HttpResponse> put(QString path, QJsonValue body = QJsonValue());
    QCoro::Task<HttpResponse> patch(QString path, QJsonValue body = QJsonValue());
    QCoro::Task<HttpResponse> del(QString path, QJsonValue body = QJsonValue());
    // Sent as "multipart/form-data"; every attempt builds the body from a fresh copy of the form.
    // progress (optional) is told as the body goes out.
    QCoro::Task<HttpResponse> postMultipart(QString path, MultipartForm form, UploadProgress progress = {});
    // Streams a 2xx body into destinationFile (written under a temporary name in the same
    // directory, renamed on success, replacing an older file). A non-2xx status throws
    // TransportError(BadResponse) and leaves no file; an interrupted transfer leaves no file.
    // The returned response has the status and content type, no body. A file that cannot be
    // written throws std::runtime_error.
    QCoro::Task<HttpResponse> download(QString path, QString destinationFile, QUrlQuery query = {},
                                       RequestOptions options = {});

    // The general form behind the helpers above (method such as "GET", "POST", "PATCH").
    QCoro::Task<HttpResponse> request(QByteArray method, QString path, QJsonValue body = QJsonValue(),
                                      QUrlQuery query = {}, RequestOptions options = {});

Q_SIGNALS:
    // A request that carried this session token was answered 401: the server no longer accepts
    // the session (its password was changed elsewhere, the token was revoked). Requests without
    // a token (the sign-in itself) never report.
    void sessionRejected(const QString &token);

protected:
    struct Private;
    std::unique_ptr<Private> d;
    QUrl m_baseUrl;
};

class ApiClient : public HttpClient {
    Q_OBJECT
public:
    explicit ApiClient(QUrl baseUrl, TokenStorage *tokenStorage, QObject *parent = nullptr);
    // GET "/health" with 5 s timeouts: true exactly when the status is 200. Never throws.
    QCoro::Task<bool> healthCheck();
};

class VantoroClient : public HttpClient {
    Q_OBJECT
public:
    explicit VantoroClient(QUrl baseUrl, QObject *parent = nullptr);
};

// The shared status check: 200..299 passes, anything else throws TransportError(BadResponse)
// carrying the response, with the message "HTTP <status>".
void ensureSuccess(const HttpResponse &response);
// The sign-in family's status check: 200..299 returns the body when it is a JSON object, else an
// empty object; anything else (a missing status counts as 0) throws TransportError(BadResponse)
// carrying the response, with the message "HTTP <status>".
QJsonObject ensureSuccessAuth(const HttpResponse &response);

// Decodes a body as JSON (any JSON value); Undefined when empty or not JSON.
QJsonValue decodeJsonBody(const QByteArray &raw);

} // namespace dersova
