/*
 * Builds addresses for stored photos, downloads images once per URL into a shared memory cache,
 * and tracks the state of one image for each loader. A loader first asks the cache directly and
 * calls fetch() only on a miss. Results come back as signals that reach every loader, so each one
 * picks out its own URL. The key is the full URL text, which means a changed query string counts
 * as a different image.
 */
#include "ui/widgets/network_image.h"

#include <QCache>
#include <QHash>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QPainterPath>
#include <QSet>
#include <QTimer>

namespace dersova {

QUrl storagePhotoUrl(const QUrl &baseUrl, const QString &storedPath, std::optional<qint64> cacheBust)
{
    // A base ending in "/api/v1/" first loses the final slash, then the 7 characters of "/api/v1".
    // With stored path "/photos/a.png" and cacheBust 5 the result ends in
    // "/storage/photos/a.png?t=5". Any query on the base is dropped first, so it cannot land in
    // the middle of the address.
    QString base = baseUrl.toString(QUrl::RemoveQuery | QUrl::RemoveFragment);
    if (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    if (base.endsWith(QStringLiteral("/api/v1")))
        base.chop(7);
    QString path = storedPath;
    while (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    QString text = base + QStringLiteral("/storage/") + path;
    if (cacheBust)
        text += QStringLiteral("?t=") + QString::number(*cacheBust);
    return QUrl(text);
}

namespace {
constexpr int kCacheBytes = 24 * 1024 * 1024;
constexpr qint64 kMaxImageBytes = 16 * 1024 * 1024;
constexpr int kTimeoutMs = 30000;
} // namespace

struct NetworkImageCache::Private {
    QNetworkAccessManager *network = nullptr;
    QCache<QString, QImage> images{kCacheBytes};
    QSet<QString> inFlight;
};

NetworkImageCache &NetworkImageCache::instance()
{
    static NetworkImageCache *cache = new NetworkImageCache();  // lives for the run
    return *cache;
}

NetworkImageCache::NetworkImageCache() : d(new Private)
{
    d->network = new QNetworkAccessManager(this);
}

QNetworkAccessManager *NetworkImageCache::network() { return d->network; }

QImage NetworkImageCache::cached(const QUrl &url) const
{
    // The cache keeps ownership of the object; the returned copy shares its pixels and stays valid
    // after an eviction.
    if (auto *img = d->images.object(url.toString()))
        return *img;
    return {};
}

void NetworkImageCache::clear() { d->images.clear(); }

void NetworkImageCache::fetch(const QUrl &url)
{
    const QString key = url.toString();
    if (d->images.contains(key)) {
        // Answers are queued so that no signal fires inside fetch(). The image is looked up again
        // when the timer runs, because it may have been evicted or cleared by then; that case
        // reports failed().
        QTimer::singleShot(0, this, [this, url] {
            const QImage img = cached(url);
            if (img.isNull())
                Q_EMIT failed(url);
            else
                Q_EMIT loaded(url, img);
        });
        return;
    }
    // A second request for the same key needs no reply of its own, since the signal of the first
    // one reaches all listeners.
    if (d->inFlight.contains(key))
        return;
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
        QTimer::singleShot(0, this, [this, url] { Q_EMIT failed(url); });
        return;
    }
    d->inFlight.insert(key);
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(kTimeoutMs);
    QNetworkReply *reply = d->network->get(request);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        // Aborting makes the reply finish with an error, so an oversized download ends in failed()
        // through the handler below.
        if (received > kMaxImageBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, url, key] {
        reply->deleteLater();
        // Removed before any signal goes out, so a slot may fetch the same URL again.
        d->inFlight.remove(key);
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        QImage image;
        if (reply->error() == QNetworkReply::NoError && status >= 200 && status < 300)
            image.loadFromData(reply->readAll());
        // One test covers a network error, a status outside 200 to 299 and data that does not
        // decode.
        if (image.isNull()) {
            Q_EMIT failed(url);
            return;
        }
        // The cost is the decoded size: 4000 x 3000 at 4 bytes per pixel is 48,000,000, above the
        // limit of 25,165,824. QCache deletes such an object at once, so the signal below sends
        // the local image.
        const qsizetype cost = qMax<qsizetype>(1, image.sizeInBytes());
        d->images.insert(key, new QImage(image), cost);
        Q_EMIT loaded(url, image);
    });
}

NetworkImageLoader::NetworkImageLoader(QObject *parent) : QObject(parent)
{
    auto &cache = NetworkImageCache::instance();
    connect(&cache, &NetworkImageCache::loaded, this, [this](const QUrl &url, const QImage &image) {
        if (url != m_url || m_state != State::Loading)
            return;
        m_image = image;
        setState(State::Loaded);
    });
    connect(&cache, &NetworkImageCache::failed, this, [this](const QUrl &url) {
        if (url != m_url || m_state != State::Loading)
            return;
        m_image = QImage();
        setState(State::Failed);
    });
}

void NetworkImageLoader::setUrl(const QUrl &url)
{
    // Repeating the current URL does nothing, even after a failure; a new attempt needs a
    // different URL.
    if (url == m_url && m_state != State::Empty)
        return;
    m_url = url;
    m_image = QImage();
    if (url.isEmpty()) {
        setState(State::Empty);
        return;
    }
    const QImage hit = NetworkImageCache::instance().cached(url);
    if (!hit.isNull()) {
        m_image = hit;
        setState(State::Loaded);
        return;
    }
    // Set before the fetch because the handlers in the constructor ignore results in any other
    // state.
    setState(State::Loading);
    NetworkImageCache::instance().fetch(url);
}

void NetworkImageLoader::setState(State s)
{
    m_state = s;
    Q_EMIT changed();
}

void NetworkImageLoader::drawCover(QPainter &p, const QRectF &rect, const QImage &image, bool circle)
{
    if (image.isNull() || rect.isEmpty())
        return;
    const QSizeF src = image.size();
    // The larger ratio fills the rectangle and crops the rest. A 400 x 200 image in a 100 x 100
    // rectangle gives max(0.25, 0.5) = 0.5, so the 200 x 200 part starting at (100, 0) is drawn.
    const qreal scale = qMax(rect.width() / src.width(), rect.height() / src.height());
    const QSizeF shown(rect.width() / scale, rect.height() / scale);
    const QRectF source((src.width() - shown.width()) / 2, (src.height() - shown.height()) / 2, shown.width(), shown.height());
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (circle) {
        QPainterPath clip;
        clip.addEllipse(rect);
        p.setClipPath(clip);
    }
    p.drawImage(rect, image, source);
    p.restore();
}

} // namespace dersova
