#pragma once
// Images fetched from a URL: one shared network manager, a small in-memory cache, and a loader
// object per widget that reports loading, loaded or failed. Also the address rule for the photos
// that the server stores.
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <optional>

class QNetworkAccessManager;
class QPainter;

namespace dersova {

// The address of a file the server stores: the base URL without a trailing "/api/v1" (with or
// without a final "/"), then "/storage/" and the stored path; with a cache-bust number,
// "?t=" and the number are appended so that a changed photo is fetched again.
QUrl storagePhotoUrl(const QUrl &baseUrl, const QString &storedPath, std::optional<qint64> cacheBust = std::nullopt);

// The shared fetcher and cache. Lives on the UI thread for the whole run.
class NetworkImageCache : public QObject {
    Q_OBJECT
public:
    static NetworkImageCache &instance();

    // The cached image of this exact URL, or a null image.
    QImage cached(const QUrl &url) const;
    // Starts fetching the URL unless it is cached or already on its way; loaded() or failed()
    // follows (loaded() at once, queued, for a cached URL).
    void fetch(const QUrl &url);
    // Forgets every cached image (tests).
    void clear();
    QNetworkAccessManager *network();

Q_SIGNALS:
    void loaded(const QUrl &url, const QImage &image);
    void failed(const QUrl &url);

private:
    NetworkImageCache();
    struct Private;
    Private *d;
};

// One image shown by one widget.
class NetworkImageLoader : public QObject {
    Q_OBJECT
public:
    enum class State { Empty, Loading, Loaded, Failed };

    explicit NetworkImageLoader(QObject *parent = nullptr);

    // An empty URL clears the image (state Empty).
    void setUrl(const QUrl &url);
    QUrl url() const { return m_url; }
    State state() const { return m_state; }
    const QImage &image() const { return m_image; }

    // Draws the image over the rectangle, cropped to fill it, clipped to a circle when asked.
    static void drawCover(QPainter &p, const QRectF &rect, const QImage &image, bool circle);

Q_SIGNALS:
    void changed();

private:
    void setState(State s);

    QUrl m_url;
    State m_state = State::Empty;
    QImage m_image;
};

} // namespace dersova
