#include "data/remote/api_client.h"

#include "core/utils/signal_or_end.h"
#include "data/local/token_storage.h"

#include <QCoro/QCoroNetworkReply>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTimer>
#include <QUuid>

#include <array>
#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace dersova {

namespace {

constexpr int kMaxRetries = 2;
constexpr int kMaxErrorBodyBytes = 1 << 20;

// Everything one exchange needs; copied into every attempt so that a retry sends the same request.
struct RequestPlan {
    QByteArray method;
    QString path;
    QUrlQuery query;
    QByteArray body;
    std::optional<MultipartForm> form;
    int connectTimeoutMs = HttpClient::kConnectTimeoutMs;
    int sendTimeoutMs = HttpClient::kSendTimeoutMs;
    int receiveTimeoutMs = HttpClient::kReceiveTimeoutMs;
    qint64 maxBodyBytes = HttpClient::kMaxJsonBodyBytes;  // not for a download
    bool decodeBody = true;  // false: a 2xx body stays raw
    QByteArray idempotencyKey;  // a write's key: one per logical request, the same on every attempt
    QString destinationFile;  // non-empty for a download
    UploadProgress uploadProgress;  // optional, for a multipart form
};

QByteArray encodeJson(const QJsonValue &value)
{
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    // A scalar: encode it inside an array and take the element's text.
    QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

void applyOptions(RequestPlan &plan, const RequestOptions &options)
{
    if (options.connectTimeoutMs)
        plan.connectTimeoutMs = *options.connectTimeoutMs;
    if (options.sendTimeoutMs)
        plan.sendTimeoutMs = *options.sendTimeoutMs;
    if (options.receiveTimeoutMs)
        plan.receiveTimeoutMs = *options.receiveTimeoutMs;
    plan.decodeBody = options.decodeBody;
}

QString kindMessage(TransportErrorKind kind)
{
    switch (kind) {
    case TransportErrorKind::ConnectionError:
        return QStringLiteral("Server ilə əlaqə qurula bilmədi");
    case TransportErrorKind::ConnectTimeout:
        return QStringLiteral("Serverə qoşulma vaxtı bitdi");
    case TransportErrorKind::SendTimeout:
        return QStringLiteral("Sorğunun göndərilmə vaxtı bitdi");
    case TransportErrorKind::ReceiveTimeout:
        return QStringLiteral("Serverin cavab vaxtı bitdi");
    case TransportErrorKind::BadResponse:
        return QStringLiteral("Serverdən yanlış cavab gəldi");
    case TransportErrorKind::Cancelled:
        return QStringLiteral("Sorğu ləğv edildi");
    case TransportErrorKind::BadCertificate:
        return QStringLiteral("Serverin sertifikatı etibarsızdır");
    case TransportErrorKind::TooLarge:
        return QStringLiteral("Serverin cavabı çox böyükdür");
    case TransportErrorKind::Other:
        break;
    }
    return QStringLiteral("Şəbəkə xətası baş verdi");
}

QString tooLargeMessage(qint64 limit)
{
    constexpr qint64 kMiB = 1024 * 1024;
    const QString size = limit % kMiB == 0 ? QStringLiteral("%1 MB").arg(limit / kMiB)
                                            : QStringLiteral("%1 bayt").arg(limit);
    return kindMessage(TransportErrorKind::TooLarge) + QStringLiteral(" (ən çoxu %1)").arg(size);
}

QString statusMessage(int status)
{
    return QStringLiteral("HTTP ") + QString::number(status);
}

TransportErrorKind classifyNetworkError(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ContentReSendError:  // a dropped connection that Qt wanted to resend on its own
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
        return TransportErrorKind::ConnectionError;
    case QNetworkReply::TimeoutError:
        return TransportErrorKind::ReceiveTimeout;
    case QNetworkReply::ProxyTimeoutError:
        return TransportErrorKind::ConnectTimeout;
    case QNetworkReply::OperationCanceledError:
        return TransportErrorKind::Cancelled;
    case QNetworkReply::SslHandshakeFailedError:
        return TransportErrorKind::BadCertificate;
    default:
        return TransportErrorKind::Other;
    }
}

// True when the reply's error only reflects the HTTP status of a complete answer
// (Qt reports 4xx/5xx statuses as errors too).
bool isStatusError(QNetworkReply::NetworkError error)
{
    if (error == QNetworkReply::NoError)
        return true;
    const int code = int(error);
    if (code >= 201 && code <= 299)  // content errors: 401, 403, 404, 409, 410, other 4xx
        return true;
    if (code >= 401 && code <= 499)  // server errors: 5xx
        return true;
    return error == QNetworkReply::ProtocolInvalidOperationError  // 400
        || error == QNetworkReply::ProxyAuthenticationRequiredError;  // 407
}

bool isRetriable(const TransportError &error)
{
    static const int kStatuses[] = {408, 429, 440, 460, 499, 500, 502, 503, 504, 520,
                                    521, 522, 523, 524, 525, 527, 598, 599};
    switch (error.kind()) {
    case TransportErrorKind::BadResponse: {
        const int status = error.response() ? error.response()->status : 0;
        return std::find(std::begin(kStatuses), std::end(kStatuses), status) != std::end(kStatuses);
    }
    case TransportErrorKind::Cancelled:
    case TransportErrorKind::TooLarge:
        return false;
    default:
        return true;
    }
}

// A multipart/form-data body, encoded here (rather than by QHttpMultiPart, whose body Qt's HTTP
// layer may rewind and send again) so that it goes out through OneShotBody like every other body.
struct EncodedForm {
    QByteArray contentType;
    QByteArray body;
};

EncodedForm encodeMultipart(const MultipartForm &form)
{
    // 24 random bytes in hex: a boundary that no field's data contains by chance.
    QByteArray random(24, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(random.data()), random.size() / 4);
    const QByteArray boundary = "dersova-" + random.toHex();
    EncodedForm encoded;
    encoded.contentType = "multipart/form-data; boundary=" + boundary;
    for (const MultipartPart &field : form) {
        QString name = field.name;
        name.replace(u'"', QStringLiteral("%22"));
        QString disposition = QStringLiteral("form-data; name=\"%1\"").arg(name);
        if (!field.fileName.isEmpty()) {
            QString fileName = field.fileName;
            fileName.replace(u'"', QStringLiteral("%22"));
            fileName.remove(u'\r');
            fileName.remove(u'\n');
            disposition += QStringLiteral("; filename=\"%1\"").arg(fileName);
        }
        QByteArray contentType = field.contentType.toUtf8();
        if (contentType.isEmpty() && !field.fileName.isEmpty())
            contentType = "application/octet-stream";
        contentType.replace('\r', "").replace('\n', "");
        encoded.body += "--" + boundary + "\r\nContent-Disposition: " + disposition.toUtf8() + "\r\n";
        if (!contentType.isEmpty())
            encoded.body += "Content-Type: " + contentType + "\r\n";
        encoded.body += "\r\n" + field.data + "\r\n";
    }
    encoded.body += "--" + boundary + "--\r\n";
    return encoded;
}

// The body of every request, an empty one included. Qt's HTTP layer silently sends a request
// again when the server drops the connection before answering (on top of our own retries, so a
// request could go out five times); it rewinds the body first, and this body refuses to be
// rewound, which turns that resend into a ContentReSendError that the retry loop counts as one
// of its attempts. The one rewind allowed is for a same-origin 307/308 redirect, which must send
// the body on to the new address.
class OneShotBody final : public QIODevice {
public:
    explicit OneShotBody(QByteArray data) : m_data(std::move(data)) { open(QIODevice::ReadOnly); }

    void watch(QNetworkReply *reply) { m_reply = reply; }
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_data.size(); }
    bool seek(qint64 pos) override { return pos == this->pos() && QIODevice::seek(pos); }
    bool reset() override
    {
        if (!m_reply)
            return false;
        const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        return (status == 307 || status == 308) && QIODevice::seek(0);
    }

protected:
    qint64 readData(char *out, qint64 max) override
    {
        const qint64 n = qMin(max, qint64(m_data.size()) - pos());
        if (n <= 0)
            return 0;
        memcpy(out, m_data.constData() + pos(), size_t(n));
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_data;
    QPointer<QNetworkReply> m_reply;
};

// Aborts and releases a reply when the attempt ends, also when the awaiting coroutine is destroyed.
// Set on the network manager when its client starts to go: a request that a resumed waiter
// starts from then on ends as cancelled before anything is sent.
constexpr char kClosingProperty[] = "dersovaClosing";

bool gone(const QPointer<QNetworkAccessManager> &nam)
{
    return !nam || nam->property(kClosingProperty).toBool();
}

struct ReplyGuard {
    QNetworkReply *reply = nullptr;
    ~ReplyGuard()
    {
        if (!reply)
            return;
        QObject::disconnect(reply, nullptr, nullptr, nullptr);
        if (reply->isRunning())
            reply->abort();
        reply->deleteLater();
    }
};

} // namespace

struct HttpClient::Private {
    QNetworkAccessManager *nam = nullptr;
    TokenStorage *tokenStorage = nullptr;
    bool retries = false;
    std::array<int, 2> retryDelaysMs{kFirstRetryDelayMs, kSecondRetryDelayMs};
    qint64 maxJsonBodyBytes = kMaxJsonBodyBytes;
};

HttpClient::HttpClient(QUrl baseUrl, TokenStorage *tokenStorage, bool retries, QObject *parent)
    : QObject(parent), d(std::make_unique<Private>()), m_baseUrl(std::move(baseUrl))
{
    d->nam = new QNetworkAccessManager(this);
    d->nam->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    d->tokenStorage = tokenStorage;
    d->retries = retries;
}

HttpClient::~HttpClient()
{
    // Requests still in flight end now as cancelled: their coroutines resume (and finish) here,
    // instead of waiting for ever on replies that go with the network manager. A waiter that
    // resumes may start another request on this client before it learns the client is gone, so
    // this goes on until no reply runs (bounded, in case a caller keeps asking); new requests are
    // refused from here on.
    d->nam->setProperty(kClosingProperty, true);
    for (int pass = 0; pass < 16; ++pass) {
        QList<QNetworkReply *> running = d->nam->findChildren<QNetworkReply *>();
        running.removeIf([](QNetworkReply *reply) { return !reply->isRunning(); });
        if (running.isEmpty())
            break;
        for (QNetworkReply *reply : running)
            reply->abort();
    }
}

void HttpClient::setRetryDelays(int firstMs, int secondMs)
{
    d->retryDelaysMs = {firstMs, secondMs};
}

QCoro::Task<bool> HttpClient::hasToken()
{
    if (!d->tokenStorage)
        co_return false;
    co_return co_await d->tokenStorage->hasToken();
}

void HttpClient::setMaxJsonBodyBytes(qint64 bytes)
{
    d->maxJsonBodyBytes = bytes;
}

bool HttpClient::isAllowedBaseUrl(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    const QString host = url.host().toLower();
    if (host == QLatin1String("localhost"))
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

QUrl HttpClient::storageUrl(const QString &storedPath) const
{
    QUrl url = m_baseUrl;
    QString root = url.path();
    while (root.endsWith(u'/'))
        root.chop(1);
    if (root.endsWith(QLatin1String("/api/v1")))
        root.chop(int(qstrlen("/api/v1")));
    QString stored = storedPath;
    while (stored.startsWith(u'/'))
        stored.remove(0, 1);
    url.setPath(root + QStringLiteral("/storage/") + stored);
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

namespace {

QUrl buildUrl(const QUrl &base, QString path, QUrlQuery query)
{
    const qsizetype mark = path.indexOf(u'?');
    if (mark >= 0) {
        const QUrlQuery inline_(path.mid(mark + 1));
        for (const auto &item : inline_.queryItems(QUrl::FullyDecoded))
            query.addQueryItem(item.first, item.second);
        path.truncate(mark);
    }
    QUrl url = base;
    QString root = url.path();
    while (root.endsWith(u'/'))
        root.chop(1);
    if (!path.isEmpty() && !path.startsWith(u'/'))
        path.prepend(u'/');
    url.setPath(root + path);
    if (query.isEmpty())
        url.setQuery(QString());
    else
        url.setQuery(query);
    return url;
}

// One attempt of one exchange. Throws TransportError for every failed exchange.
// sentToken (owned by the caller's frame) receives the session token the attempt carried.
QCoro::Task<HttpResponse> sendOnce(QPointer<QNetworkAccessManager> nam, TokenStorage *tokenStorage, QUrl url,
                                   RequestPlan plan, QString *sentToken)
{
    QNetworkRequest request(url);
    if (!plan.form)
        request.setRawHeader("Content-Type", "application/json");
    request.setRawHeader("Accept", "application/json");
    if (!plan.idempotencyKey.isEmpty())
        request.setRawHeader("Idempotency-Key", plan.idempotencyKey);
    if (tokenStorage) {
        // Read for every attempt, so a sign-in or sign-out takes effect at once.
        const std::optional<QString> token = co_await tokenStorage->getToken();
        if (token && !token->isEmpty()) {
            request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
            *sentToken = *token;
        }
    }
    const bool isDownload = !plan.destinationFile.isEmpty();
    if (isDownload)
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);

    std::unique_ptr<QSaveFile> file;
    if (isDownload) {
        file = std::make_unique<QSaveFile>(plan.destinationFile);
        file->setDirectWriteFallback(false);
        if (!file->open(QIODevice::WriteOnly))
            throw std::runtime_error(QStringLiteral("Fayl yazıla bilmədi: %1").arg(plan.destinationFile).toStdString());
        // Downloads are the users' documents (reports with personal data): readable by the owner
        // only, set on the temporary file so the renamed file never had wider permissions.
        file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    if (gone(nam))  // the client went (or is going) away while the token was read
        throw TransportError(TransportErrorKind::Cancelled, kindMessage(TransportErrorKind::Cancelled));
    QByteArray payload = plan.body;
    if (plan.form) {
        EncodedForm encoded = encodeMultipart(*plan.form);
        request.setRawHeader("Content-Type", encoded.contentType);
        payload = std::move(encoded.body);
    }
    request.setHeader(QNetworkRequest::ContentLengthHeader, payload.size());
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    auto *upload = new OneShotBody(std::move(payload));
    ReplyGuard guard;
    guard.reply = nam->sendCustomRequest(request, plan.method, upload);
    upload->setParent(guard.reply);
    upload->watch(guard.reply);
    QNetworkReply *reply = guard.reply;

    // Timeouts: connect until the request starts going out, then send inactivity while the body
    // goes out, then receive inactivity until the answer is complete. Qt says nothing when a
    // request with an empty body has gone out (no requestSent, no upload progress), so such a
    // request has one clock from the start: the receive timeout, restarted when a connection
    // starts to be made.
    QTimer timer;
    timer.setSingleShot(true);
    const bool bodyless = upload->size() == 0;
    TransportErrorKind phase = bodyless ? TransportErrorKind::ReceiveTimeout : TransportErrorKind::ConnectTimeout;
    std::optional<TransportErrorKind> timedOut;
    timer.start(bodyless ? plan.receiveTimeoutMs : plan.connectTimeoutMs);
    if (bodyless)
        QObject::connect(reply, &QNetworkReply::socketStartedConnecting, &timer,
                         [&timer, &plan]() { timer.start(plan.receiveTimeoutMs); });
    QObject::connect(&timer, &QTimer::timeout, reply, [&]() {
        timedOut = phase;
        reply->abort();
    });
    auto receiving = [&]() {
        phase = TransportErrorKind::ReceiveTimeout;
        timer.start(plan.receiveTimeoutMs);
    };
    QObject::connect(reply, &QNetworkReply::uploadProgress, &timer, [&](qint64 sent, qint64 total) {
        if (sent <= 0 || phase == TransportErrorKind::ReceiveTimeout)
            return;
        if (total > 0 && sent >= total) {
            receiving();
            return;
        }
        phase = TransportErrorKind::SendTimeout;
        timer.start(plan.sendTimeoutMs);
    });
    QObject::connect(reply, &QNetworkReply::requestSent, &timer, receiving);
    if (plan.uploadProgress) {
        const UploadProgress progress = plan.uploadProgress;
        QObject::connect(reply, &QNetworkReply::uploadProgress, &timer, [progress](qint64 sent, qint64 total) {
            if (total > 0)
                progress(sent, total);
        });
    }


    QObject::connect(reply, &QNetworkReply::metaDataChanged, &timer, receiving);
    QObject::connect(reply, &QNetworkReply::downloadProgress, &timer, receiving);

    // A download streams a 2xx body into the file; another answer's body is kept for the error.
    QByteArray errorBody;
    bool writeFailed = false;
    auto statusOf = [reply]() {
        const QVariant attr = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        return attr.isValid() ? attr.toInt() : 0;
    };
    auto drain = [&]() {
        const int status = statusOf();
        const QByteArray chunk = reply->readAll();
        if (chunk.isEmpty())
            return;
        if (status >= 200 && status <= 299) {
            if (!writeFailed && file->write(chunk) != chunk.size()) {
                writeFailed = true;
                reply->abort();
            }
        } else if (errorBody.size() < kMaxErrorBodyBytes) {
            errorBody.append(chunk.left(kMaxErrorBodyBytes - errorBody.size()));
        }
    };
    if (isDownload)
        QObject::connect(reply, &QIODevice::readyRead, &timer, drain);

    // Any other answer is read as it arrives into one buffer, up to the body limit: a declared
    // length past the limit ends the attempt before the body comes, and so does a body that
    // grows past it (an answer without a length).
    QByteArray body;
    bool tooLarge = false;
    auto collect = [&]() {
        if (tooLarge)
            return;
        body.append(reply->readAll());
        if (body.size() > plan.maxBodyBytes) {
            tooLarge = true;
            body = QByteArray();
            reply->abort();
        }
    };
    if (!isDownload) {
        QObject::connect(reply, &QNetworkReply::metaDataChanged, &timer, [&]() {
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            if (!length.isValid() || tooLarge)
                return;
            if (length.toLongLong() > plan.maxBodyBytes) {
                tooLarge = true;
                reply->abort();
            } else if (length.toLongLong() > 0) {
                body.reserve(qsizetype(length.toLongLong()));
            }
        });
        QObject::connect(reply, &QIODevice::readyRead, &timer, collect);
    }

    co_await reply;
    timer.stop();
    QObject::disconnect(reply, nullptr, &timer, nullptr);

    if (timedOut)
        throw TransportError(*timedOut, kindMessage(*timedOut));
    if (!isDownload && reply->isOpen())  // an aborted reply is closed: nothing more to read
        collect();
    if (tooLarge)
        throw TransportError(TransportErrorKind::TooLarge, tooLargeMessage(plan.maxBodyBytes));
    if (writeFailed)
        throw std::runtime_error(QStringLiteral("Fayl yazıla bilmədi: %1").arg(plan.destinationFile).toStdString());

    const QNetworkReply::NetworkError error = reply->error();
    const QVariant statusAttr = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const bool answered = statusAttr.isValid() && isStatusError(error);
    if (!answered && error != QNetworkReply::NoError) {
        const TransportErrorKind kind = classifyNetworkError(error);
        throw TransportError(kind, kindMessage(kind));
    }

    HttpResponse response;
    response.status = statusAttr.isValid() ? statusAttr.toInt() : 0;
    response.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    if (isDownload) {
        drain();
        if (writeFailed)
            throw std::runtime_error(QStringLiteral("Fayl yazıla bilmədi: %1").arg(plan.destinationFile).toStdString());
        if (response.status < 200 || response.status > 299) {
            file->cancelWriting();
            response.rawBody = errorBody;
            response.body = decodeJsonBody(errorBody);
            throw TransportError(TransportErrorKind::BadResponse, statusMessage(response.status), response);
        }
        if (!file->commit())
            throw std::runtime_error(QStringLiteral("Fayl yazıla bilmədi: %1").arg(plan.destinationFile).toStdString());
        co_return response;
    }

    response.rawBody = std::move(body);
    if (plan.decodeBody || response.status < 200 || response.status > 299)
        response.body = decodeJsonBody(response.rawBody);
    if (response.status == 0 || response.status >= 500)
        throw TransportError(TransportErrorKind::BadResponse, statusMessage(response.status), response);
    co_return response;
}

} // namespace

// The one request helper: base URL, headers, token, timeouts, status rule and retries.
// A 401 to a request that carried a token: the server no longer accepts that session.
static void reportRejectedSession(const QPointer<HttpClient> &client, const QString &sentToken, int status)
{
    if (client && status == 401 && !sentToken.isEmpty())
        Q_EMIT client->sessionRejected(sentToken);
}

static QCoro::Task<HttpResponse> perform(QPointer<HttpClient> client, QPointer<QNetworkAccessManager> nam,
                                         TokenStorage *tokenStorage, bool retries, std::array<int, 2> retryDelaysMs,
                                         QUrl baseUrl, RequestPlan plan)
{
    if (!HttpClient::isAllowedBaseUrl(baseUrl))
        throw TransportError(TransportErrorKind::Other,
                             QStringLiteral("Server ünvanı təhlükəsiz deyil: yalnız https bağlantısına icazə verilir"));
    const QUrl url = buildUrl(baseUrl, plan.path, plan.query);
    for (int attempt = 0;; ++attempt) {
        if (gone(nam))  // the client went (or is going) away while this request waited for its retry
            throw TransportError(TransportErrorKind::Cancelled, kindMessage(TransportErrorKind::Cancelled));
        QString sentToken;
        try {
            HttpResponse answer = co_await sendOnce(nam, tokenStorage, url, plan, &sentToken);
            reportRejectedSession(client, sentToken, answer.status);
            co_return answer;
        } catch (const TransportError &e) {
            if (e.response())
                reportRejectedSession(client, sentToken, e.response()->status);
            if (!retries || attempt >= kMaxRetries || !isRetriable(e))
                throw;
        }
        // A precise timer (a coarse one may end the wait up to 5 % early), owned by the network
        // manager: when the client goes, the timer goes with it and the wait ends as cancelled
        // (a timer of this frame would leave the request waiting for ever).
        if (gone(nam))
            continue;
        QPointer<QTimer> timer = new QTimer(nam.data());
        timer->setTimerType(Qt::PreciseTimer);
        timer->setSingleShot(true);
        timer->start(retryDelaysMs[attempt == 0 ? 0 : 1]);
        SignalOrEnd waited(timer.data(), &QTimer::timeout);
        co_await waited;
        delete timer.data();
    }
}

QCoro::Task<HttpResponse> HttpClient::request(QByteArray method, QString path, QJsonValue body, QUrlQuery query,
                                              RequestOptions options)
{
    RequestPlan plan;
    plan.method = method.toUpper();
    plan.path = std::move(path);
    plan.query = std::move(query);
    if (!body.isNull() && !body.isUndefined())
        plan.body = encodeJson(body);
    if (plan.method != "GET" && plan.method != "HEAD")
        plan.idempotencyKey = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    applyOptions(plan, options);
    plan.maxBodyBytes = options.maxBodyBytes.value_or(d->maxJsonBodyBytes);
    return perform(QPointer<HttpClient>(this), d->nam, d->tokenStorage, d->retries, d->retryDelaysMs, m_baseUrl, std::move(plan));
}

QCoro::Task<HttpResponse> HttpClient::get(QString path, QUrlQuery query, RequestOptions options)
{
    return request("GET", std::move(path), QJsonValue(), std::move(query), options);
}

QCoro::Task<HttpResponse> HttpClient::post(QString path, QJsonValue body, QUrlQuery query)
{
    return request("POST", std::move(path), std::move(body), std::move(query));
}

QCoro::Task<HttpResponse> HttpClient::put(QString path, QJsonValue body)
{
    return request("PUT", std::move(path), std::move(body));
}

QCoro::Task<HttpResponse> HttpClient::patch(QString path, QJsonValue body)
{
    return request("PATCH", std::move(path), std::move(body));
}

QCoro::Task<HttpResponse> HttpClient::del(QString path, QJsonValue body)
{
    return request("DELETE", std::move(path), std::move(body));
}

QCoro::Task<HttpResponse> HttpClient::postMultipart(QString path, MultipartForm form, UploadProgress progress)
{
    RequestPlan plan;
    plan.method = "POST";
    plan.path = std::move(path);
    plan.form = std::move(form);
    plan.uploadProgress = std::move(progress);
    plan.maxBodyBytes = d->maxJsonBodyBytes;
    plan.idempotencyKey = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    return perform(QPointer<HttpClient>(this), d->nam, d->tokenStorage, d->retries, d->retryDelaysMs, m_baseUrl, std::move(plan));
}

QCoro::Task<HttpResponse> HttpClient::download(QString path, QString destinationFile, QUrlQuery query,
                                               RequestOptions options)
{
    RequestPlan plan;
    plan.method = "GET";
    plan.path = std::move(path);
    plan.query = std::move(query);
    plan.receiveTimeoutMs = kDownloadReceiveTimeoutMs;
    applyOptions(plan, options);
    plan.destinationFile = std::move(destinationFile);
    if (plan.destinationFile.isEmpty())
        throw std::invalid_argument("download needs a destination file");
    return perform(QPointer<HttpClient>(this), d->nam, d->tokenStorage, d->retries, d->retryDelaysMs, m_baseUrl, std::move(plan));
}

ApiClient::ApiClient(QUrl baseUrl, TokenStorage *tokenStorage, QObject *parent)
    : HttpClient(std::move(baseUrl), tokenStorage, true, parent)
{
}

QCoro::Task<bool> ApiClient::healthCheck()
{
    RequestOptions options;
    options.sendTimeoutMs = 5000;
    options.receiveTimeoutMs = 5000;
    try {
        const HttpResponse response = co_await get(QStringLiteral("/health"), {}, options);
        co_return response.status == 200;
    } catch (...) {
        co_return false;
    }
}

VantoroClient::VantoroClient(QUrl baseUrl, QObject *parent)
    : HttpClient(std::move(baseUrl), nullptr, false, parent)
{
}

void ensureSuccess(const HttpResponse &response)
{
    if (response.status >= 200 && response.status <= 299)
        return;
    throw TransportError(TransportErrorKind::BadResponse, statusMessage(response.status), response);
}

QJsonObject ensureSuccessAuth(const HttpResponse &response)
{
    ensureSuccess(response);
    return response.body.isObject() ? response.body.toObject() : QJsonObject();
}

QJsonValue decodeJsonBody(const QByteArray &raw)
{
    if (raw.trimmed().isEmpty())
        return QJsonValue(QJsonValue::Undefined);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(raw, &error);
    if (error.error == QJsonParseError::NoError) {
        if (doc.isObject())
            return doc.object();
        if (doc.isArray())
            return doc.array();
    }
    // A scalar at the top level (true, 12, "text", null); anything else (an HTML page, a cut-off
    // document) is not parsed a second time.
    const QByteArray text = raw.trimmed();
    const char first = text.at(0);
    if (first == '{' || first == '[' || !(first == '"' || first == '-' || (first >= '0' && first <= '9') || first == 't' || first == 'f' || first == 'n'))
        return QJsonValue(QJsonValue::Undefined);
    const QJsonDocument wrapped = QJsonDocument::fromJson("[" + raw + "]", &error);
    if (error.error == QJsonParseError::NoError && wrapped.isArray() && wrapped.array().size() == 1)
        return wrapped.array().at(0);
    return QJsonValue(QJsonValue::Undefined);
}

} // namespace dersova
