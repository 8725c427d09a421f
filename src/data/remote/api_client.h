#pragma once
// The configured HTTP clients. Every endpoint class issues its requests through one of them.
//
// Status rule: a response with status >= 500 or no status throws TransportError(BadResponse);
// every status below 500 (4xx included) is returned as an ordinary response.
// ApiClient adds "Authorization: Bearer <token>" (token read anew for every attempt) and retries
// transient failures (1 s, then 3 s; at most 2 retries). VantoroClient has no hooks.
#include "data/remote/http_types.h"

#include <QCoro/QCoroTask>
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
    std::optional<int> receiveTimeoutMs;  // default 30 s
};

class HttpClient : public QObject {
    Q_OBJECT
public:
    // tokenStorage may be null (no Authorization header); retries on/off.
    HttpClient(QUrl baseUrl, TokenStorage *tokenStorage, bool retries, QObject *parent = nullptr);
    ~HttpClient() override;

    QUrl baseUrl() const { return m_baseUrl; }
    // Files the server stores: base URL without "/api/v1", then "/storage/" and the stored path.
    QUrl storageUrl(const QString &storedPath) const;

    QCoro::Task<HttpResponse> get(QString path, QUrlQuery query = {}, RequestOptions options = {});
    QCoro::Task<HttpResponse> post(QString path, QJsonValue body = QJsonValue(), QUrlQuery query = {});
    QCoro::Task<HttpResponse> put(QString path, QJsonValue body = QJsonValue());
    QCoro::Task<HttpResponse> patch(QString path, QJsonValue body = QJsonValue());
    QCoro::Task<HttpResponse> del(QString path, QJsonValue body = QJsonValue());
    QCoro::Task<HttpResponse> postMultipart(QString path, MultipartForm form);
    // Streams a 2xx body into destinationFile (written under a temporary name, renamed on
    // success). A non-2xx status throws TransportError(BadResponse) and leaves no file.
    QCoro::Task<HttpResponse> download(QString path, QString destinationFile, QUrlQuery query = {});

protected:
    struct Private;
    std::unique_ptr<Private> d;
    QUrl m_baseUrl;
};

class ApiClient : public HttpClient {
    Q_OBJECT
public:
    explicit ApiClient(QUrl baseUrl, TokenStorage *tokenStorage, QObject *parent = nullptr);
    // GET "/health" with 5 s timeouts: true exactly when the status is 200.
    QCoro::Task<bool> healthCheck();
};

class VantoroClient : public HttpClient {
    Q_OBJECT
public:
    explicit VantoroClient(QUrl baseUrl, QObject *parent = nullptr);
};

// The shared status check: 200..299 passes, anything else throws TransportError(BadResponse).
void ensureSuccess(const HttpResponse &response);

} // namespace dersova
