// The centre settings screen against the fake server.
#include "features/settings/settings_screen.h"
#include "support/await.h"
#include "support/screenshots.h"
#include "tst_students_fixture.h"
#include "ui/lists/async_state_view.h"
#include "ui/theme/stylesheet.h"
#include "ui/theme/theme_controller.h"
#include "ui/widgets/form_field.h"
#include "ui/widgets/snack_bar.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace dersova;
using namespace dersova::test;

namespace {

const QString kUuid = QStringLiteral("123e4567-e89b-42d3-a456-426614174000");

// The record as the server sends it: one phone and no address key. It reports only whether an API
// key is stored, through has_callmebot_apikey, and not the key. saveSendsTheForm copies it and
// replaces the phones to build the server's answer.
QJsonObject centre()
{
    return {{"id", 1}, {"uuid", kUuid}, {"center_name", "Bilik Mərkəzi"}, {"phones", QJsonArray{"+994501234567"}},
            {"email", "info@bilik.az"}, {"currency", "AZN"}, {"has_callmebot_apikey", false}};
}

// Queues the answer to the first read before the screen is built, so it is in place whichever step
// of construction or showing sends the request. The screen is a derived member, so it is destroyed
// before the base's container that it was built on.
struct SettingsFixture : ContainerFixture {
    std::unique_ptr<SettingsScreen> screen;
    explicit SettingsFixture(const FakeResponse &first)
    {
        server.enqueue("GET", "/settings/center", first);
        screen = std::make_unique<SettingsScreen>(*container);
        screen->resize(1000, 900);
        screen->show();
    }
    AsyncStateView::Page page() const { return screen->findChild<AsyncStateView *>()->page(); }
    // Gives null when no FormField below the screen has this object name. The tests dereference
    // the result directly, so the names used here must match the ones the screen sets.
    FormField *field(const char *name) const { return screen->findChild<FormField *>(name); }
};

} // namespace

// The tests that need a screen each build their own SettingsFixture, so queued answers and
// recorded requests do not carry over between them. splitPhones needs no screen, because it calls
// a static function.
class TestSettingsScreen : public QObject {
    Q_OBJECT
private slots:
    void refusedReadNeverShowsTheDefaultRecord()
    {
        // The 403 body is empty, so the message expected below has to come from the program and
        // not from the server.
        SettingsFixture f(FakeResponse::json(403, QJsonObject{}));
        QVERIFY(waitUntil([&] { return f.page() == AsyncStateView::Page::error; }));
        QCOMPARE(f.screen->findChild<QLabel *>("errorMessage")->text(), "Yalnız müdriyyət edə bilər");
        QVERIFY(f.field("centerNameField")->text().isEmpty());
        // The form must not be written back after a refused read, or blanks and defaults could
        // replace the centre's real data.
        QCOMPARE(f.server.requests("PUT", "/settings/center").size(), 0);
    }

    void noRecordYetShowsTheDefaults()
    {
        // Here the read succeeds but data is null. That is the opposite of the refused read above:
        // the form opens, filled with defaults such as the name "Dersova".
        SettingsFixture f(FakeResponse::json(QJsonObject{{"data", QJsonValue::Null}}));
        QVERIFY(waitUntil([&] { return f.field("centerNameField")->text() == "Dersova"; }));
        QVERIFY(!f.screen->findChild<QPushButton *>("removeLogoButton")->isVisible());
        QCOMPARE(f.screen->findChild<QPushButton *>("pickLogoButton")->text(), "Logo seç");
    }

    void splitPhones_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("phones");
        // Splitting at the commas gives " +994501234567 ", "" and " +994551234567 ". Trimming the
        // parts and dropping the empty one leaves two phones, in the order typed.
        QTest::newRow("blanks and an empty part") << " +994501234567 ,, +994551234567 " << QStringList{"+994501234567", "+994551234567"};
        // The parts are a space, a space and an empty string. All are blank after trimming, so the
        // result is an empty list, not a list of empty strings.
        QTest::newRow("only commas") << " , ," << QStringList{};
        QTest::newRow("one") << "+994501234567" << QStringList{"+994501234567"};
    }
    void splitPhones()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, phones);
        QCOMPARE(SettingsScreen::splitPhones(text), phones);
    }

    void saveSendsTheForm()
    {
        SettingsFixture f(FakeResponse::json(QJsonObject{{"data", centre()}}));
        // Typing starts only once the record is in the form; a record arriving later could
        // overwrite the typed text.
        QVERIFY(waitUntil([&] { return f.field("centerNameField")->text() == "Bilik Mərkəzi"; }));
        QJsonObject stored = centre();
        stored.insert("phones", QJsonArray{"+994501234567", "+994551234567"});
        f.server.on("PUT", "/settings/center", FakeResponse::json(QJsonObject{{"data", stored}}));
        f.field("phonesField")->setText(" +994501234567 ,, +994551234567 ");
        // Three spaces count as no key at all, so the body below must leave callmebot_admin_apikey
        // out and not send a blank one.
        f.field("apiKeyField")->setText("   ");
        QVERIFY(await(f.screen->save()).ok());
        const QJsonObject body = f.server.requests("PUT", "/settings/center").last().json().toObject();
        // The extra parentheses around the expected array keep the preprocessor from splitting the
        // macro's arguments at the comma inside the braces.
        QCOMPARE(body.value("phones").toArray(), (QJsonArray{"+994501234567", "+994551234567"}));
        QVERIFY(!body.contains("callmebot_admin_apikey"));
        QCOMPARE(body.value("address").toString(), "");
        QCOMPARE(SnackBar::lastShown()->text, "Mərkəz məlumatları yenilədi");
        // The field shows the list now stored, not the text as it was typed.
        QCOMPARE(f.field("phonesField")->text(), "+994501234567, +994551234567");
    }

    void refusedSaveKeepsWhatWasTyped_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QString>("message");
        // The two rows differ in where the text comes from: the empty 403 body leaves it to the
        // program, while the 422 brings its own message and an error for one field.
        QTest::newRow("403") << FakeResponse::json(403, QJsonObject{}) << "Yalnız müdriyyət edə bilər";
        QTest::newRow("422") << FakeResponse::error(422, "Ad çox uzundur", {{"center_name", QJsonArray{"Çox uzun"}}})
                             << "Ad çox uzundur";
    }
    void refusedSaveKeepsWhatWasTyped()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(QString, message);
        SettingsFixture f(FakeResponse::json(QJsonObject{{"data", centre()}}));
        QVERIFY(waitUntil([&] { return f.field("centerNameField")->text() == "Bilik Mərkəzi"; }));
        f.server.enqueue("PUT", "/settings/center", answer);
        f.field("centerNameField")->setText("Yeni ad");
        f.field("apiKeyField")->setText("1234567");
        // The result is ok even though the server refused. save() handles the refusal itself, so
        // it has to be looked for in the snack bar and the fields, not in this result.
        QVERIFY(await(f.screen->save()).ok());
        // The error page belongs to a failed read. After a failed save the form has to stay in
        // view, with the typed text in it.
        QCOMPARE(f.page(), AsyncStateView::Page::content);
        QCOMPARE(f.field("centerNameField")->text(), "Yeni ad");
        QCOMPARE(f.field("apiKeyField")->text(), "1234567");
        QCOMPARE(SnackBar::lastShown()->text, message);
        QVERIFY(f.field("centerNameField")->isEnabled());
        // A refused field shows the server's word under it.
        if (QByteArray(QTest::currentDataTag()) == "422")
            QCOMPARE(f.field("centerNameField")->error().value_or(QString()), "Çox uzun");
    }

    // Switching the theme on this page re-colours it in place: what was typed and where the page
    // was scrolled stay.
    void themeChangeKeepsTypingAndScroll()
    {
        // Starts from a known theme, whatever an earlier test left applied.
        applyTheme(AppTheme::light());
        SettingsFixture f(FakeResponse::json(QJsonObject{{"data", centre()}}));
        // The height drops from the fixture's 900 to 500 so that the form overflows. The range
        // must exceed 200, because a scroll bar clamps setValue() to its maximum and the later
        // comparison with 200 would fail.
        f.screen->resize(1000, 500);
        QVERIFY(waitUntil([&] { return f.field("centerNameField")->text() == "Bilik Mərkəzi"; }));
        f.field("centerNameField")->setText("Yazılmış ad");
        f.field("taxIdField")->setText("1234567890");
        QScrollBar *bar = f.screen->findChild<QScrollArea *>("formView")->verticalScrollBar();
        QVERIFY(bar->maximum() > 200);
        bar->setValue(200);
        auto *logo = f.screen->findChild<QLabel *>("logoFrame");

        ThemeController *theme = f.container->themeController();
        theme->setMode(ThemeMode::light);
        // Light is chosen before auto-apply goes on, so the change to dark is the one switch made
        // with it on.
        theme->setAutoApply(true);  // as the program runs it
        theme->setMode(ThemeMode::dark);
        QVERIFY(waitUntil([] { return AppTheme::current().isDarkMode; }));
        QVERIFY(settled(f.screen.get()));
        QCOMPARE(f.field("centerNameField")->text(), "Yazılmış ad");
        QCOMPARE(f.field("taxIdField")->text(), "1234567890");
        QCOMPARE(bar->value(), 200);
        // The new theme's colour in the logo frame's own style sheet shows that the page really
        // was re-coloured, and did not merely keep its state because nothing happened.
        QVERIFY2(logo->styleSheet().contains(AppTheme::current().surfaceVariantColor.name()), qPrintable(logo->styleSheet()));
        theme->setMode(ThemeMode::light);
        theme->setAutoApply(false);
    }
};

// QTEST_MAIN supplies main() and the application object. The .moc include after it is needed
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestSettingsScreen)
#include "tst_settings_screen.moc"
