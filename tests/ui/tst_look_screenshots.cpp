// Screenshots of the splash and of the shared look, in light and dark. Runs only when
// DERSOVA_SCREENSHOT_DIR names the folder to write them into.
#include "app/auth_state_holder.h"
#include "shell/main_window.h"
#include "shell/router.h"
#include "look_gallery.h"
#include "ui/theme/stylesheet.h"

#include <QDir>
#include <QtTest>

using namespace dersova;

class TstLookScreenshots : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DERSOVA_SCREENSHOT_DIR"))
            QSKIP("DERSOVA_SCREENSHOT_DIR not set");
        QVERIFY(loadAppFonts());
    }

    void shots_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void shots()
    {
        QFETCH(bool, dark);
        const QDir dir(qEnvironmentVariable("DERSOVA_SCREENSHOT_DIR"));
        const QString suffix = dark ? QStringLiteral("dark") : QStringLiteral("light");
        applyTheme(dark ? AppTheme::dark() : AppTheme::light());

        {
            AuthStateHolder auth(AuthInitial{});
            MainWindow window;
            window.setContent(new Router(&auth, nullptr, nullptr));
            window.applyWindowOptions();
            window.show();
            QTest::qWait(300);
            QVERIFY(window.grab().save(dir.filePath(QStringLiteral("splash-%1.png").arg(suffix))));
        }
        {
            MainWindow window;
            QWidget *gallery = test::makeLookGallery();
            window.setContent(gallery);
            window.applyWindowOptions();
            window.show();
            QTest::qWait(50);
            SnackBar::success(gallery, QStringLiteral("Tələbə əlavə edildi"));
            QTest::qWait(300);
            QVERIFY(window.grab().save(dir.filePath(QStringLiteral("look-%1.png").arg(suffix))));
        }
    }
};

QTEST_MAIN(TstLookScreenshots)
#include "tst_look_screenshots.moc"
