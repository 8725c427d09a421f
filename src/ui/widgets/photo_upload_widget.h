#pragma once
// Uploads and removes the photo of a saved student or teacher record, inside its form.
#include "ui/widgets/network_image.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace dersova {

class HttpClient;
class ProgressRing;

enum class PhotoEndpointType { student, teacher };

class PhotoUploadWidget : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString recordUuid;                // empty: the record is not saved yet
        std::optional<QString> photoPath;  // the stored path, none when there is no photo
        PhotoEndpointType type = PhotoEndpointType::student;
        int size = 120;
        QString label = QStringLiteral("Şəkil");
        std::function<void()> onChanged;   // after every successful upload or removal
    };

    // client: the signed-in client; baseUrl: the server's base URL (for the photo address).
    PhotoUploadWidget(HttpClient *client, const QUrl &baseUrl, Options options, QWidget *parent = nullptr);

    // The form refreshed its record: show this photo.
    void setPhotoPath(const std::optional<QString> &photoPath);
    std::optional<QString> photoPath() const { return m_options.photoPath; }
    bool isBusy() const { return m_busy; }
    qint64 cacheBust() const { return m_cacheBust; }
    // The address the circle shows (empty without a photo) and how far its loading got.
    QUrl shownUrl() const;
    NetworkImageLoader::State shownState() const;
    // "/students/<uuid>/photo" or "/teachers/<uuid>/photo".
    QString endpoint() const;

    // Opens the system's file chooser for one image; empty when cancelled. Tests replace it.
    static QString pickImageFile(QWidget *parent);
    using FilePicker = std::function<QString(QWidget *)>;
    static void setFilePicker(FilePicker picker);

    QCoro::Task<void> upload();
    // Asks first; the removal runs when the user confirms.
    void remove();

protected:
    void paintEvent(QPaintEvent *) override;

private:
    bool isSaved() const { return !m_options.recordUuid.trimmed().isEmpty(); }
    bool hasPhoto() const { return m_options.photoPath && !m_options.photoPath->isEmpty(); }
    void refresh();
    QCoro::Task<void> removeConfirmed();
    void setBusy(bool busy);
    QRect circleRect() const;

    QPointer<HttpClient> m_client;
    QUrl m_baseUrl;
    Options m_options;
    qint64 m_cacheBust;
    bool m_busy = false;
    NetworkImageLoader *m_loader;
    ProgressRing *m_loadingRing;
    ProgressRing *m_busyRing;
    QWidget *m_circleArea;
    QLabel *m_note;
    QPushButton *m_pick;
    QPushButton *m_delete;
};

} // namespace dersova
