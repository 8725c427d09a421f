// The subjects and rooms screens and their dialogs on the offscreen platform against the fake
// server: the cards, the empty and error views, adding, editing and deleting, the server's
// refusals under their fields or above the buttons, the name rules on the trimmed text, an emptied
// description sent as null, one uuid for every save press, the read-only view, and a theme change
// that keeps what was typed.
#include "app/app_container.h"
#include "data/local/memory_secure_store.h"
#include "features/rooms/room_form_dialog.h"
#include "features/rooms/rooms_screen.h"
#include "features/subjects/subject_form_dialog.h"
#include "features/subjects/subjects_providers.h"
#include "features/subjects/subjects_screen.h"
#include "support/await.h"
#include "support/fake_server.h"
#include "support/quick_retries.h"
#include "support/round_trip.h"
#include "ui/lists/async_state_view.h"
#include "ui/lists/card_grid.h"
#include "ui/lists/card_parts.h"
#include "ui/lists/list_toolbar.h"
#include "ui/theme/stylesheet.h"
#include "ui/widgets/form_field.h"
#include "ui/widgets/snack_bar.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace dersova;
using namespace dersova::test;

// QTest::addColumn and QFETCH carry their values through QVariant, so a FakeResponse in a data
// table has to be known to the meta-type system. The macro specializes a Qt template, so it must
// stay at global scope with the fully qualified name.
Q_DECLARE_METATYPE(dersova::test::FakeResponse)

namespace {

// Shared by the subject and the room tests that need a title no card can show in full. Shortening
// it can make the isElided checks fail without any change in the cards.
const QString kLongName =
    QStringLiteral("Ali riyaziyyat və olimpiada məsələləri üzrə intensiv hazırlıq kursu, yuxarı siniflər və abituriyentlər");

// The world of one test: its own server, its own folder and a container wired to both. Members are
// destroyed in reverse order, so the container goes before the folder its database lies in and
// before the server it talks to. Screens and forms are built on the container, so tests declare
// them after the Fixture and they go first.
struct Fixture {
    FakeServer server;
    QTemporaryDir dir;
    std::unique_ptr<AppContainer> container;

    // Nothing reaches outside the test: secrets stay in memory, and the database and the
    // preferences live in the temporary folder. Each Fixture therefore starts without leftovers
    // from the one before.
    Fixture()
    {
        AppConfig config;
        // Read from the running server, so the server member has to be declared before the
        // container.
        config.baseUrl = server.baseUrl();
        config.secureStore = std::make_shared<MemorySecureStore>();
        config.databasePath = dir.filePath(QStringLiteral("local.sqlite"));
        config.settings = std::make_shared<QSettings>(dir.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat);
        // Failed requests are still repeated in these tests; this list only sets the pauses
        // between the tries, so a row with a failing server does not slow the run.
        config.retryDelaysMs = kQuickRetryDelaysMs;
        container = std::make_unique<AppContainer>(config);
    }

    // The screen of `kind` ("subjects" or "rooms") over the answer, shown at a desk-sized width.
    std::unique_ptr<QWidget> screen(const QString &kind, bool canManage = true, int width = 900)
    {
        // Two concrete types sit behind one QWidget pointer so that data rows can run the same
        // test on both. Whatever is not "subjects" gives the rooms screen, so a misspelled kind
        // does not fail here.
        std::unique_ptr<QWidget> s;
        if (kind == QLatin1String("subjects"))
            s = std::make_unique<SubjectsScreen>(*container, canManage);
        else
            s = std::make_unique<RoomsScreen>(*container, canManage);
        // The size is set before show, so the first layout already works with the width the test
        // asked for.
        s->resize(width, 640);
        s->show();
        return s;
    }
    // A new record's form of `kind`, shown.
    std::unique_ptr<RecordFormDialog> newForm(const QString &kind)
    {
        // The nullopt stands for no record to edit, which makes this the adding form. It has no
        // parent widget, so the returned pointer is its only owner.
        std::unique_ptr<RecordFormDialog> form;
        if (kind == QLatin1String("subjects"))
            form = std::make_unique<SubjectFormDialog>(*container, std::nullopt);
        else
            form = std::make_unique<RoomFormDialog>(*container, std::nullopt);
        form->show();
        return form;
    }
    // The star lets one pattern take both the list address and a single record's address: for
    // "subjects" it matches "/subjects" as well as "/subjects/" followed by a uuid. GET, POST, PUT
    // and DELETE can all be counted through it.
    QList<FakeRequest> sent(const QByteArray &method, const QString &kind) const
    {
        return server.requests(method, QLatin1Char('/') + kind + QLatin1Char('*'));
    }
};

// The number is padded with zeros to the twelve digits of the last group, so uuidN(1) is
// 00000000-0000-4000-8000-000000000001. Tests that edit or delete rebuild the same value to check
// the address.
QString uuidN(int n) { return QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')); }

// An empty description leaves the key out altogether instead of sending "" or null. The subject
// cards test uses that for a card that must have no text line.
QJsonObject subject(int n, const QString &name, const QString &description = {})
{
    QJsonObject o{{"id", n}, {"uuid", uuidN(n)}, {"name", name}};
    if (!description.isEmpty())
        o.insert("description", description);
    return o;
}

// The defaults describe an ordinary active room, so a test names only what it is about. As with
// subjects, an empty description means no key.
QJsonObject room(int n, const QString &name, int capacity = 20, bool active = true, const QString &description = {})
{
    QJsonObject o{{"id", n}, {"uuid", uuidN(n)}, {"name", name}, {"capacity", capacity}, {"is_active", active}};
    if (!description.isEmpty())
        o.insert("description", description);
    return o;
}

// The lists come wrapped in a "data" key. listOf({}) is a successful answer with an empty array,
// which leads to the empty view and not to the error view.
FakeResponse listOf(const QJsonArray &items) { return FakeResponse::json(QJsonObject{{"data", items}}); }

// Answers a write with the body it got as the stored record.
FakeResponse echo(const FakeRequest &request)
{
    // Only the id is made up; the rest returns as it was sent, nulls included. The GET answer is
    // not touched, so a test that expects the new record in the list has to change that route
    // itself.
    QJsonObject stored = request.json().toObject();
    stored.insert("id", 99);
    return FakeResponse::json(request.method == "POST" ? 201 : 200, QJsonObject{{"data", stored}});
}

// The kind's usual list: one record with a description.
FakeResponse oneRecord(const QString &kind)
{
    // Both records carry uuidN(1) and a description that is not empty. The editing test needs text
    // to delete, and the deleting test expects this uuid in the address, so a change here has to
    // be followed there.
    return kind == QLatin1String("subjects") ? listOf({subject(1, "Riyaziyyat", "Cəbr və həndəsə")})
                                             : listOf({room(1, "101", 12, true, "Proyektor")});
}

// Waits until some descendant of that type and name is visible and returns it, or nullptr when the
// time runs out, so callers check the result first. It looks through all matches and not just the
// first, because a dialog closed earlier can still be among the children under the same name.
template<typename T>
T *visibleChild(QWidget *root, const QString &name)
{
    T *found = nullptr;
    // The result of the wait is not needed: found stays null when nothing turned up.
    waitUntil([&] {
        const auto all = root->findChildren<T *>(name);
        for (T *w : all) {
            if (w->isVisible()) {
                found = w;
                return true;
            }
        }
        return false;
    });
    return found;
}

// The cards in the grid's own order, which the tests compare with the server's. It needs a screen
// that has a CardGrid. Tests ask again after a reload, as the grid may hold other widgets by then.
QList<QWidget *> cardsOf(QWidget *screen) { return screen->findChild<CardGrid *>()->cards(); }

// The error is optional, and both no error and no such field come back as an empty string. The
// data rows use the same empty string for a field that must stay without a message.
QString fieldError(QWidget *dialog, const char *name)
{
    auto *field = dialog->findChild<FormFieldBase *>(QLatin1String(name));
    return field && field->error() ? *field->error() : QString();
}

// Both the words and the kind have to match, so the right text in the wrong kind of bar does not
// pass. Before any bar was shown there is no last one and the answer is false, which lets
// waitUntil poll this.
bool lastSnackIs(const QString &text, SnackKind kind)
{
    const std::optional<SnackBar::Shown> last = SnackBar::lastShown();
    return last && last->text == text && last->kind == kind;
}

QString formOf(const QString &kind) { return kind == QLatin1String("subjects") ? "subjectFormDialog" : "roomFormDialog"; }

} // namespace

// Each test builds its own Fixture, so servers and data are not shared. Two things do outlive a
// test, the application's theme and the last shown snack bar. The first is set once and put back
// by the test that changes it, the second is cleared before each run.
class TestCatalogScreens : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Cut titles, card sizes and the dialog's height all depend on how wide the text is, so
        // the fonts have to be in place before the first widget is measured.
        loadAppFonts();
        applyTheme(AppTheme::light());
    }
    // QTest calls this before each data row too. Without it the bar of the previous row could
    // satisfy lastSnackIs before the current row has done anything.
    void init() { SnackBar::clearLastShown(); }

    // One card per subject in the server's order; a long name is cut with the whole as its tooltip.
    void subjectCards()
    {
        Fixture f;
        // Three cases in one list: a description, none, and a name too long for its card.
        f.server.on("GET", "/subjects", listOf({subject(1, "Riyaziyyat", "Cəbr və həndəsə"), subject(2, "Fizika"),
                                                 subject(3, kLongName)}));
        auto screen = f.screen("subjects", true, 760);
        auto *total = screen->findChild<QLabel *>("totalPill");
        // This has to stand before the first wait, since waiting is what lets the answer in and
        // changes the count.
        QCOMPARE(total->text(), "Cəmi: 0 fənn");  // while loading
        QVERIFY(waitUntil([&] { return cardsOf(screen.get()).size() == 3; }));
        QCOMPARE(total->text(), "Cəmi: 3 fənn");
        const QList<QWidget *> cards = cardsOf(screen.get());
        auto title = [&](int i) { return cards[i]->findChild<ElidedLabel *>("cardTitle"); };
        QCOMPARE(title(0)->text(), "Riyaziyyat");
        QCOMPARE(title(1)->text(), "Fizika");
        QCOMPARE(cards[0]->findChild<ElidedLabel *>("cardText")->text(), "Cəbr və həndəsə");
        QVERIFY(!cards[1]->findChild<ElidedLabel *>("cardText"));  // no description, no line
        // Whether a title is cut is known only once the card has its final width, so this is
        // waited for. The checks on the shown line and the tooltip build on it.
        QVERIFY(waitUntil([&] { return title(2)->isElided(); }));
        QVERIFY(title(2)->shownLines().first().endsWith(QStringLiteral("…")));
        QCOMPARE(title(2)->toolTip(), kLongName);
        // A title that fits gets no tooltip, so the tooltip on the long one is there because of
        // the cut.
        QVERIFY(title(0)->toolTip().isEmpty());
        for (QWidget *card : cards) {
            QVERIFY(card->findChild<QToolButton *>("editButton")->isVisible());
            QVERIFY(card->findChild<QToolButton *>("deleteButton")->isVisible());
        }
    }

    // Rooms: columns follow the width, no card is wider or taller than allowed, nothing inside a card
    // is cut off, and an inactive room keeps its place with its badge.
    void roomGridReflows()
    {
        Fixture f;
        // Each room strains the card in another way: a description of several lines, the extra
        // badge of an inactive room, and a long name with a three-digit capacity.
        f.server.on("GET", "/rooms", listOf({room(1, "101", 12, true, "Proyektor, lövhə və 12 kompüter; pəncərələr həyətə baxır, "
                                                                      "səs izolyasiyası var"),
                                             room(2, "103", 20, false), room(3, kLongName, 200, true)}));
        auto screen = f.screen("rooms", true, 1100);
        QVERIFY(waitUntil([&] { return cardsOf(screen.get()).size() == 3; }));
        QCOMPARE(screen->findChild<QLabel *>("totalPill")->text(), "Cəmi: 3 otaq");
        auto *grid = screen->findChild<CardGrid *>();
        // One screen is made narrower step by step, so the grid has to drop columns it has already
        // laid out and not merely start with the right number.
        for (int width : {1100, 671, 420}) {
            screen->resize(width, 640);
            // The viewport has to take the new size first. Otherwise the next wait could be met by
            // the old width and the old column count, which also agree with each other.
            QVERIFY(waitUntil([&] { return grid->viewport()->width() <= width; }));
            // Adding 331 before the integer division rounds (width + 12) / 332 up. A viewport of
            // 652 gives 995 / 332, so 2 columns, while 653 gives 996 / 332, so 3. Rounding up
            // makes cards narrower instead of wider than the limit.
            QVERIFY(waitUntil([&] { return grid->columnCount() == qMax(1, (grid->viewport()->width() + 12 + 331) / 332); }));
            QCoreApplication::processEvents();  // the cards' layout after the new column count
            const int columns = grid->columnCount();
            // Checked again after the events ran, because a late layout pass could have changed
            // the viewport or the columns since the wait ended.
            QCOMPARE(columns, qMax(1, (grid->viewport()->width() + 12 + 331) / 332));
            for (QWidget *card : cardsOf(screen.get())) {
                QVERIFY2(card->width() <= RoomsScreen::kCardMaxWidth, qPrintable(QString::number(card->width())));
                QVERIFY(card->height() <= RoomsScreen::kCardMaxHeight);
                const auto parts = card->findChildren<QWidget *>();
                for (QWidget *part : parts) {
                    // A hidden widget takes no part in the layout, so its geometry says nothing
                    // about what the user sees.
                    if (!part->isVisible())
                        continue;
                    // A widget's position is relative to its direct parent, and findChildren goes
                    // through all levels. Mapping to the card puts the nested parts into one
                    // coordinate system that can be compared with the card's rectangle.
                    const QRect inCard(part->mapTo(card, QPoint(0, 0)), part->size());
                    QVERIFY2(card->rect().contains(inCard),
                             qPrintable(QStringLiteral("%1 at %2 cut in a card %3 px wide").arg(part->objectName()).arg(width).arg(card->width())));
                }
            }
        }
        const QList<QWidget *> cards = cardsOf(screen.get());
        QCOMPARE(cards[0]->findChild<QLabel *>("cardCapacity")->text(), "12 nəfərlik");
        // The badge of an active room is not hidden but absent, so the search itself must come
        // back empty.
        QVERIFY(!cards[0]->findChild<QLabel *>("inactiveBadge"));
        QCOMPARE(cards[1]->findChild<QLabel *>("inactiveBadge")->text(), "Deaktiv");
        // The icon shows the state as well: an inactive room takes a colour of the current theme,
        // an active one a fixed colour that does not come from the theme.
        QCOMPARE(cards[1]->findChild<CardIcon *>()->color(), AppTheme::current().tertiaryTextColor);
        QCOMPARE(cards[0]->findChild<CardIcon *>()->color(), fixedColor(FixedColors::indigo));
        QVERIFY(cards[2]->findChild<ElidedLabel *>("cardTitle")->isElided());
    }

    void emptyView_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("action");
        QTest::newRow("subjects") << "subjects" << "Hələ heç bir fənn yoxdur" << "Birinci fənni əlavə et";
        QTest::newRow("rooms") << "rooms" << "Hələ heç bir otaq yoxdur" << "Birinci otağı əlavə et";
    }
    // The empty view's button opens the add dialog.
    void emptyView()
    {
        QFETCH(QString, kind);
        QFETCH(QString, title);
        QFETCH(QString, action);
        Fixture f;
        // The request succeeds with no records. A missing route or a failure would test the error
        // view instead.
        f.server.on("GET", QLatin1Char('/') + kind, listOf({}));
        auto screen = f.screen(kind);
        auto *state = screen->findChild<AsyncStateView *>();
        QVERIFY(waitUntil([&] { return state->page() == AsyncStateView::Page::empty; }));
        QCOMPARE(screen->findChild<QLabel *>("emptyTitle")->text(), title);
        auto *button = screen->findChild<QPushButton *>("emptyAction");
        QCOMPARE(button->text(), action);
        button->click();
        auto *dialog = visibleChild<RecordFormDialog>(screen.get(), formOf(kind));
        QVERIFY(dialog);
        // This caption tells the adding form from the editing one, whose button reads "Yadda
        // saxla" in the editing test.
        QCOMPARE(dialog->findChild<QPushButton *>("saveButton")->text(), "Əlavə et");
        dialog->reject();
    }

    void errorViewRetries_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<FakeResponse>("failure");
        QTest::addColumn<QString>("message");
        // An answer without a body leaves the wording to the program, and the rows expect
        // different words for the two screens. When the server sends a message of its own, both
        // show it unchanged.
        QTest::newRow("subjects: server fault") << "subjects" << FakeResponse::empty(500) << "Xəta";
        QTest::newRow("subjects: refused with words") << "subjects" << FakeResponse::error(403, "İcazə yoxdur") << "İcazə yoxdur";
        QTest::newRow("rooms: server fault") << "rooms" << FakeResponse::empty(503) << "Server xətası";
        QTest::newRow("rooms: refused with words") << "rooms" << FakeResponse::error(403, "İcazə yoxdur") << "İcazə yoxdur";
    }
    // A failed list says what happened; the retry asks again and shows the cards.
    void errorViewRetries()
    {
        QFETCH(QString, kind);
        QFETCH(FakeResponse, failure);
        QFETCH(QString, message);
        Fixture f;
        // The first try and its two repeats use up all three failures, and only then does the
        // error page appear. A fourth try would get the good list below, and the wait for the
        // error page would fail.
        f.server.enqueue("GET", QLatin1Char('/') + kind, {failure, failure, failure});  // a 5xx is retried twice
        f.server.on("GET", QLatin1Char('/') + kind, oneRecord(kind));
        auto screen = f.screen(kind);
        auto *state = screen->findChild<AsyncStateView *>();
        QVERIFY(waitUntil([&] { return state->page() == AsyncStateView::Page::error; }));
        QCOMPARE(state->errorText(), message);
        // A failure that is not repeated uses one queued answer and leaves the others waiting.
        // They have to go before the button is pressed, or the retry would meet an old failure.
        f.server.clearRoutes();
        f.server.on("GET", QLatin1Char('/') + kind, oneRecord(kind));
        const int asked = f.sent("GET", kind).size();
        screen->findChild<QPushButton *>("retryButton")->click();
        QVERIFY(waitUntil([&] { return state->page() == AsyncStateView::Page::content && cardsOf(screen.get()).size() == 1; }));
        // Exactly one more request: the button loads the list once, and the good answer needs no
        // repeat.
        QCOMPARE(f.sent("GET", kind).size(), asked + 1);
    }

    // Adding refreshes the screen and the pickers' list; a blank description is left out; the
    // dialog's one uuid is what the server gets.
    void addSubject()
    {
        Fixture f;
        f.server.on("GET", "/subjects", listOf({subject(1, "Fizika")}));
        f.server.handle("POST", "/subjects", echo);
        auto screen = f.screen("subjects");
        QVERIFY(waitUntil([&] { return cardsOf(screen.get()).size() == 1; }));
        // The list other forms choose from, taken before the save. When it later holds two
        // subjects, it was refreshed by the save and not just loaded late.
        AsyncValue<QList<Subject>> *pickers = subjectsList(*f.container);

        screen->findChild<QPushButton *>("addButton")->click();
        auto *dialog = visibleChild<SubjectFormDialog>(screen.get(), "subjectFormDialog");
        QVERIFY(dialog);
        QCOMPARE(dialog->title(), "Yeni Fənn");
        // The dialog has its uuid from the moment it opens. It is read now because the dialog
        // closes after a successful save.
        const QString uuid = dialog->recordUuid();
        // 32 hexadecimal digits and 4 hyphens, so the uuid comes without the braces that
        // QUuid::toString adds by default.
        QCOMPARE(uuid.size(), 36);
        QLineEdit *name = dialog->findChild<FormField *>("nameField")->lineEdit();
        QCOMPARE(dialog->focusWidget(), name);  // focused on open
        // The blanks are typed on purpose: the body below must hold "Kimya" without them.
        QTest::keyClicks(name, "  Kimya  ");
        dialog->findChild<FormTextArea *>("descriptionField")->setText("   ");
        // The route is changed before the save, so the reload that follows finds the second
        // subject. Changed afterwards, it could come too late for that request.
        f.server.on("GET", "/subjects", listOf({subject(1, "Fizika"), subject(2, "Kimya")}));
        QTest::keyClick(name, Qt::Key_Return);  // Enter saves

        QVERIFY(waitUntil([&] { return lastSnackIs("Fənn əlavə olundu", SnackKind::success); }));
        const QJsonObject body = f.sent("POST", "subjects").constLast().json().toObject();
        // Comparing the whole object also shows what is not there: a description key of any value,
        // null or "", would make it differ.
        QCOMPARE(body, (QJsonObject{{"name", "Kimya"}, {"uuid", uuid}}));
        QVERIFY(waitUntil([&] { return cardsOf(screen.get()).size() == 2; }));
        // The picker list is waited for separately, since it need not be refreshed at the same
        // moment as the cards.
        QVERIFY(waitUntil([&] { return pickers->hasData() && pickers->value()->size() == 2; }));
        QCOMPARE(screen->findChild<QLabel *>("totalPill")->text(), "Cəmi: 2 fənn");
    }

    // An answer lost on the way: the form stays with what was typed, says why, and the next press
    // sends the same uuid, so the server cannot make a second record.
    void secondPressAfterLostAnswerKeepsTheUuid_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("subject") << "subjects";
        QTest::newRow("room") << "rooms";
    }
    void secondPressAfterLostAnswerKeepsTheUuid()
    {
        QFETCH(QString, kind);
        Fixture f;
        f.server.on("GET", QLatin1Char('/') + kind, listOf({}));
        // The handler holds this flag by reference, so setting it between the two presses changes
        // the answers without replacing the route.
        bool answering = false;  // until then every answer is lost
        f.server.handle("POST", QLatin1Char('/') + kind,
                        [&answering](const FakeRequest &r) { return answering ? echo(r) : FakeResponse::drop(); });
        std::unique_ptr<RecordFormDialog> dialog = f.newForm(kind);
        // The name is enough for both kinds, because a new room's form already opens with a
        // capacity that passes its rule.
        dialog->findChild<FormField *>("nameField")->setText("Kimya");
        auto first = await(dialog->submit());
        // Two different things are checked: ok() says that submit ran to its end, and the value
        // says whether the record was saved. A lost answer is a normal end with the value false.
        QVERIFY(first.ok() && !*first.value);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->formError(), "Server ilə əlaqə qurula bilmədi");
        QCOMPARE(dialog->findChild<FormField *>("nameField")->text(), "Kimya");
        // One press may send more than one POST when the client repeats a lost request, so the
        // number is measured and not assumed to be 1.
        const int lost = int(f.sent("POST", kind).size());
        answering = true;
        auto second = await(dialog->submit());
        QVERIFY(second.ok() && *second.value);
        const QList<FakeRequest> posts = f.sent("POST", kind);
        QCOMPARE(posts.size(), lost + 1);
        // This covers the requests whose answers were lost as well as the last one; a single
        // differing uuid among them could become a second record.
        for (const FakeRequest &post : posts)
            QCOMPARE(post.json().toObject().value("uuid").toString(), dialog->recordUuid());
    }

    void editClearsTheDescription_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QJsonObject>("body");
        // The body is the whole record and not only the changed fields: the unchanged name and the
        // uuid go along. Null is a value here, and leaving the key out would not equal this
        // object.
        QTest::newRow("subject") << "subjects"
                                 << QJsonObject{{"uuid", uuidN(1)}, {"name", "Riyaziyyat"}, {"description", QJsonValue::Null}};
        QTest::newRow("room: also fewer places and no longer active")
            << "rooms"
            << QJsonObject{{"uuid", uuidN(1)}, {"name", "101"}, {"capacity", 30}, {"description", QJsonValue::Null}, {"is_active", false}};
    }
    // Editing from the card: the values are in the form; an emptied description is sent as null.
    void editClearsTheDescription()
    {
        QFETCH(QString, kind);
        QFETCH(QJsonObject, body);
        Fixture f;
        f.server.on("GET", QLatin1Char('/') + kind, oneRecord(kind));
        // The star is needed because a change is sent to the record's own address, with the uuid
        // after the kind.
        f.server.handle("PUT", QLatin1Char('/') + kind + "/*", echo);
        auto screen = f.screen(kind);
        QVERIFY(waitUntil([&] { return cardsOf(screen.get()).size() == 1; }));
        cardsOf(screen.get()).first()->findChild<QToolButton *>("editButton")->click();
        auto *dialog = visibleChild<RecordFormDialog>(screen.get(), formOf(kind));
        QVERIFY(dialog);
        QCOMPARE(dialog->title(), kind == "subjects" ? "Fənni redaktə et" : "Otağı redaktə et");
        QCOMPARE(dialog->findChild<QPushButton *>("saveButton")->text(), "Yadda saxla");
        auto *description = dialog->findChild<FormTextArea *>("descriptionField");
        // Makes sure there was something to delete; with a field empty from the start, the null in
        // the body would not prove anything.
        QVERIFY(!description->text().isEmpty());
        // The text is removed with the keyboard, as a user would do it, so the field goes through
        // its normal editing path.
        description->textEdit()->selectAll();
        QTest::keyClick(description->textEdit(), Qt::Key_Delete);
        if (kind == "rooms") {
            QCOMPARE(dialog->findChild<FormField *>("capacityField")->text(), "12");
            dialog->findChild<FormField *>("capacityField")->setText("30");
            dialog->findChild<QCheckBox *>("activeSwitch")->setChecked(false);
        }
        dialog->findChild<QPushButton *>("saveButton")->click();
        const QString done = kind == "subjects" ? "Fənn yeniləndi" : "Otaq yeniləndi";
        QVERIFY(waitUntil([&] { return lastSnackIs(done, SnackKind::success); }));
        const FakeRequest put = f.sent("PUT", kind).constLast();
        // The record is addressed by its uuid. Its numeric id, 1 in this list, does not appear in
        // the path.
        QCOMPARE(put.routePath, QLatin1Char('/') + kind + QLatin1Char('/') + uuidN(1));
        QCOMPARE(put.json().toObject(), body);
    }

    // An empty string in an error column means that this place must stay without a message, so
    // each row also says where the text must not appear.
    void serverRefusals_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QString>("nameError");
        QTest::addColumn<QString>("descriptionError");
        QTest::addColumn<QString>("formError");
        const QString taken = QStringLiteral("Bu adla fənn artıq mövcuddur");
        QTest::newRow("name taken: under the name and in the box")
            << "subjects" << FakeResponse::error(422, taken, {{"name", QJsonArray{taken}}}) << taken << "" << taken;
        // The server's general sentence and its English field message are both replaced: the field
        // and the box show the form's own wording for a taken name.
        QTest::newRow("name taken, in other words")
            << "subjects"
            << FakeResponse::error(422, "The given data was invalid.", {{"name", QJsonArray{"The name has already been taken."}}})
            << taken << "" << taken;
        QTest::newRow("description refused: under it and in the box")
            << "subjects" << FakeResponse::error(422, "Açıqlama çox uzundur", {{"description", QJsonArray{"Açıqlama çox uzundur"}}})
            << "" << "Açıqlama çox uzundur" << "Açıqlama çox uzundur";
        // The form has no field for "code", so its message cannot go under one. It is joined to
        // the general message on a new line in the box.
        QTest::newRow("another refusal: above the buttons")
            << "subjects" << FakeResponse::error(422, "Yanlış məlumat", {{"code", QJsonArray{"Kod yanlışdır"}}}) << "" << ""
            << "Yanlış məlumat\nKod yanlışdır";
        // Of the 260 characters the first 200 stay and an ellipsis follows, so the box holds 201.
        QTest::newRow("a very long text is cut")
            << "subjects" << FakeResponse::error(400, QString(260, QLatin1Char('x'))) << "" << "" << QString(200, QLatin1Char('x')) + "…";
        const QString roomTaken = QStringLiteral("Bu adla otaq artıq mövcuddur");
        QTest::newRow("room name taken: under the name and in the box")
            << "rooms" << FakeResponse::error(422, roomTaken, {{"name", QJsonArray{roomTaken}}}) << roomTaken << "" << roomTaken;
    }
    // A refusal keeps the form open with what was typed; its message is in the box above the
    // buttons, and field errors are under their fields.
    void serverRefusals()
    {
        QFETCH(QString, kind);
        QFETCH(FakeResponse, answer);
        QFETCH(QString, nameError);
        QFETCH(QString, descriptionError);
        QFETCH(QString, formError);
        Fixture f;
        f.server.on("POST", "/" + kind, answer);
        std::unique_ptr<RecordFormDialog> dialog = f.newForm(kind);
        dialog->findChild<FormField *>("nameField")->setText("Fizika");
        auto saved = await(dialog->submit());
        // A refusal is not a failed call: submit ends normally and reports false, which is what
        // keeps the dialog open.
        QVERIFY(saved.ok() && !*saved.value);
        QVERIFY(dialog->isVisible());
        QCOMPARE(fieldError(dialog.get(), "nameField"), nameError);
        QCOMPARE(fieldError(dialog.get(), "descriptionField"), descriptionError);
        QCOMPARE(dialog->formError(), formError);
        QCOMPARE(dialog->findChild<FormField *>("nameField")->text(), "Fizika");
    }

    // A refusal shows in the room the dialog opened with: the dialog does not grow under the user.
    void refusalKeepsTheDialogHeight_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("subject") << "subjects";
        QTest::newRow("room") << "rooms";
    }
    void refusalKeepsTheDialogHeight()
    {
        QFETCH(QString, kind);
        Fixture f;
        // A longer sentence than in the other refusals, so that it puts more strain on the room
        // kept for messages.
        const QString taken = QStringLiteral("Bu ad artıq başqa qeyddə istifadə olunur, başqa ad seçin");
        f.server.on("POST", "/" + kind, FakeResponse::error(422, taken, {{"name", QJsonArray{taken}}}));
        std::unique_ptr<RecordFormDialog> dialog = f.newForm(kind);
        dialog->show();
        // The height is settled only when the window is really on the screen. Measured earlier, it
        // could differ afterwards for reasons that have nothing to do with the refusal.
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        const int height = dialog->height();
        dialog->findChild<FormField *>("nameField")->setText("Fizika");
        auto saved = await(dialog->submit());
        QVERIFY(saved.ok() && !*saved.value);
        // Both messages must be showing, otherwise an unchanged height would say nothing about the
        // space kept for them.
        QVERIFY(!dialog->formError().isEmpty());
        QVERIFY(!fieldError(dialog.get(), "nameField").isEmpty());
        QCOMPARE(dialog->height(), height);
    }

    // An empty error column means that the text is accepted and the save goes out. The limits are
    // tried from both sides: 100 and 101 letters, and the capacities 0, 200 and 201.
    void fieldRules_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        // Five characters are typed but one is left after trimming, which is under the minimum of
        // 2. In the next row 102 are typed and 100 remain, which is just allowed.
        QTest::newRow("subject: one letter among blanks") << "subjects" << "nameField" << "  A  " << "Ad ən azı 2 simvol olmalıdır";
        QTest::newRow("subject: 100 letters among blanks") << "subjects" << "nameField" << " " + QString(100, 'a') + " " << "";
        QTest::newRow("subject: 101 letters") << "subjects" << "nameField" << QString(101, 'a') << "Ad ən çox 100 simvol ola bilər";
        QTest::newRow("subject: blanks") << "subjects" << "nameField" << "   " << "Ad mütləqdir";
        QTest::newRow("room: blanks") << "rooms" << "nameField" << "  " << "Ad mütləqdir";
        // The minimum of two letters holds for subjects only; a room may be called "7".
        QTest::newRow("room: one letter") << "rooms" << "nameField" << " 7 " << "";
        QTest::newRow("room: no capacity") << "rooms" << "capacityField" << " " << "Tutum mütləqdir";
        QTest::newRow("room: capacity in letters") << "rooms" << "capacityField" << "abc" << "Rəqəm daxil edin";
        QTest::newRow("room: capacity 0") << "rooms" << "capacityField" << "0" << "1-200 aralığında olmalıdır";
        QTest::newRow("room: capacity 201") << "rooms" << "capacityField" << "201" << "1-200 aralığında olmalıdır";
        // Twenty nines do not fit even into 64 bits, so converting them to a number fails. The
        // user must still read that the value is out of range, not that digits are expected.
        QTest::newRow("room: capacity of many digits") << "rooms" << "capacityField" << "99999999999999999999"
                                                       << "1-200 aralığında olmalıdır";
        QTest::newRow("room: capacity among blanks") << "rooms" << "capacityField" << " 200 " << "";
    }
    // The form's own rules: the message under the field and nothing sent, or the save goes out.
    void fieldRules()
    {
        QFETCH(QString, kind);
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, error);
        Fixture f;
        f.server.handle("POST", QLatin1Char('/') + kind, echo);
        std::unique_ptr<RecordFormDialog> dialog = f.newForm(kind);
        // When the capacity is under test, the name gets a valid value so that it cannot be what
        // stops the save.
        if (field != "nameField")
            dialog->findChild<FormField *>("nameField")->setText("101");
        dialog->findChild<FormField *>(field)->setText(text);
        auto saved = await(dialog->submit());
        QVERIFY(saved.ok());
        QCOMPARE(fieldError(dialog.get(), qPrintable(field)), error);
        QCOMPARE(*saved.value, error.isEmpty());
        // Every request to the server is counted, whatever its path. An accepted form therefore
        // sends its POST and nothing else, and a rejected one does not reach the server at all.
        QCOMPARE(f.server.requestCount(), error.isEmpty() ? 1 : 0);
    }

    void remove_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("bar");
        // The record's name stands in the question in quotes, so these texts depend on the names
        // that oneRecord gives.
        const QString subjectQuestion = QStringLiteral(
            "\"Riyaziyyat\" fənnini silmək istəyirsən? Müəllimlərin və ya qrupların istifadə etdiyi fənn silinmir.");
        const QString roomQuestion =
            QStringLiteral("\"101\" otağını silmək istəyirsən? Bu otağa bağlı dərslər varsa silinmə baş tutmaya bilər.");
        QTest::newRow("subject") << "subjects" << FakeResponse::json(QJsonObject{{"message", "ok"}}) << subjectQuestion
                                 << "Fənn silindi";
        QTest::newRow("subject refused") << "subjects" << FakeResponse::error(409, "Bu fənnə bağlı qruplar var")
                                         << subjectQuestion << "Silmə alınmadı: Bu fənnə bağlı qruplar var";
        // The server's text lists who uses the subject. The row expects it whole after the prefix,
        // without a cut.
        const QString inUse = QStringLiteral("Fənn istifadə olunur: 2 müəllim (Kamran Əlizadə, Leyla Həsənova), 1 qrup (Riyaziyyat A-1)");
        QTest::newRow("subject in use") << "subjects" << FakeResponse::error(422, inUse) << subjectQuestion
                                        << "Silmə alınmadı: " + inUse;
        QTest::newRow("room") << "rooms" << FakeResponse::json(QJsonObject{{"message", "ok"}}) << roomQuestion << "Otaq silindi";
        QTest::newRow("room refused") << "rooms" << FakeResponse::error(409, "Bu otağa bağlı dərslər var") << roomQuestion
                                      << "Silmə alınmadı: Bu otağa bağlı dərslər var";
    }
    // "Geri" sends nothing; "Sil" deletes and reloads, or says why not and leaves the list.
    void remove()
    {
        QFETCH(QString, kind);
        QFETCH(FakeResponse, answer);
        QFETCH(QString, question);
        QFETCH(QString, bar);
        Fixture f;
        f.server.on("GET", QLatin1Char('/') + kind, oneRecord(kind));
        f.server.on("DELETE", QLatin1Char('/') + kind + "/*", answer);
        auto screen = f.screen(kind);
        QVERIFY(waitUntil([&] { return cardsOf(screen.get()).size() == 1; }));
        // Finds the card anew for each question. The click has to return while the question is
        // still open; a dialog that blocked in its own event loop there would keep visibleChild
        // from being reached.
        auto ask = [&] {
            cardsOf(screen.get()).first()->findChild<QToolButton *>("deleteButton")->click();
            return visibleChild<QDialog>(screen.get(), "confirmDialog");
        };
        QDialog *confirm = ask();
        QVERIFY(confirm);
        QCOMPARE(confirm->windowTitle(), kind == "subjects" ? "Fənni sil" : "Otağı sil");
        QVERIFY(!confirm->findChildren<QLabel *>().isEmpty());
        // The question is the second label in child order, so adding a label in front of it would
        // shift this index.
        QCOMPARE(confirm->findChildren<QLabel *>().at(1)->text(), question);
        QCOMPARE(confirm->findChild<QPushButton *>("confirmNo")->text(), "Geri");
        confirm->findChild<QPushButton *>("confirmNo")->click();
        // That nothing was sent cannot be waited for. Instead another request goes there and back
        // through the same client, and by then a DELETE set off by the button would have been
        // recorded.
        QVERIFY(roundTrip(f.container->apiClient(), QStringLiteral("/health")));
        QCOMPARE(f.sent("DELETE", kind).size(), 0);

        // Counted after the cancelled question and before the real one, so the comparison below
        // sees only what the deletion causes.
        const int lists = f.sent("GET", kind).size();
        confirm = ask();
        QVERIFY(confirm);
        confirm->findChild<QPushButton *>("confirmYes")->click();
        // The kind of outcome is read from the expected text: refusals begin with "Silmə
        // alınmadı", successes with "Fənn" or "Otaq". A new row has to keep to this.
        const bool removed = !bar.startsWith("Silmə");
        QVERIFY(waitUntil([&] { return lastSnackIs(bar, removed ? SnackKind::success : SnackKind::error); }));
        QCOMPARE(f.sent("DELETE", kind).constLast().routePath, QLatin1Char('/') + kind + QLatin1Char('/') + uuidN(1));
        if (removed) {
            QVERIFY(waitUntil([&] { return f.sent("GET", kind).size() == lists + 1; }));
        } else {
            QVERIFY(roundTrip(f.container->apiClient(), QStringLiteral("/health")));
            QCOMPARE(f.sent("GET", kind).size(), lists);  // the list stays as it is
            QCOMPARE(cardsOf(screen.get()).size(), 1);
        }
    }

    void readOnly_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("subjects") << "subjects";
        QTest::newRow("rooms") << "rooms";
    }
    // Without the right to change the list: no add, edit or delete anywhere.
    void readOnly()
    {
        QFETCH(QString, kind);
        Fixture f;
        // The queued answer serves the first load and the fixed route those after it. One screen
        // thus shows a card first and, after the refresh, the empty view, and both are checked for
        // buttons.
        f.server.enqueue("GET", QLatin1Char('/') + kind, oneRecord(kind));
        f.server.on("GET", QLatin1Char('/') + kind, listOf({}));
        auto screen = f.screen(kind, false);
        QVERIFY(waitUntil([&] { return cardsOf(screen.get()).size() == 1; }));
        // The add button exists but is hidden, while the card buttons and the empty view's button
        // are not created, hence the two kinds of check.
        QVERIFY(!screen->findChild<QPushButton *>("addButton")->isVisible());
        QVERIFY(!screen->findChild<QToolButton *>("editButton"));
        QVERIFY(!screen->findChild<QToolButton *>("deleteButton"));
        // Refreshing changes nothing on the server, so it stays available without the right to
        // edit.
        screen->findChild<QToolButton *>("refreshButton")->click();
        auto *state = screen->findChild<AsyncStateView *>();
        QVERIFY(waitUntil([&] { return state->page() == AsyncStateView::Page::empty; }));
        QVERIFY(!screen->findChild<QPushButton *>("emptyAction"));
    }

    // A theme change re-styles in place: the cards are the same widgets and the dialog keeps
    // what was typed.
    void themeChangeKeepsEverything()
    {
        Fixture f;
        f.server.on("GET", "/rooms", oneRecord("rooms"));
        auto screen = f.screen("rooms");
        QVERIFY(waitUntil([&] { return cardsOf(screen.get()).size() == 1; }));
        // A QPointer becomes null when its widget is deleted. A plain pointer could equal a new
        // card that was given the same address, and a rebuild would go unnoticed.
        QPointer<QWidget> card = cardsOf(screen.get()).first();
        screen->findChild<QPushButton *>("addButton")->click();
        auto *dialog = visibleChild<RoomFormDialog>(screen.get(), "roomFormDialog");
        QVERIFY(dialog);
        QTest::keyClicks(dialog->findChild<FormField *>("nameField")->lineEdit(), "Akt zali");
        applyTheme(AppTheme::dark());
        QCoreApplication::processEvents();  // what the theme change posted
        // The result is kept in a variable because a failing QVERIFY leaves the function at once.
        // The light theme has to be back before that, or the tests after this one would run in the
        // dark.
        const bool kept = dialog->isVisible() && dialog->findChild<FormField *>("nameField")->text() == "Akt zali"
                          && card && cardsOf(screen.get()).first() == card.data();
        applyTheme(AppTheme::light());
        QVERIFY(kept);
        // The form must still know that it holds unsaved text, not just show it.
        QVERIFY(dialog->isDirty());
    }
};

// Creates the application object that the widgets need and runs the private slots as tests. The
// moc include after it is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestCatalogScreens)
#include "tst_catalog_screens.moc"
