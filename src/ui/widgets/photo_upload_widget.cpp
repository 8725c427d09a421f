/*
 * Shows a record's photo in a circle and lets the user replace or delete it on the server. The
 * buttons start upload() or remove(), and the latter goes on to removeConfirmed() once the dialog
 * is accepted. Both requests are coroutines that set the busy state, wait for the answer, check
 * that the widget still exists, and then update the path and cache-bust number. refresh() turns
 * that state into button visibility and an image URL, and the loader's changed() signal leads to a
 * repaint.
 */
#include "ui/widgets/photo_upload_widget.h"

#include "core/errors/failures.h"
#include "data/remote/api_client.h"
#include "ui/icons/icons.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/stylesheet.h"
#include "ui/widgets/network_image.h"
#include "ui/widgets/progress_ring.h"
#include "ui/widgets/snack_bar.h"

#include <QDateTime>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace dersova {

namespace {
// One replaceable picker shared by all widgets; while it is empty, pickImageFile() opens the
// normal file dialog.
PhotoUploadWidget::FilePicker &picker()
{
    static PhotoUploadWidget::FilePicker p;
    return p;
}

QString contentTypeFor(const QString &path)
{
    // Only the suffix decides, in any letter case: "a.PNG" gives image/png. Everything else,
    // including a name without a suffix, is sent as JPEG.
    const QString s = QFileInfo(path).suffix().toLower();
    if (s == QLatin1String("png"))
        return QStringLiteral("image/png");
    if (s == QLatin1String("webp"))
        return QStringLiteral("image/webp");
    if (s == QLatin1String("gif"))
        return QStringLiteral("image/gif");
    return QStringLiteral("image/jpeg");
}

// The error's text form: a refusal's own "message" when the server sent one.
QString textOf(std::exception_ptr e)
{
    try {
        std::rethrow_exception(e);
    } catch (const TransportError &t) {
        if (t.response()) {
            // A body that is not an object, or has no such text, yields an empty string here, and
            // the error's own message is used instead.
            const QString m = t.response()->body.toObject().value(QStringLiteral("message")).toString();
            if (!m.isEmpty())
                return m;
        }
        return t.message();
    } catch (const Failure &f) {
        return f.toString();
    } catch (const std::exception &x) {
        return QString::fromUtf8(x.what());
    } catch (...) {
        return QStringLiteral("Naməlum xəta");
    }
}

// The stored path in the upload's answer ({"data": {"photo_path": ...}}), when it carries one.
std::optional<QString> answeredPhotoPath(const QJsonValue &body)
{
    // Each missing level turns into an empty object or an undefined value, so an answer of another
    // shape ends in nullopt rather than an error. Trimming serves only the emptiness test; the
    // path is returned unchanged.
    const QJsonValue path = body.toObject().value(QStringLiteral("data")).toObject().value(QStringLiteral("photo_path"));
    if (path.isString() && !path.toString().trimmed().isEmpty())
        return path.toString();
    return std::nullopt;
}
} // namespace

void PhotoUploadWidget::setFilePicker(FilePicker p) { picker() = std::move(p); }

QString PhotoUploadWidget::pickImageFile(QWidget *parent)
{
    if (picker())
        return picker()(parent);
    return QFileDialog::getOpenFileName(parent, QStringLiteral("Şəkil seç"), QString(),
                                        QStringLiteral("Şəkillər (*.png *.jpg *.jpeg *.webp)"));
}

PhotoUploadWidget::PhotoUploadWidget(HttpClient *client, const QUrl &baseUrl, Options options, QWidget *parent)
    : QWidget(parent), m_client(client), m_baseUrl(baseUrl), m_options(std::move(options)),
      m_cacheBust(QDateTime::currentMSecsSinceEpoch()), m_loader(new NetworkImageLoader(this))
{
    setObjectName(QStringLiteral("photoUploadWidget"));
    const int size = m_options.size;
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    // Reserves the space of the circle in the layout and holds the two rings. The circle itself is
    // painted by paintEvent() on the parent, so the rings appear on top of it.
    m_circleArea = new QWidget;
    m_circleArea->setFixedSize(size, size);
    m_circleArea->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *cl = new QVBoxLayout(m_circleArea);
    cl->setContentsMargins(0, 0, 0, 0);
    m_loadingRing = new ProgressRing(24);
    m_busyRing = new ProgressRing(28);
    m_busyRing->setColor(fixedColor(FixedColors::white));
    cl->addWidget(m_loadingRing, 0, Qt::AlignCenter);
    cl->addWidget(m_busyRing, 0, Qt::AlignCenter);
    m_loadingRing->hide();
    m_busyRing->hide();
    row->addWidget(m_circleArea, 0, Qt::AlignTop);

    auto *right = new QVBoxLayout;
    right->setSpacing(4);
    auto *title = new QLabel(m_options.label);
    QFont tf = title->font();
    tf.setPixelSize(13);
    tf.setWeight(QFont::DemiBold);
    title->setFont(tf);
    auto *limits = new QLabel(QStringLiteral("PNG/JPG/WebP • maks. 5 MB"));
    QFont lf = limits->font();
    lf.setPixelSize(11);
    limits->setFont(lf);
    setTextTone(limits, TextTone::tertiary);
    right->addWidget(title);
    right->addWidget(limits);
    right->addSpacing(6);
    m_note = new QLabel(QStringLiteral("Şəkil yükləmək üçün əvvəlcə qeydi yadda saxlayın"));
    m_note->setObjectName(QStringLiteral("photoUnsavedNote"));
    m_note->setWordWrap(true);
    m_note->setStyleSheet(QStringLiteral("color: %1;").arg(fixedColor(FixedColors::amberBar).name()));
    right->addWidget(m_note);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_pick = new QPushButton(QStringLiteral("Şəkil seç"));
    m_pick->setObjectName(QStringLiteral("photoPickButton"));
    setButtonVariant(m_pick, ButtonVariant::tonal);
    m_delete = new QPushButton(QStringLiteral("Sil"));
    m_delete->setObjectName(QStringLiteral("photoDeleteButton"));
    setButtonVariant(m_delete, ButtonVariant::dangerOutlined);
    buttons->addWidget(m_pick);
    buttons->addWidget(m_delete);
    buttons->addStretch(1);
    right->addLayout(buttons);
    right->addStretch(1);
    row->addLayout(right, 1);

    connect(m_pick, &QPushButton::clicked, this, [this] { upload(); });
    connect(m_delete, &QPushButton::clicked, this, [this] { remove(); });
    // The picture is painted by this widget, so each loader change needs a repaint. The loading
    // ring gives way to the busy ring while a request runs.
    connect(m_loader, &NetworkImageLoader::changed, this, [this] {
        m_loadingRing->setVisible(m_loader->state() == NetworkImageLoader::State::Loading && !m_busy);
        update();
    });
    // Comes last because setUrl() can emit changed() right away, and the handler above uses the
    // rings.
    refresh();
}

QString PhotoUploadWidget::endpoint() const
{
    // Percent-encoding keeps the identifier a single path segment: "a/b" becomes "a%2Fb".
    return (m_options.type == PhotoEndpointType::student ? QStringLiteral("/students/") : QStringLiteral("/teachers/"))
        + QString::fromLatin1(QUrl::toPercentEncoding(m_options.recordUuid)) + QStringLiteral("/photo");
}

QUrl PhotoUploadWidget::shownUrl() const { return m_loader->url(); }

NetworkImageLoader::State PhotoUploadWidget::shownState() const { return m_loader->state(); }

void PhotoUploadWidget::setPhotoPath(const std::optional<QString> &photoPath)
{
    // The cache-bust number stays as it is, so setting the same path again gives the same URL and
    // loads nothing.
    m_options.photoPath = photoPath;
    refresh();
}

void PhotoUploadWidget::refresh()
{
    const bool saved = isSaved();
    m_note->setVisible(!saved);
    m_pick->setVisible(saved);
    m_delete->setVisible(saved && hasPhoto());
    m_pick->setText(hasPhoto() ? QStringLiteral("Dəyişdir") : QStringLiteral("Şəkil seç"));
    m_pick->setEnabled(!m_busy);
    m_delete->setEnabled(!m_busy);
    // An unchanged path and number give the same URL, which the loader ignores, so refresh() may
    // be called often without new downloads. The path is dereferenced only when hasPhoto() holds.
    m_loader->setUrl(hasPhoto() ? storagePhotoUrl(m_baseUrl, *m_options.photoPath, m_cacheBust) : QUrl());
    update();
}

void PhotoUploadWidget::setBusy(bool busy)
{
    // Stored first, since refresh() reads it to enable or disable the buttons.
    m_busy = busy;
    m_busyRing->setVisible(busy);
    m_loadingRing->setVisible(!busy && m_loader->state() == NetworkImageLoader::State::Loading);
    refresh();
}

QRect PhotoUploadWidget::circleRect() const
{
    return m_circleArea->geometry();
}

void PhotoUploadWidget::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = AppTheme::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The 2 pixel pen is centred on the outline, so an inset of 1 keeps the border inside the
    // area. For a 96 pixel area the circle is 94 wide and the picture inside it 90.
    const QRectF r = QRectF(circleRect()).adjusted(1, 1, -1, -1);
    p.setBrush(theme.bgColor);
    QColor border = theme.borderColor;
    if (hasPhoto()) {
        border = theme.brandColor;
        border.setAlphaF(0.3);
    }
    p.setPen(QPen(border, 2));
    p.drawEllipse(r);
    const QRectF inner = r.adjusted(2, 2, -2, -2);
    if (hasPhoto()) {
        // While the image is loading neither branch draws anything, and only the ring shows over
        // the background.
        if (m_loader->state() == NetworkImageLoader::State::Loaded)
            NetworkImageLoader::drawCover(p, inner, m_loader->image(), true);
        else if (m_loader->state() == NetworkImageLoader::State::Failed) {
            // The offset of 18 is half of the 36 pixel icon, which centres it.
            const QPixmap broken = Icons::pixmap(QStringLiteral("broken_image"), theme.tertiaryTextColor, 36);
            p.drawPixmap(QPointF(r.center().x() - 18, r.center().y() - 18), broken);
        }
    } else {
        const int s = m_options.size / 2;
        const QPixmap person = Icons::pixmap(QStringLiteral("person"), theme.tertiaryTextColor, s);
        p.drawPixmap(QPointF(r.center().x() - s / 2.0, r.center().y() - s / 2.0), person);
    }
    if (m_busy) {
        p.setPen(Qt::NoPen);
        // Black at 102 of 255, or 40 percent, dims the circle under the busy ring.
        p.setBrush(QColor(0, 0, 0, 102));
        p.drawEllipse(r);
    }
}

QCoro::Task<void> PhotoUploadWidget::upload()
{
    if (m_busy)
        co_return;
    // The widget can be destroyed while the file dialog is open or the request is running. This
    // pointer lives in the coroutine and turns null then, so it is tested before members are used
    // again.
    QPointer<PhotoUploadWidget> self(this);
    if (!isSaved()) {
        SnackBar::warning(this, QStringLiteral("Əvvəlcə qeydi yadda saxlayın, sonra şəkil yükləyin"), 4000);
        co_return;
    }
    const QString path = pickImageFile(this);
    // An empty path means the choice was cancelled. The self test stands before m_client because
    // reading a member needs a living widget.
    if (path.isEmpty() || !self || !m_client)
        co_return;
    setBusy(true);
    // Errors are kept and shown after the try block, so success and failure both pass the self
    // check and setBusy(false).
    std::exception_ptr error;
    std::optional<QString> uploadedPath;
    try {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("Fayl oxuna bilmədi");
        MultipartPart part;
        part.name = QStringLiteral("photo");
        part.data = file.readAll();
        part.fileName = QFileInfo(path).fileName();
        part.contentType = contentTypeFor(path);
        MultipartForm form;
        form.append(part);
        // The target and the form are locals of the coroutine, so they stay alive until the
        // request has finished.
        const QString target = endpoint();
        const HttpResponse response = co_await m_client->postMultipart(target, form);
        ensureSuccess(response);  // a refusal must not be reported as success
        uploadedPath = answeredPhotoPath(response.body);
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return;
    setBusy(false);
    if (error) {
        SnackBar::error(this, QStringLiteral("Xəta: ") + textOf(error), 3000);
        co_return;
    }
    // The answer names the stored file (a new upload may get a new name): show it at once.
    if (uploadedPath)
        m_options.photoPath = uploadedPath;
    // A new number changes the URL even when the server kept the same file name, so the loader
    // fetches the new picture instead of keeping the old one.
    m_cacheBust = QDateTime::currentMSecsSinceEpoch();
    refresh();
    // The callback may destroy this widget, for example by rebuilding the form, hence the second
    // self check before the message.
    if (m_options.onChanged)
        m_options.onChanged();
    if (self)
        SnackBar::success(this, QStringLiteral("Şəkil yükləndi"), 2000);
}

void PhotoUploadWidget::remove()
{
    if (m_busy || !isSaved() || !hasPhoto())
        return;
    // Ask first.
    QPointer<QDialog> confirm = new QDialog(this);
    confirm->setObjectName(QStringLiteral("photoDeleteConfirm"));
    confirm->setWindowTitle(m_options.label + QStringLiteral(" sil"));
    // The dialog deletes itself once it closes, whichever button was used.
    confirm->setAttribute(Qt::WA_DeleteOnClose);
    auto *v = new QVBoxLayout(confirm);
    v->setContentsMargins(24, 20, 24, 16);
    v->setSpacing(14);
    auto *t = new QLabel(m_options.label + QStringLiteral(" sil"));
    setTextStyle(t, TextRole::titleLarge);
    auto *q = new QLabel(QStringLiteral("Bu ") + m_options.label.toLower() + QStringLiteral("-i silmək istəyirsən?"));
    v->addWidget(t);
    v->addWidget(q);
    auto *b = new QHBoxLayout;
    b->addStretch(1);
    auto *back = new QPushButton(QStringLiteral("Geri"));
    back->setObjectName(QStringLiteral("photoDeleteBack"));
    setButtonVariant(back, ButtonVariant::text);
    auto *del = new QPushButton(QStringLiteral("Sil"));
    del->setObjectName(QStringLiteral("photoDeleteConfirmButton"));
    setButtonVariant(del, ButtonVariant::danger);
    b->addWidget(back);
    b->addWidget(del);
    v->addLayout(b);
    connect(back, &QPushButton::clicked, confirm, &QDialog::reject);
    connect(del, &QPushButton::clicked, confirm, &QDialog::accept);
    // Only acceptance leads to the request; going back or closing the dialog changes nothing.
    connect(confirm, &QDialog::accepted, this, [this] { removeConfirmed(); });
    // open() returns at once, so the answer arrives through the signal above.
    confirm->open();
}

QCoro::Task<void> PhotoUploadWidget::removeConfirmed()
{
    // The state is tested again because the dialog does not block, and a request may have begun
    // since remove() checked it.
    if (m_busy || !m_client)
        co_return;
    QPointer<PhotoUploadWidget> self(this);
    setBusy(true);
    std::exception_ptr error;
    try {
        const QString path = endpoint();
        const HttpResponse response = co_await m_client->del(path);
        ensureSuccess(response);
    } catch (...) {
        // As in upload(), the error waits until the widget is known to exist and the busy state
        // has been lifted.
        error = std::current_exception();
    }
    if (!self)
        co_return;
    setBusy(false);
    if (error) {
        SnackBar::error(this, QStringLiteral("Silmə xətası: ") + textOf(error), 3000);
        co_return;
    }
    m_cacheBust = QDateTime::currentMSecsSinceEpoch();
    // The path is cleared only after the server has accepted the deletion; on an error the photo
    // stays on display. The refresh that follows hides the delete button and empties the loader.
    m_options.photoPath.reset();
    refresh();
    if (m_options.onChanged)
        m_options.onChanged();
    // onChanged may have destroyed the widget, and the message needs both the widget and its
    // label.
    if (self)
        SnackBar::success(this, m_options.label + QStringLiteral(" silindi"), 2000);
}

} // namespace dersova
