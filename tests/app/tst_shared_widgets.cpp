// Avatar, photo address rule, network images and the photo upload control.
#include "app/shell_env.h"
#include "data/remote/api_client.h"
#include "ui/widgets/avatar_with_fallback.h"
#include "ui/widgets/network_image.h"
#include "ui/widgets/photo_upload_widget.h"
#include "ui/widgets/snack_bar.h"

#include <QBuffer>
#include <QDialog>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace dersova;
using namespace dersova::test;

namespace {
QByteArray pngBytes()
{
    QImage img(4, 4, QImage::Format_ARGB32);
    // A new QImage has undefined pixels. Filling it makes every call give the same bytes, which
    // the upload test relies on when it compares the sent part with a second call.
    img.fill(Qt::red);
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    return out;
}
} // namespace

class TestSharedWidgets : public QObject {
    Q_OBJECT
private slots:
    void initials_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initial");
        // With no letter to show, the initial is a question mark; a name of blanks counts as empty
        // because it is trimmed first.
        QTest::newRow("empty") << "" << "?";
        QTest::newRow("blanks") << "   " << "?";
        QTest::newRow("trimmed") << "  nigar" << "N";
        // The first letter takes two bytes in UTF-8 and has a capital outside ASCII, so working on
        // bytes would fail here.
        QTest::newRow("azerbaijani") << "şəbnəm" << "Ş";
    }
    void initials()
    {
        QFETCH(QString, name);
        QFETCH(QString, initial);
        QCOMPARE(AvatarWithFallback::initialOf(name), initial);
    }

    // The "/api/v1" ending gives way to "/storage/", with or without a slash after it, and a path
    // in front of it, such as "/school", stays.
    void photoAddress_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("expected");
        QTest::newRow("slash") << "https://x.az/api/v1/" << "https://x.az/storage/students/a.jpg";
        QTest::newRow("plain") << "https://x.az/api/v1" << "https://x.az/storage/students/a.jpg";
        QTest::newRow("other path") << "https://x.az/school/api/v1" << "https://x.az/school/storage/students/a.jpg";
    }
    void photoAddress()
    {
        QFETCH(QString, base);
        QFETCH(QString, expected);
        QCOMPARE(storagePhotoUrl(QUrl(base), QStringLiteral("students/a.jpg")).toString(), expected);
        // The optional number is added as a query, here "?t=42", which gives the same photo a new
        // address.
        QCOMPARE(storagePhotoUrl(QUrl(base), QStringLiteral("students/a.jpg"), 42).toString(), expected + QStringLiteral("?t=42"));
    }

    void avatarLoadsOrKeepsTheInitial()
    {
        FakeServer server;
        server.on("GET", "/storage/ok.png", FakeResponse::raw(200, pngBytes(), "image/png"));
        server.on("GET", "/storage/missing.png", FakeResponse::empty(404));
        AvatarWithFallback ok(QStringLiteral("Ali"), QStringLiteral("ok.png"), server.baseUrl());
        AvatarWithFallback missing(QStringLiteral("Ali"), QStringLiteral("missing.png"), server.baseUrl());
        // No path means nothing to load, so this one needs no wait and is Empty from the start.
        AvatarWithFallback none(QStringLiteral("Ali"), QString(), server.baseUrl());
        QVERIFY(waitUntil([&] { return ok.photoState() == NetworkImageLoader::State::Loaded; }));
        QVERIFY(waitUntil([&] { return missing.photoState() == NetworkImageLoader::State::Failed; }));
        QCOMPARE(none.photoState(), NetworkImageLoader::State::Empty);
        QCOMPARE(missing.initial(), QStringLiteral("A"));
        // A second avatar of the same address comes from the cache.
        const int before = server.requests("GET", "/storage/ok.png").size();
        AvatarWithFallback again(QStringLiteral("Ali"), QStringLiteral("ok.png"), server.baseUrl());
        // Checked straight after construction with no event loop turn between, so the cached image
        // must be there at once.
        QCOMPARE(again.photoState(), NetworkImageLoader::State::Loaded);
        QCOMPARE(server.requests("GET", "/storage/ok.png").size(), before);
    }

    void unsavedRecordShowsTheNoteOnly()
    {
        ShellEnv env;
        // Left without a recordUuid, which is what makes the record count as unsaved.
        PhotoUploadWidget::Options o;
        PhotoUploadWidget w(env.container->apiClient(), env.container->baseUrl(), o);
        // Children of a window that is not shown are never visible, so without this the two checks
        // for hidden buttons would pass whatever the widget did.
        w.show();
        QVERIFY(w.findChild<QWidget *>(QStringLiteral("photoUnsavedNote"))->isVisible());
        QVERIFY(!w.findChild<QWidget *>(QStringLiteral("photoPickButton"))->isVisible());
        QVERIFY(!w.findChild<QWidget *>(QStringLiteral("photoDeleteButton"))->isVisible());
    }

    void uploadSendsThePhotoAndReportsRefusals()
    {
        ShellEnv env;
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("me.png"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(pngBytes());
        // Closed before the upload so that the bytes are in the file and not in the buffer of `f`.
        f.close();
        // Replaces the file dialog, which would wait for a user. The picker is static and outlasts
        // this test's widget, hence the reset at the end.
        PhotoUploadWidget::setFilePicker([file](QWidget *) { return file; });
        int changed = 0;
        PhotoUploadWidget::Options o;
        o.recordUuid = QStringLiteral("s-1");
        o.onChanged = [&] { ++changed; };
        // Declared after `env`, so the window and the upload control it owns go before the
        // container whose API client they use.
        QWidget window;
        auto *w = new PhotoUploadWidget(env.container->apiClient(), env.container->baseUrl(), o, &window);
        window.show();
        QCOMPARE(w->endpoint(), QStringLiteral("/students/s-1/photo"));

        // A refusal is not a success: red bar, no change reported.
        SnackBar::clearLastShown();
        env.server.enqueue("POST", "/students/s-1/photo", FakeResponse::error(422, QStringLiteral("Şəkil çox böyükdür")));
        auto r = await(w->upload());
        // The task finishes normally even when the server refuses: upload() deals with the failure
        // itself, and only the bar and the missing onChanged call tell of it.
        QVERIFY(r.ok());
        QCOMPARE(changed, 0);
        QVERIFY(SnackBar::lastShown());
        QCOMPARE(SnackBar::lastShown()->kind, SnackKind::error);
        QCOMPARE(SnackBar::lastShown()->text, QStringLiteral("Xəta: Şəkil çox böyükdür"));

        env.server.enqueue("POST", "/students/s-1/photo", FakeResponse::json(200, QJsonObject{{"data", QJsonObject{}}}));
        const qint64 bustBefore = w->cacheBust();
        // The stamp is the clock's millisecond: let the clock pass the old one.
        QTRY_VERIFY(QDateTime::currentMSecsSinceEpoch() > bustBefore);
        QVERIFY(await(w->upload()).ok());
        QCOMPARE(changed, 1);
        QCOMPARE(SnackBar::lastShown()->text, QStringLiteral("Şəkil yükləndi"));
        // The stamp has to move on after a successful upload, so that the photo is not taken from
        // the cache under its old address.
        QVERIFY(w->cacheBust() > bustBefore);
        const FakeRequest &req = env.server.lastRequest();
        // The part is looked up by its form name and may be absent, so it is checked before its
        // data is read.
        QVERIFY(req.part(QStringLiteral("photo")));
        QCOMPARE(req.part(QStringLiteral("photo"))->data, pngBytes());
        PhotoUploadWidget::setFilePicker({});
    }

    // Follows a removal through its two steps, the question and the request, and ends in a refusal
    // so that the path kept by the widget can be checked.
    void removalAsksFirst()
    {
        ShellEnv env;
        env.server.on("DELETE", "/teachers/t-1/photo", FakeResponse::error(404, QStringLiteral("Tapılmadı")));
        PhotoUploadWidget::Options o;
        o.recordUuid = QStringLiteral("t-1");
        o.type = PhotoEndpointType::teacher;
        o.photoPath = QStringLiteral("teachers/t.jpg");
        QWidget window;
        auto *w = new PhotoUploadWidget(env.container->apiClient(), env.container->baseUrl(), o, &window);
        window.show();
        SnackBar::clearLastShown();
        w->findChild<QPushButton *>(QStringLiteral("photoDeleteButton"))->click();
        QDialog *confirm = nullptr;
        // The dialog is looked for until it turns up, so the test does not depend on its being
        // open when click() returns.
        QVERIFY(waitUntil([&] { return (confirm = w->findChild<QDialog *>(QStringLiteral("photoDeleteConfirm"))) != nullptr; }));
        QCOMPARE(confirm->windowTitle(), QStringLiteral("Şəkil sil"));
        // Opening the question must not send anything; the request may go out only after the
        // second click.
        QCOMPARE(env.server.requests("DELETE", "/teachers/t-1/photo").size(), 0);
        confirm->findChild<QPushButton *>(QStringLiteral("photoDeleteConfirmButton"))->click();
        QVERIFY(waitUntil([&] { return env.server.requests("DELETE", "/teachers/t-1/photo").size() == 1; }));
        // The request reaching the server is not enough: the bar appears only once the answer is
        // back.
        QVERIFY(waitUntil([&] { return SnackBar::lastShown().has_value(); }));
        QCOMPARE(SnackBar::lastShown()->text, QStringLiteral("Silmə xətası: Tapılmadı"));
        // A refused removal leaves the path as it was, since the server still has the photo.
        QCOMPARE(w->photoPath(), std::optional<QString>(QStringLiteral("teachers/t.jpg")));
    }
};

QTEST_MAIN(TestSharedWidgets)
#include "tst_shared_widgets.moc"
