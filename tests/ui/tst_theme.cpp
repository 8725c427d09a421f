// Theme mode storage and switching, the palette in effect, icons and the bundled font.
#include "ui/icons/icons.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/stylesheet.h"
#include "ui/theme/theme_controller.h"

#include <QApplication>
#include <QFontDatabase>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

using namespace dersova;

// Tests the theme from the stored setting to the pixels: how a ThemeController loads, saves and
// toggles its mode, how the effective theme reaches AppTheme::current() and the application's
// stylesheet, and how icons and fonts come out. The tests share process-wide state, namely the
// settings file, the override of the system's dark flag and the applied theme. initTestCase()
// moves the settings into a temporary directory, store() prepares the saved mode before a
// controller is constructed, and cleanup() resets the override and the theme after each test.
class TstTheme : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

    // An invalid QVariant removes the key, which is how the tests produce a first start with
    // nothing saved.
    static void store(const QVariant &value)
    {
        QSettings s;
        if (value.isValid())
            s.setValue(QLatin1String(ThemeController::settingsKey), value);
        else
            s.remove(QLatin1String(ThemeController::settingsKey));
        // Writes the change to the file at once instead of leaving it to the event loop or the
        // destructor.
        s.sync();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // A default-constructed QSettings builds its file name from these two names, so they must
        // be set before the first test touches the settings.
        QCoreApplication::setOrganizationName(QStringLiteral("DersovaTest"));
        QCoreApplication::setApplicationName(QStringLiteral("tst_theme"));
        // Makes plain QSettings() use ini files, which setPath() can redirect into the temporary
        // directory. On Windows and macOS setPath() has no effect on the native format, so without
        // this line the tests would write to the user's real settings store.
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
    }

    // Runs after every test function and data row, failed ones too, so a dark theme or a forced
    // system flag can't leak into the next one. The stored mode is not reset here: a test that
    // depends on it calls store() or setMode() itself.
    void cleanup()
    {
        ThemeController::setSystemDarkOverride(std::nullopt);
        applyTheme(AppTheme::light());
    }

    // Only the exact lower-case names are accepted. "Dark", an unknown word and a missing key all
    // fall back to light. The modes travel as int, which needs no metatype registration for the
    // column.
    void loadsStoredMode_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("expected");
        QTest::newRow("light") << QVariant(QStringLiteral("light")) << int(ThemeMode::light);
        QTest::newRow("unknown") << QVariant(QStringLiteral("purple")) << int(ThemeMode::light);
        QTest::newRow("wrong case") << QVariant(QStringLiteral("Dark")) << int(ThemeMode::light);
        QTest::newRow("missing") << QVariant() << int(ThemeMode::light);
        QTest::newRow("dark") << QVariant(QStringLiteral("dark")) << int(ThemeMode::dark);
        QTest::newRow("system") << QVariant(QStringLiteral("system")) << int(ThemeMode::system);
    }

    void loadsStoredMode()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, expected);
        store(stored);
        // Constructed after store(), because the test expects the mode to be read during
        // construction.
        ThemeController c;
        QCOMPARE(int(c.mode()), expected);
    }

    void choiceSurvivesARestart()
    {
        // With nothing stored the first controller starts in light mode, so setting system below
        // is a real change and must give exactly one signal.
        store(QVariant());
        {
            // The inner block destroys this controller before the setting is read back, as a
            // program exit would.
            ThemeController c;
            QSignalSpy changed(&c, &ThemeController::modeChanged);
            c.setMode(ThemeMode::system);
            QCOMPARE(int(c.mode()), int(ThemeMode::system));  // at once
            QCOMPARE(changed.count(), 1);
        }
        QCOMPARE(QSettings().value(QLatin1String(ThemeController::settingsKey)).toString(), QStringLiteral("system"));
        ThemeController next;
        QCOMPARE(int(next.mode()), int(ThemeMode::system));
        next.setMode(ThemeMode::dark);
        // A third controller reads the new mode while the second is still alive, so setMode()
        // itself has to save; leaving it to the destructor would fail here.
        QCOMPARE(int(ThemeController().mode()), int(ThemeMode::dark));
    }

    // Only dark toggles to light. Light and system both go to dark, and the last row shows that
    // this holds even when the system is already dark, where the look does not change but the mode
    // does.
    void toggle_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<bool>("systemDark");
        QTest::addColumn<int>("to");
        QTest::newRow("dark -> light") << int(ThemeMode::dark) << false << int(ThemeMode::light);
        QTest::newRow("light -> dark") << int(ThemeMode::light) << false << int(ThemeMode::dark);
        QTest::newRow("system (light os) -> dark") << int(ThemeMode::system) << false << int(ThemeMode::dark);
        QTest::newRow("system (dark os) -> dark") << int(ThemeMode::system) << true << int(ThemeMode::dark);
    }

    void toggle()
    {
        QFETCH(int, from);
        QFETCH(bool, systemDark);
        QFETCH(int, to);
        ThemeController::setSystemDarkOverride(systemDark);
        ThemeController c;
        // Starts from a known mode whatever an earlier row left in the settings.
        c.setMode(ThemeMode(from));
        c.toggle();
        QCOMPARE(int(c.mode()), to);
        // The toggled mode must also be saved, under the name that themeModeName() gives it.
        QCOMPARE(QSettings().value(QLatin1String(ThemeController::settingsKey)).toString(), themeModeName(ThemeMode(to)));
    }

    // Every token takes its dark value whenever the effective theme is dark.
    void tokensFollowTheEffectiveTheme_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("systemDark");
        QTest::addColumn<bool>("dark");
        // The two explicit modes are paired with the opposite system setting, so a controller that
        // listened to the system in those modes would fail.
        QTest::newRow("light") << int(ThemeMode::light) << true << false;
        QTest::newRow("dark") << int(ThemeMode::dark) << false << true;
        QTest::newRow("system, os light") << int(ThemeMode::system) << false << false;
        QTest::newRow("system, os dark") << int(ThemeMode::system) << true << true;
    }

    void tokensFollowTheEffectiveTheme()
    {
        QFETCH(int, mode);
        QFETCH(bool, systemDark);
        QFETCH(bool, dark);
        ThemeController::setSystemDarkOverride(systemDark);
        // Removes what an earlier row saved, so each row begins from the light default.
        store(QVariant());
        ThemeController c;
        // Switched on before the mode is set, since the checks below read the applied global theme
        // and not just the controller.
        c.setAutoApply(true);
        c.setMode(ThemeMode(mode));
        QCOMPARE(c.effectiveDark(), dark);
        const AppTheme &t = AppTheme::current();
        QCOMPARE(t.isDarkMode, dark);
        // Compares the whole 32-bit value, so a token with the right colour but a wrong alpha
        // fails too. The u suffix on the constants matches QRgb, which is unsigned; QCOMPARE wants
        // both sides of one type.
        const auto rgb = [](const QColor &c) { return c.rgba(); };
        if (dark) {
            QCOMPARE(rgb(t.brandColor), 0xFFD2F34Cu);
            QCOMPARE(rgb(t.onBrandColor), 0xFF141517u);
            QCOMPARE(rgb(t.textColor), 0xFFFFFFFFu);
            QCOMPARE(rgb(t.mutedTextColor), 0xFFCBD5E1u);
            QCOMPARE(rgb(t.tertiaryTextColor), 0xFF94A3B8u);
            QCOMPARE(rgb(t.bgColor), 0xFF0E0F11u);
            QCOMPARE(rgb(t.surfaceColor), 0xFF1A1B1Eu);
            QCOMPARE(rgb(t.surfaceVariantColor), 0xFF26272Bu);
            QCOMPARE(rgb(t.borderColor), 0xFF34353Au);
        } else {
            QCOMPARE(rgb(t.brandColor), 0xFF141517u);
            QCOMPARE(rgb(t.onBrandColor), 0xFFFFFFFFu);
            QCOMPARE(rgb(t.textColor), 0xFF141517u);
            QCOMPARE(rgb(t.mutedTextColor), 0xFF71727Au);
            QCOMPARE(rgb(t.tertiaryTextColor), 0xFFA5A6ADu);
            QCOMPARE(rgb(t.bgColor), 0xFFF7F7F8u);
            QCOMPARE(rgb(t.surfaceColor), 0xFFFFFFFFu);
            QCOMPARE(rgb(t.surfaceVariantColor), 0xFFF2F2F4u);
            QCOMPARE(rgb(t.borderColor), 0xFFEFEFF1u);
        }
        // The application's stylesheet is the one of the effective theme.
        QCOMPARE(qApp->styleSheet(), buildStyleSheet(dark ? AppTheme::dark() : AppTheme::light()));
    }

    void systemModeFollowsTheOperatingSystem()
    {
        // The override is in place before the controller exists, so system mode starts out light
        // whatever the machine running the test uses.
        ThemeController::setSystemDarkOverride(false);
        store(QStringLiteral("system"));
        ThemeController c;
        c.setAutoApply(true);
        QVERIFY(!AppTheme::current().isDarkMode);
        // Connected after the first theme is applied, so the count of 1 below covers the change to
        // dark alone.
        QSignalSpy effective(&c, &ThemeController::effectiveThemeChanged);
        ThemeController::setSystemDarkOverride(true);
        QEvent paletteChange(QEvent::ApplicationPaletteChange);
        // Imitates the system announcing new colours. sendEvent() delivers the event before it
        // returns, while QTRY_COMPARE below still allows the controller to answer a little later.
        QCoreApplication::sendEvent(qApp, &paletteChange);
        QTRY_COMPARE(effective.count(), 1);
        QVERIFY(AppTheme::current().isDarkMode);
    }

    // A change of theme fades the old look of visible windows out, and the veil goes away.
    void crossFadeCleansUp()
    {
        // Begins from light, so that the switch to dark below really changes the look and starts a
        // fade.
        store(QVariant());
        ThemeController c;
        c.setAutoApply(true);
        QWidget window;
        window.resize(300, 200);
        // The window must be visible before the switch, as the fade concerns visible windows.
        window.show();
        c.setMode(ThemeMode::dark);
        // The veil is a child widget found by its object name, and it has to be there as soon as
        // setMode() returns.
        QVERIFY(window.findChild<QWidget *>(QStringLiteral("themeCrossFade")));
        // Runs the event loop until the veil is gone; a veil left behind would keep covering the
        // window.
        QTRY_VERIFY(!window.findChild<QWidget *>(QStringLiteral("themeCrossFade")));
        QVERIFY(AppTheme::current().isDarkMode);
    }

    // Text roles take their colour from the theme's tokens: bodyLarge uses the main text colour
    // and bodySmall the muted one. The two dark constants equal the dark muted and main text
    // tokens checked in tokensFollowTheEffectiveTheme().
    void textStyles()
    {
        const AppTheme light = AppTheme::light();
        const AppTheme dark = AppTheme::dark();
        QCOMPARE(light.font(TextRole::displayLarge).pixelSize(), 32);
        QCOMPARE(light.font(TextRole::displayLarge).weight(), QFont::Bold);
        QCOMPARE(light.font(TextRole::titleMedium).weight(), QFont::DemiBold);
        QCOMPARE(light.font(TextRole::labelSmall).pixelSize(), 11);
        QCOMPARE(light.color(TextRole::bodyLarge), light.textColor);
        QCOMPARE(light.color(TextRole::bodySmall), light.mutedTextColor);
        QCOMPARE(dark.color(TextRole::labelMedium).rgba(), 0xFFCBD5E1u);
        QCOMPARE(dark.color(TextRole::headlineSmall).rgba(), 0xFFFFFFFFu);
    }

    void iconsRenderTinted_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<qreal>("dpr");
        // The size is in logical pixels and is multiplied by the ratio, so the second row expects
        // an image 64 * 2 = 128 pixels wide.
        QTest::newRow("20 px") << 20 << 1.0;
        QTest::newRow("64 px, 2x") << 64 << 2.0;
    }

    void iconsRenderTinted()
    {
        QFETCH(int, size);
        QFETCH(qreal, dpr);
        const QColor lime = fixedColor(FixedColors::accentLime);
        const QPixmap pm = Icons::pixmap(QStringLiteral("school"), lime, size, dpr);
        QVERIFY(!pm.isNull());
        QCOMPARE(pm.width(), qRound(size * dpr));
        QCOMPARE(pm.devicePixelRatio(), dpr);
        const QImage img = pm.toImage();
        int painted = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                // Pixels on the shape's edge are only partly covered and their colour may shift by
                // rounding, so only opaque ones are compared.
                if (c.alpha() == 255) {
                    ++painted;
                    QCOMPARE(c.rgb(), lime.rgb());  // fully covered pixels carry exactly the tint
                }
            }
        // More opaque pixels than one row of the image holds: over 20 for the first case, over 128
        // for the second. An empty or almost empty picture would pass the colour check above
        // without painting anything.
        QVERIFY(painted > img.width());  // the shape is drawn
        // An unknown name gives a null pixmap, not a blank one, so callers can tell that the icon
        // is missing.
        QVERIFY(Icons::pixmap(QStringLiteral("no_such_icon"), lime, size).isNull());
    }

    void iconsUsedByTheShellAreBundled()
    {
        // The name doubles as the failure message, so a failing run says which icon is absent. An
        // icon newly used by the shell belongs in this list.
        for (const char *name : {"dashboard", "school", "person", "book", "meeting_room", "group_work",
                                 "calendar_today", "check_circle", "quiz", "payments", "account_balance_wallet",
                                 "bar_chart", "campaign", "assignment", "folder", "account_balance", "upload_file",
                                 "notifications", "settings", "home", "grade", "payment", "light_mode", "dark_mode",
                                 "brightness_auto", "palette", "logout", "lock", "more_vert"})
            QVERIFY2(Icons::has(QLatin1String(name)), name);
        QVERIFY(!Icons::icon(QStringLiteral("logout"), Qt::red, 20).isNull());
    }

    void interFontIsAvailable()
    {
        QVERIFY(loadAppFonts());
        QVERIFY(QFontDatabase::families().contains(QStringLiteral("Inter")));
        // QFontInfo reports the font really matched, whereas QFont would just repeat the family
        // asked for, so a silent fallback to another font is caught here.
        QCOMPARE(QFontInfo(QApplication::font()).family(), QStringLiteral("Inter"));
    }
};

QTEST_MAIN(TstTheme)
#include "tst_theme.moc"
