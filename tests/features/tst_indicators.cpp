// The connectivity and sync pills of the top bar.
#include "app/shell_env.h"
#include "features/dashboard/connectivity_indicator.h"
#include "features/dashboard/status_pill.h"
#include "features/dashboard/sync_indicator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QtTest>

using namespace dersova;
using namespace dersova::test;

namespace {
// Drives one SyncIndicator from three values the test pushes by hand and two coroutines that count
// their calls and hand back a prepared result. The indicator sits in a visible window, because the
// result bar is looked up among that window's children.
struct SyncFixture {
    StreamValue<SyncState> state{SyncState::idle};
    StreamValue<int> pending{0};
    StreamValue<PullStatus> pull{PullStatus::idle};
    // Read when the coroutine runs, so a test has to fill it in before the click. The same holds
    // for nextPull and the long press.
    SyncResult nextResult;
    PullResult nextPull;
    int syncCalls = 0;
    int pullCalls = 0;
    QWidget window;
    // The layout makes window its parent, and window deletes it. As window is declared after the
    // stream values, it is destroyed first, so the pointers handed over in Sources stay valid for
    // as long as the indicator lives.
    SyncIndicator *indicator = nullptr;

    SyncFixture()
    {
        SyncIndicator::Sources s;
        s.state = &state;
        s.pending = &pending;
        s.pull = &pull;
        // A QCoro task starts at once and this body never suspends, so the counter is raised and
        // the result is ready before the call returns.
        s.syncNow = [this]() -> QCoro::Task<SyncResult> {
            ++syncCalls;
            co_return nextResult;
        };
        s.pullNow = [this]() -> QCoro::Task<PullResult> {
            ++pullCalls;
            co_return nextPull;
        };
        indicator = new SyncIndicator(s);
        auto *layout = new QHBoxLayout(&window);
        layout->addWidget(indicator);
        window.resize(600, 200);
        window.show();
    }
    // Searches anew on each call and gives null while no bar exists, so the tests use it for the
    // bar's appearance as well as its removal.
    QLabel *bar() const { return window.findChild<QLabel *>(QStringLiteral("statusResultBar")); }
};
} // namespace

// The table tests push values straight into an indicator; the last test builds both indicators
// from a real container and lets a scripted server decide what they show.
class TestIndicators : public QObject {
    Q_OBJECT
private slots:
    // Enum values travel as int, so the columns need no metatype of their own. A colour of QRgb(0)
    // means the row does not check the colour.
    void syncPillByState_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("pending");
        QTest::addColumn<int>("pull");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("tooltip");
        QTest::addColumn<QRgb>("color");
        const int idle = int(SyncState::idle), syncing = int(SyncState::syncing), offline = int(SyncState::pendingOffline),
                  error = int(SyncState::error);
        const int pIdle = int(PullStatus::idle), pulling = int(PullStatus::pulling);
        QTest::newRow("all idle") << idle << 0 << pIdle << int(SyncIndicator::Shown::nothing) << "" << "" << QRgb(0);
        QTest::newRow("pulling, empty queue") << idle << 0 << pulling << int(SyncIndicator::Shown::pull) << "Pull..." << ""
                                              << QRgb(0xFF6366F1);
        // A queue outranks a running pull: with 2 changes waiting the push pill stays, while the
        // row above, with none, shows the pull pill.
        QTest::newRow("pulling, 2 queued") << offline << 2 << pulling << int(SyncIndicator::Shown::push) << "2 gözləyir"
                                           << "2 dəyişiklik online olanda göndəriləcək. Kliklə manuel sync." << QRgb(0xFFF59E0B);
        // The count in the label comes from pending even though the state is idle; tooltip and
        // colour still follow the state.
        QTest::newRow("idle, 3 queued") << idle << 3 << pIdle << int(SyncIndicator::Shown::push) << "3 pending"
                                        << "Bütün dəyişikliklər sinxronlaşdırılıb" << QRgb(0xFF22C55E);
        // A failed pull has no look of its own here, but unlike an idle one it keeps the push pill
        // visible with an empty queue.
        QTest::newRow("pull error, empty queue") << idle << 0 << int(PullStatus::error) << int(SyncIndicator::Shown::push)
                                                 << "Sync OK" << "Bütün dəyişikliklər sinxronlaşdırılıb" << QRgb(0xFF22C55E);
        QTest::newRow("syncing") << syncing << 1 << pIdle << int(SyncIndicator::Shown::push) << "Sync..."
                                 << "Sinxronlaşma davam edir..." << QRgb(0);
        QTest::newRow("error") << error << 4 << pIdle << int(SyncIndicator::Shown::push) << "Sync xətası (4)"
                               << "Sync xətası. Yenidən cəhd üçün kliklə." << QRgb(0xFFEF4444);
    }
    void syncPillByState()
    {
        QFETCH(int, state);
        QFETCH(int, pending);
        QFETCH(int, pull);
        QFETCH(int, shown);
        QFETCH(QString, label);
        QFETCH(QString, tooltip);
        QFETCH(QRgb, color);
        SyncFixture f;
        // The values are pushed after the indicator was built, so this checks that it follows its
        // sources, not just their starting values. Only the final combination is compared.
        f.state.push(SyncState(state));
        f.pending.push(pending);
        f.pull.push(PullStatus(pull));
        QCOMPARE(int(f.indicator->shown()), shown);
        QCOMPARE(f.indicator->label(), label);
        // With nothing to show the indicator must ask for no width, or it would leave a gap in its
        // row. Tooltip and colour have no meaning then.
        if (shown == int(SyncIndicator::Shown::nothing)) {
            QCOMPARE(f.indicator->sizeHint().width(), 0);
            return;
        }
        QCOMPARE(f.indicator->tooltip(), tooltip);
        if (color)
            QCOMPARE(f.indicator->pill()->color().rgba(), color);
    }

    void clickShowsTheResultBar_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("failed");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QRgb>("color");
        // With 5 sent and 1 failed the fixture returns SyncResult{5, 4, 1}, which the bar words as
        // 4/5 in amber.
        QTest::newRow("one failed") << 5 << 1 << "Sync: 4/5 uğurlu (1 xəta)" << QRgb(0xFFF59E0B);
        QTest::newRow("all sent") << 2 << 0 << "Sync: 2/2 uğurlu" << QRgb(0xFF22C55E);
        // An empty text stands for no bar at all.
        QTest::newRow("nothing queued") << 0 << 0 << "" << QRgb(0);
    }
    void clickShowsTheResultBar()
    {
        QFETCH(int, total);
        QFETCH(int, failed);
        QFETCH(QString, text);
        QFETCH(QRgb, color);
        SyncFixture f;
        f.state.push(SyncState::error);  // the pill shows, also with nothing queued
        f.pending.push(total);
        f.nextResult = SyncResult{total, total - failed, failed};
        QTest::mousePress(f.indicator->pill(), Qt::LeftButton);
        QTest::mouseRelease(f.indicator->pill(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return f.syncCalls == 1; }));
        QCoreApplication::processEvents();  // the run's answer is taken within the click; anything it posted
        if (text.isEmpty()) {
            QVERIFY(!f.bar());
            return;
        }
        QVERIFY(f.bar());
        QCOMPARE(f.bar()->text(), text);
        // QColor::name() gives lower-case #rrggbb without alpha, so 0xFFF59E0B is searched for as
        // #f59e0b.
        QVERIFY(f.bar()->styleSheet().contains(QColor::fromRgba(color).name()));
        QVERIFY(waitUntil([&] { return !f.bar(); }, 4000));  // gone after 2 s
    }

    void longPressPulls()
    {
        SyncFixture f;
        // One queued change is what makes the push pill appear; with everything idle and an empty
        // queue there would be no pill to press.
        f.pending.push(1);
        f.nextPull = PullResult{true, 3, 1, std::nullopt};
        QSignalSpy held(f.indicator->pill(), &StatusPill::longPressed);
        QTest::mousePress(f.indicator->pill(), Qt::LeftButton);
        // The wait runs the event loop with the button still down. Releasing before the signal
        // would turn the press into a click.
        QVERIFY(held.wait(10000));
        QTest::mouseRelease(f.indicator->pill(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return f.pullCalls == 1 && f.bar(); }));
        QCOMPARE(f.syncCalls, 0);  // a long press is not also a click
        QCOMPARE(f.bar()->text(), QStringLiteral("Pull: 3 dəyişiklik, 1 silinmiş"));
    }

    void pullPillHasNoActions()
    {
        SyncFixture f;
        f.pull.push(PullStatus::pulling);
        QTest::mouseClick(f.indicator->pill(), Qt::LeftButton);
        QCoreApplication::processEvents();  // anything the click posted
        QCOMPARE(f.syncCalls, 0);
    }

    void connectivityPill_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("tooltip");
        QTest::addColumn<QRgb>("color");
        QTest::newRow("online") << int(ConnectivityStatus::online) << "Online"
                                << "İnternet və server bağlantısı var. Yoxlamaq üçün kliklə." << QRgb(0xFF22C55E);
        QTest::newRow("server") << int(ConnectivityStatus::serverUnreachable) << "Server yoxdur"
                                << "İnternet var amma server cavab vermir. Yoxlamaq üçün kliklə." << QRgb(0xFFF59E0B);
        QTest::newRow("offline") << int(ConnectivityStatus::offline) << "Offline" << "İnternet yoxdur. Yoxlamaq üçün kliklə."
                                 << QRgb(0xFFEF4444);
    }
    void connectivityPill()
    {
        QFETCH(int, status);
        QFETCH(QString, label);
        QFETCH(QString, tooltip);
        QFETCH(QRgb, color);
        // Starts online, so the other two rows need a real change to arrive through the stream.
        StreamValue<ConnectivityStatus> value(ConnectivityStatus::online);
        int checks = 0;
        ConnectivityIndicator indicator(&value, [&] { ++checks; });
        value.push(ConnectivityStatus(status));
        QCOMPARE(indicator.label(), label);
        QCOMPARE(indicator.tooltip(), tooltip);
        QCOMPARE(indicator.pill()->color().rgba(), color);
        indicator.show();
        QTest::mouseClick(indicator.pill(), Qt::LeftButton);
        QCOMPARE(checks, 1);
    }

    void firstDisplayStartsTheEnginesAndFollowsTheServer()
    {
        ShellEnv env;
        // Nothing has been built yet: the services come into being through the two create() calls
        // below, not with the container.
        QVERIFY(!env.container->has("connectivityService"));
        std::unique_ptr<ConnectivityIndicator> c(ConnectivityIndicator::create(*env.container));
        std::unique_ptr<SyncIndicator> s(SyncIndicator::create(*env.container));
        QVERIFY(env.container->has("syncCoordinator"));
        // The first check is answered through the event loop, so the label has to be waited for.
        QVERIFY(waitUntil([&] { return c->label() == QLatin1String("Online"); }));
        // The server stops answering its health check: a click checks again.
        env.server.on("GET", "/health", FakeResponse::empty(404));
        c->show();
        QTest::mouseClick(c->pill(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return c->label() == QLatin1String("Server yoxdur"); }, 15000));
    }
};

QTEST_MAIN(TestIndicators)
#include "tst_indicators.moc"
