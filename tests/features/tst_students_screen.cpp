// The students screen on the offscreen platform against the fake server.
#include "features/students/students_controller.h"
#include "features/students/students_providers.h"
#include "features/students/students_screen.h"
#include "data/remote/api_client.h"
#include "sync/connectivity_service.h"
#include "features/students/students_table_model.h"
#include "tst_students_fixture.h"
#include "support/await.h"
#include "support/quick_retries.h"
#include "support/round_trip.h"
#include "ui/lists/async_state_view.h"
#include "ui/lists/list_toolbar.h"
#include "ui/lists/record_table_view.h"
#include "ui/widgets/form_field.h"
#include "ui/widgets/snack_bar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace dersova;
using namespace dersova::test;

namespace {

using Page = AsyncStateView::Page;

// Adds a visible screen to the container. The screen belongs to the derived struct, so it is
// destroyed before the container it was built on.
struct ScreenFixture : ContainerFixture {
    std::unique_ptr<StudentsScreen> screen;

    explicit ScreenFixture(const FakeResponse &first)
    {
        // The answer is queued before open(), so it is already waiting when the new screen asks
        // for its first list.
        server.enqueue("GET", "/students", first);
        open();
    }
    // May be called again within a test. The container stays, so whatever it holds carries over,
    // but the previous screen is destroyed on assignment: widget pointers taken from it must be
    // fetched again.
    void open()
    {
        screen = std::make_unique<StudentsScreen>(*container);
        screen->resize(1200, 800);
        screen->show();
    }
    bool showing(Page page) const
    {
        // The view is looked up afresh on each poll, and the page is compared until it matches or
        // the wait runs out. Callers wrap this in QVERIFY, so a page that never comes fails the
        // test there.
        return waitUntil([&] { return screen->findChild<AsyncStateView *>()->page() == page; });
    }
    RecordTableView *table() const { return screen->findChild<RecordTableView *>("studentsTable"); }
    // The cast is unchecked: it relies on the table's model being a StudentsTableModel.
    StudentsTableModel *model() const { return static_cast<StudentsTableModel *>(table()->model()); }
    FormField *search() const { return screen->findChild<FormField *>("searchField"); }
    FormComboField *statusFilter() const { return screen->findChild<FormComboField *>("statusFilter"); }
    QList<RowActionState> actionsAt(int row) const { return model()->actionsAt(row); }
    // Clicks the row's action the way a user does, on the painted button.
    void clickAction(int row, int action) const
    {
        // The order matters. The row is scrolled into view first, because visualRect() gives the
        // cell's place in the viewport at that moment, and the click lands on the centre of the
        // action's rectangle inside it. Actions are numbered from 0.
        const QModelIndex cell = model()->index(row, StudentsTableModel::Actions);
        table()->scrollTo(cell);
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, {},
                          RecordTableDelegate::actionRect(table()->visualRect(cell), action).center());
    }
};

// Unlike page(), the total here is the number of items given.
QJsonObject pageOf(const QJsonArray &items) { return {{"data", items}, {"meta", QJsonObject{{"total", items.size()}}}}; }

} // namespace

class TestStudentsScreen : public QObject {
    Q_OBJECT
private slots:
    void totalAndRows()
    {
        // 50 rows with a total of 120: the pill must show the server's total, not the number of
        // rows loaded.
        ScreenFixture f(FakeResponse::json(ContainerFixture::page(50, 120)));
        QVERIFY(waitUntil([&] { return f.table()->model()->rowCount() == 50; }));
        QCOMPARE(f.screen->findChild<QLabel *>("totalPill")->text(), "Cəmi: 120");
        QCOMPARE(f.table()->model()->columnCount(), 6);
        QCOMPARE(f.table()->model()->headerData(3, Qt::Horizontal).toString(), "Məktəb / Sinif");
        // The filter starts at "all", not blank.
        QCOMPARE(f.statusFilter()->currentText(), "Hamısı");
    }

    // Each row names the fields added to a plain student, the column to read and the text expected
    // there.
    void cellTexts_data()
    {
        QTest::addColumn<QJsonObject>("extra");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::newRow("school without grade") << QJsonObject{{"school_name", "5 saylı"}} << 3 << "5 saylı";
        QTest::newRow("school with grade") << QJsonObject{{"school_name", "5 saylı"}, {"school_grade", "9"}} << 3 << "5 saylı, 9";
        // A parent's name alone does not fill column 2; without a parent's phone the cell shows
        // the dash.
        QTest::newRow("parent without phone") << QJsonObject{{"parent_name", "Vali"}} << 2 << "—";
        QTest::newRow("no phone") << QJsonObject{} << 1 << "—";
        QTest::newRow("frozen") << QJsonObject{{"status", "frozen"}} << 4 << "Dondurulmuş";
    }
    void cellTexts()
    {
        QFETCH(QJsonObject, extra);
        QFETCH(int, column);
        QFETCH(QString, text);
        // This body has no "meta" object, so the case also needs the list to load without a total.
        ScreenFixture f(FakeResponse::json(QJsonObject{{"data", QJsonArray{ContainerFixture::student(1, "Ali", extra)}}}));
        QVERIFY(waitUntil([&] { return f.table()->model()->rowCount() == 1; }));
        QCOMPARE(f.table()->model()->index(0, column).data().toString(), text);
    }

    // A long name is cut with "…" where the table is narrow, and the cell's tooltip gives it whole.
    void cutNamesCarryTheWholeValue()
    {
        const QString first = QStringLiteral("Məhəmmədəli Nəsrəddin Şəmsəddinzadə-Əlibəyli");
        // student() supplies the last name "Soy1", which is why the tooltip checked below is the
        // first name, "Soy1", and then the father's name on a second line.
        ScreenFixture f(FakeResponse::json(pageOf({ContainerFixture::student(1, first, {{"father_name", "Rəşad"}})})));
        f.screen->resize(991, 700);  // the section at a 1280 window
        QVERIFY(waitUntil([&] { return f.model()->rowCount() == 1; }));
        QCoreApplication::processEvents();  // the layout the rows posted
        RecordTableDelegate *d = f.table()->recordDelegate();
        const QModelIndex name = f.model()->index(0, StudentsTableModel::Name);
        QVERIFY2(d->displayedText(name).endsWith(QChar(0x2026)), qPrintable(d->displayedText(name)));
        QCOMPARE(d->toolTipAt(name, f.table()->visualRect(name).center()), first + " Soy1\nRəşad");
    }

    void searchIsDebounced()
    {
        ScreenFixture f(FakeResponse::json(ContainerFixture::page(2, 2)));
        QVERIFY(waitUntil([&] { return f.table()->model()->rowCount() == 2; }));
        // Set after the first load, so that load has 2 rows and the searches below are answered
        // with 1.
        f.server.on("GET", "/students", FakeResponse::json(ContainerFixture::page(1, 1)));
        QLineEdit *edit = f.search()->lineEdit();
        // The keys come 30 ms apart, much less than the search delay, so the pause after "A" or
        // "l" is too short to send a request.
        QTest::keyClicks(edit, "Al", Qt::NoModifier, 30);
        // Stamped before the last key is sent: however late this process runs, the quiet it
        // measures can only be longer than the one the screen waited.
        const QDateTime beforeLastKey = QDateTime::currentDateTime();
        QTest::keyClick(edit, 'i');
        // The first request is the screen's own load, so the search is the second.
        QVERIFY(waitUntil([&] { return f.listRequests().size() == 2; }));
        // One request for the three keys, sent only after 400 ms of quiet (a request per key would
        // have asked for "A" first, and the next request would not be the cleared search).
        QCOMPARE(f.listRequests().last().query.queryItemValue("search"), "Ali");
        // A tenth is allowed off the delay: with 400 ms, the measured quiet must be at least 360
        // ms.
        QVERIFY2(beforeLastKey.msecsTo(f.listRequests().last().arrivedAt) >= ListToolbar::kSearchDelayMs * 9 / 10,
                 qPrintable(QString::number(beforeLastKey.msecsTo(f.listRequests().last().arrivedAt))));

        edit->clear();
        QVERIFY(waitUntil([&] { return f.listRequests().size() == 3; }));
        // A cleared search leaves the parameter out of the query instead of sending it empty.
        QVERIFY(!f.listRequests().last().query.hasQueryItem("search"));
    }

    // The first search answers last: the screen still ends on the second one.
    void searchesAnsweredOutOfOrderShowTheLater()
    {
        ScreenFixture f(FakeResponse::json(ContainerFixture::page(2, 2)));
        QVERIFY(waitUntil([&] { return f.model()->rowCount() == 2; }));
        // An answer held by this gate is not sent until the test opens it, which fixes the order
        // of the replies without relying on timing.
        auto slow = std::make_shared<FakeGate>();
        // The two answers are queued in the order of the searches: the held one is for "Ali", the
        // next for "Vəli".
        f.server.enqueue("GET", "/students", FakeResponse::json(pageOf({ContainerFixture::student(7, "Ali")})).heldBy(slow));
        f.server.enqueue("GET", "/students", FakeResponse::json(pageOf({ContainerFixture::student(8, "Vəli")})));
        QLineEdit *edit = f.search()->lineEdit();
        QTest::keyClicks(edit, "Ali");
        QTest::keyClick(edit, Qt::Key_Return);
        // The first search must have reached the server before the second is typed; otherwise
        // "Vəli" could take the held answer.
        QVERIFY(waitUntil([&] { return f.listRequests().size() == 2; }));
        edit->setText("Vəli");
        QTest::keyClick(edit, Qt::Key_Return);
        QVERIFY(waitUntil([&] { return f.listRequests().size() == 3; }));
        // The later answer is on screen before the gate opens, so the counter made after this line
        // sees only the held reply.
        QVERIFY(waitUntil([&] { return f.model()->rowCount() == 1 && f.model()->recordAt(0).firstName == "Vəli"; }));
        // Now the answer to "Ali" arrives.
        ReplyCounter replies(f.container->apiClient());
        slow->open();
        // Waiting for the late reply gives the checks below their meaning: without it they could
        // pass simply because nothing had arrived yet.
        QVERIFY(waitUntil([&] { return replies.count() == 1; }));
        QCOMPARE(f.model()->recordAt(0).firstName, "Vəli");
        QCOMPARE(f.search()->text(), "Vəli");
        // The pill reads 1, the total of the search, and no longer the 2 of the first load.
        QCOMPARE(f.screen->findChild<QLabel *>("totalPill")->text(), "Cəmi: 1");
    }

    void statusFilter()
    {
        ScreenFixture f(FakeResponse::json(ContainerFixture::page(1, 1)));
        QVERIFY(f.showing(Page::content));
        // A standing answer for the two requests that follow: one with the filter, one after it is
        // reset.
        f.server.on("GET", "/students", FakeResponse::json(ContainerFixture::page(1, 1)));
        auto *combo = f.statusFilter();
        // The option is found by its visible label, while the request carries the code "frozen"
        // checked below.
        combo->setCurrentIndex(combo->comboBox()->findText("Dondurulmuş"));
        QVERIFY(waitUntil([&] { return f.listRequests().size() == 2; }));
        QCOMPARE(f.listRequests().last().query.queryItemValue("status"), "frozen");
        // Index 0 is the "all" option. Choosing it sends a new request with no status parameter.
        combo->setCurrentIndex(0);
        QVERIFY(waitUntil([&] { return f.listRequests().size() == 3; }));
        QVERIFY(!f.listRequests().last().query.hasQueryItem("status"));
    }

    // The list holder outlives the screen: a new screen shows the search and filter it holds,
    // and asks for nothing until the user changes them.
    void comingBackShowsTheKeptQuery()
    {
        ScreenFixture f(FakeResponse::json(ContainerFixture::page(2, 2)));
        QVERIFY(f.showing(Page::content));
        f.server.on("GET", "/students", FakeResponse::json(ContainerFixture::page(1, 1)));
        f.statusFilter()->setCurrentIndex(f.statusFilter()->comboBox()->findText("Məzun"));
        QTest::keyClicks(f.search()->lineEdit(), "Ali");
        QTest::keyClick(f.search()->lineEdit(), Qt::Key_Return);
        // Three requests: the first load, the filter change and the search. The typing and the
        // Return key together make only one. The single row shows that the last answer has reached
        // the table.
        QVERIFY(waitUntil([&] { return f.listRequests().size() == 3 && f.model()->rowCount() == 1; }));

        // The old screen is gone after this, so the field, the filter and the model below are all
        // looked up again on the new one.
        f.open();
        QCOMPARE(f.search()->text(), "Ali");
        QCOMPARE(f.statusFilter()->currentText(), "Məzun");
        QVERIFY(f.showing(Page::content));
        // One row is the list left by the search; the first load had 2.
        QCOMPARE(f.model()->rowCount(), 1);
        // Asks for nothing: once the refresh asked for now is answered, it is the only new request.
        ReplyCounter replies(f.container->apiClient());
        QTest::mouseClick(f.screen->findChild<QToolButton *>("refreshButton"), Qt::LeftButton);
        // The wait uses "at least", so an unwanted extra request does not leave it polling until
        // it times out; the exact comparison on the next line then reports the count.
        QVERIFY(waitUntil([&] { return f.listRequests().size() >= 4 && replies.count() >= 1; }));
        QCOMPARE(f.listRequests().size(), 4);
    }

    // A list read from the local copy while the server is away says so, and is read from the
    // server again by itself once the server answers; a create that fails then leaves the list.
    void offlineListSaysSoAndComesBack()
    {
        ScreenFixture f(FakeResponse::json(ContainerFixture::page(60, 60)));
        // Short retry delays, so that the dropped requests below are given up quickly.
        f.container->apiClient()->setRetryDelays(10, 10);
        QVERIFY(waitUntil([&] { return f.model()->rowCount() == 60; }));
        auto *notice = f.screen->findChild<QLabel *>("offlineNotice");
        QVERIFY(notice);
        // isVisibleTo() tells whether the notice itself is hidden relative to the screen, whatever
        // the state of the window around it.
        QVERIFY(!notice->isVisibleTo(f.screen.get()));

        f.server.on("GET", "/students", FakeResponse::drop());
        QTest::mouseClick(f.screen->findChild<QAbstractButton *>("refreshButton"), Qt::LeftButton);
        // The longer limit leaves room for the client's retries before the list falls back to the
        // local copy.
        QVERIFY(waitUntil([&] { return notice->isVisibleTo(f.screen.get()); }, 20000));
        QCOMPARE(notice->text(), QStringLiteral("Server əlçatan deyil: yerli nüsxə göstərilir"));
        QCOMPARE(f.model()->rowCount(), 50);  // the local copy's first 50

        f.server.on("POST", "/students", FakeResponse::drop());
        Student added;
        added.firstName = QStringLiteral("Nigar");
        added.lastName = QStringLiteral("Əliyeva");
        const auto created = await(studentsController(*f.container)->create(added), 20000);
        // Two results are nested here: ok() says that the wait got an answer from create(), and
        // the value inside is the outcome of the create itself, which must be a failure.
        QVERIFY(created.ok() && !*created.value);
        QCOMPARE(created.value->failure()->message(), QStringLiteral("Şəbəkə xətası"));
        QVERIFY(f.showing(Page::content));  // the list stays; the form says why
        QCOMPARE(f.model()->rowCount(), 50);

        // The server is back: its answer replaces the local copy without a press.
        const int before = int(f.listRequests().size());
        // The list answer is put in place before the health answer, so that a reload set off by
        // the health check already finds the 60 rows.
        f.server.on("GET", "/students", FakeResponse::json(ContainerFixture::page(60, 60)));
        f.server.on("GET", "/health", FakeResponse::json(QJsonObject{{"status", "ok"}}));
        f.container->connectivityService()->checkNow();  // the periodic check
        // Both conditions are needed: the 60 rows replace the 50 local ones, and the notice goes
        // away.
        QVERIFY(waitUntil([&] { return f.model()->rowCount() == 60 && !notice->isVisibleTo(f.screen.get()); }, 20000));
        QCOMPARE(int(f.listRequests().size()), before + 1);
    }

    void emptyAndErrorViews()
    {
        // Every line of a centred text is shown: each label is as tall as its text at its width.
        auto whole = [](QLabel *l) { return l->isVisible() && l->height() >= l->heightForWidth(l->width()); };
        ScreenFixture empty(FakeResponse::json(ContainerFixture::page(0, 0)));
        QVERIFY(empty.showing(Page::empty));
        QVERIFY(whole(empty.screen->findChild<QLabel *>("emptyTitle")));
        QVERIFY(whole(empty.screen->findChild<QLabel *>("emptyText")));

        // The 403 has an empty body, so the message shown is the program's own wording and not the
        // server's.
        ScreenFixture refused(FakeResponse::json(403, QJsonObject{}));
        QVERIFY(refused.showing(Page::error));
        QCOMPARE(refused.screen->findChild<QLabel *>("errorMessage")->text(), "Bu əməliyyat üçün icazə yoxdur");
        QVERIFY(whole(refused.screen->findChild<QLabel *>("errorMessage")));
        // The server's answer is changed before the press, so the retry is the request that gets
        // the 3 rows.
        refused.server.on("GET", "/students", FakeResponse::json(ContainerFixture::page(3, 3)));
        QTest::mouseClick(refused.screen->findChild<QPushButton *>("retryButton"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return refused.table()->model()->rowCount() == 3; }));

        // The status is 200 and the JSON is valid, but first_name is a number. A record of the
        // wrong shape must lead to the error page, not to a blank row.
        ScreenFixture malformed(FakeResponse::json(200, QJsonObject{{"data", QJsonArray{QJsonObject{{"first_name", 7}}}}}));
        QVERIFY(malformed.showing(Page::error));
        // Only the start of the message is compared, so the rest of it may change.
        QVERIFY(malformed.screen->findChild<QLabel *>("errorMessage")->text().startsWith("Serverdən gələn cavab"));
    }

    void accountIconFollowsTheAccount()
    {
        // Only the first student has a user_id; the two rows differ in what their account action
        // offers.
        QJsonArray items{ContainerFixture::student(1, "Ali", {{"user_id", 9}}), ContainerFixture::student(2, "Vali")};
        ScreenFixture f(FakeResponse::json(QJsonObject{{"data", items}}));
        QVERIFY(waitUntil([&] { return f.table()->model()->rowCount() == 2; }));
        // The account action is the first in the row. It is disabled where an account exists and
        // enabled where one can be created, and its tooltip says which.
        const RowActionLook withAccount = f.actionsAt(0).first().look;
        QVERIFY(!withAccount.enabled);
        QCOMPARE(withAccount.toolTip, "Login hesabı var");
        const RowActionLook without = f.actionsAt(1).first().look;
        QVERIFY(without.enabled);
        QCOMPARE(without.toolTip, "Login hesabı yarat");
    }

    void cancelledDeleteSendsNothing()
    {
        ScreenFixture f(FakeResponse::json(ContainerFixture::page(1, 1)));
        QVERIFY(waitUntil([&] { return f.table()->model()->rowCount() == 1; }));
        // Action 3, the fourth button of the row, opens the confirmation.
        f.clickAction(0, 3);
        QDialog *confirm = nullptr;
        // The dialog may not exist yet, so each poll looks it up again and keeps the pointer for
        // the steps below; isVisible() is called only once it is found.
        QVERIFY(waitUntil([&] { return (confirm = f.screen->findChild<QDialog *>("confirmDialog")) && confirm->isVisible(); }));
        QVERIFY(confirm->findChild<QLabel *>() != nullptr);
        QTest::mouseClick(confirm->findChild<QPushButton *>("confirmNo"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !confirm->isVisible(); }));
        // Once the refresh asked for now is answered, a deletion sent before it would be in the log.
        ReplyCounter replies(f.container->apiClient());
        QTest::mouseClick(f.screen->findChild<QToolButton *>("refreshButton"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return f.listRequests().size() >= 2 && replies.count() >= 1; }));
        // The pattern covers a deletion of any student, not just this one.
        QCOMPARE(f.server.requests("DELETE", "/students/*").size(), 0);
        // Two list requests: the first load and the refresh. Cancelling does not reload the list
        // either.
        QCOMPARE(f.listRequests().size(), 2);
    }

    // A report that cannot be downloaded, or a downloaded one the system cannot open, is said.
    void reportFailuresAreShown_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("message");
        QTest::newRow("refused") << FakeResponse::error(404, "Hesabat tapılmadı") << true << "PDF endirilə bilmədi: Hesabat tapılmadı";
        QTest::newRow("unreachable") << FakeResponse::drop() << true << "PDF endirilə bilmədi: Şəbəkə xətası";
        // The download succeeds here and the opener then refuses. The expected text ends after the
        // colon because only the start of the message is compared.
        QTest::newRow("cannot open") << FakeResponse::raw(200, "%PDF-1.4", "application/pdf") << false << "PDF açıla bilmədi: ";
    }
    void reportFailuresAreShown()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(bool, opens);
        QFETCH(QString, message);
        ScreenFixture f(FakeResponse::json(ContainerFixture::page(1, 1)));
        // The client retries a dropped connection, so without short delays the "unreachable" row
        // would take longer.
        useQuickRetries(*f.container->apiClient());
        QVERIFY(waitUntil([&] { return f.model()->rowCount() == 1; }));
        f.server.on("GET", "/pdf/student/" + ContainerFixture::uuidN(1), answer);
        QStringList opened;
        // The opener is set on the class, not on this screen, so it would stay in force for later
        // tests. It also holds references to this function's locals.
        StudentsScreen::setFileOpener([&](const QString &path) {
            opened << path;
            return opens;
        });
        // The last message is kept per process; without this, one left by the previous data row
        // could be taken for this row's.
        SnackBar::clearLastShown();
        // ok() means that downloadReport() finished, not that the report was opened: each of these
        // rows finishes with a failure shown to the user.
        QVERIFY(await(f.screen->downloadReport(f.model()->recordAt(0))).ok());
        // Put back before the checks below, since a failing check returns from the function at
        // once.
        StudentsScreen::setFileOpener({});
        QVERIFY(SnackBar::lastShown());
        QCOMPARE(SnackBar::lastShown()->kind, SnackKind::error);
        QVERIFY2(SnackBar::lastShown()->text.startsWith(message), qPrintable(SnackBar::lastShown()->text));
        // A failed download must never reach the opener, while the downloaded file must be passed
        // to it exactly once.
        QCOMPARE(opened.size(), opens ? 0 : 1);
        QVERIFY(waitUntil([&] { return !f.screen->findChild<QDialog *>(); }));  // the progress is gone
    }
};

QTEST_MAIN(TestStudentsScreen)
#include "tst_students_screen.moc"
