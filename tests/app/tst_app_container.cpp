// The service container: kinds, lifetimes, shared loads, invalidation and disposal order.
#include "app/app_container.h"
#include "app/async_value.h"
#include "data/local/token_storage.h"
#include "features/update/app_update_info.h"
#include "support/await.h"
#include "support/fake_server.h"
#include "sync/connectivity_service.h"
#include "sync/pull_engine.h"
#include "app/shell_env.h"

#include <QCoro/QCoroTimer>
#include <QTimer>
#include <QtTest>

using namespace dersova;
using namespace dersova::test;

namespace {
// A loader that answers after a short wait and counts its runs.
struct CountingLoader {
    // Shared with every function that fn() hands out, so two functions from one loader raise the
    // same count.
    std::shared_ptr<int> runs = std::make_shared<int>(0);
    std::function<QCoro::Task<QStringList>()> fn()
    {
        auto r = runs;
        return [r]() -> QCoro::Task<QStringList> {
            // Taken before the wait, so each answer carries the number of its own run even when
            // runs overlap. After the wait only locals of the coroutine are read, not the captures
            // of the lambda.
            const int n = ++*r;
            QTimer t;
            t.setSingleShot(true);
            t.start(20);
            co_await t;
            co_return QStringList{QStringLiteral("run %1").arg(n)};
        };
    }
};

// Writes to the log when it is destroyed. The log is a plain pointer and must outlive the object,
// which is why the tests below pass a static list.
struct Tracked {
    Tracked(QStringList *log, QString name) : log(log), name(std::move(name)) {}
    ~Tracked() { log->append(QStringLiteral("destroy ") + name); }
    QStringList *log;
    QString name;
};
} // namespace

class TestAppContainer : public QObject {
    Q_OBJECT
private slots:
    // Each request brings its own function object, but both raise the same counter, so one run
    // shows that the second function was never called.
    void keptValueSharesOneLoad()
    {
        AppContainer c;
        CountingLoader loader;
        auto *first = c.kept<QStringList>("list", loader.fn());
        auto *second = c.kept<QStringList>("list", loader.fn());
        QCOMPARE(first, second);
        auto a = await(first->result());
        auto b = await(second->result());
        QVERIFY(a.ok() && b.ok());
        QCOMPARE(*loader.runs, 1);
        QCOMPARE(*a.value, *b.value);
        QCOMPARE(*first->value(), *a.value);  // the cache is intact after handing out results
        // Kept: asking again later does not load again; invalidate does, once.
        c.kept<QStringList>("list", loader.fn());
        QCOMPARE(*loader.runs, 1);
        c.invalidate("list");
        // The state turns to loading within the call itself; no event loop turn lies between the
        // two lines.
        QVERIFY(first->isLoading());
        auto again = await(first->result());
        QCOMPARE(*loader.runs, 2);
        QCOMPARE(again.value->first(), QStringLiteral("run 2"));
    }

    // Two runs overlap here: the first needs 80 ms, the second 10 ms. The second answers with 2,
    // and the first comes in later with 1, which must not replace it.
    void invalidateIgnoresTheAnswerOfTheOlderRun()
    {
        auto firstAnswered = std::make_shared<bool>(false);
        AsyncValue<int> v([n = std::make_shared<int>(0), firstAnswered]() -> QCoro::Task<int> {
            const int mine = ++*n;
            QTimer t;
            t.setSingleShot(true);
            t.start(mine == 1 ? 80 : 10);  // the first run answers last
            co_await t;
            if (mine == 1)
                *firstAnswered = true;
            co_return mine;
        });
        v.ensureStarted();
        v.invalidate();
        auto r = await(v.result());
        QCOMPARE(*r.value, 2);
        // Shows that the awaited result came while the older run was still waiting, so the runs
        // did overlap.
        QVERIFY(!*firstAnswered);
        // The late answer has to arrive before the last check. Without this wait the value would
        // be compared while nothing had yet tried to overwrite it.
        QTRY_VERIFY_WITH_TIMEOUT(*firstAnswered, 10000);
        QCOMPARE(*v.value(), 2);
    }

    void loaderErrorBecomesTheErrorState()
    {
        AsyncValue<int> v([]() -> QCoro::Task<int> {
            throw NotFoundFailure(QStringLiteral("Tapılmadı"));
            // Never reached, but it makes the lambda a coroutine. Without it the exception would
            // leave the call itself instead of being kept in the task for whoever awaits it.
            co_return 0;
        });
        auto r = await(v.result());
        QVERIFY(!r.ok());
        QVERIFY(v.hasError());
        // Checked first because the next line reads through it.
        QVERIFY(v.failure());
        QCOMPARE(v.failure()->className(), QStringLiteral("NotFoundFailure"));
        QCOMPARE(v.errorMessage(), QStringLiteral("Tapılmadı"));
    }

    // The container hands out shared handles here, and the value lives as long as one of them
    // does. Both have to be let go before the name counts as dead, and the next request then loads
    // afresh.
    void autoDisposedLivesWhileHeldAndReloadsAfter()
    {
        AppContainer c;
        CountingLoader loader;
        auto held = c.autoDisposed<QStringList>("materials", loader.fn());
        auto second = c.autoDisposed<QStringList>("materials", loader.fn());
        QCOMPARE(held.get(), second.get());
        QVERIFY(await(held->result()).ok());
        QCOMPARE(*loader.runs, 1);
        held.reset();
        second.reset();
        QVERIFY(!c.isAlive("materials"));
        auto back = c.autoDisposed<QStringList>("materials", loader.fn());
        auto r = await(back->result());
        // The same counter goes on from 1 to 2, so the answer "run 2" cannot be a leftover of the
        // dropped value.
        QCOMPARE(*loader.runs, 2);
        QCOMPARE(r.value->first(), QStringLiteral("run 2"));
    }

    // Members of a family are told apart by name and key together. Key 3 is asked for twice and
    // gives one object, while key 4 gives another.
    void familyKeysByValue()
    {
        AppContainer c;
        auto runs = std::make_shared<QList<int>>();
        std::function<QCoro::Task<int>(int)> load = [runs](int id) -> QCoro::Task<int> {
            runs->append(id);
            co_return id * 10;
        };
        auto a = c.family<int, int>("childGrades", 3, load);
        auto b = c.family<int, int>("childGrades", 3, load);
        auto other = c.family<int, int>("childGrades", 4, load);
        QCOMPARE(a.get(), b.get());
        QVERIFY(a.get() != other.get());
        QCOMPARE(*await(a->result()).value, 30);
        QCOMPARE(*await(other->result()).value, 40);
        // Three requests, two loads: the second request for key 3 joined the first. The arguments
        // are logged, so this also shows that each member passed its own key to the loader.
        QCOMPARE(*runs, (QList<int>{3, 4}));
        c.invalidate("childGrades");  // every live member
        QVERIFY(await(a->result()).ok());
        QVERIFY(await(other->result()).ok());
        // Two first loads and one reload for each of the two members make 4. A reload of just one
        // member would leave 3.
        QCOMPARE(runs->size(), 4);
        a.reset();
        b.reset();
        // Asked by the family's name alone, the answer is yes while at least one member is held.
        QVERIFY(c.isAlive("childGrades"));  // member 4 is still held
        other.reset();
        QVERIFY(!c.isAlive("childGrades"));
    }

    // A name asked for with another type than it was made with is refused, never cast blindly.
    void aNameKeepsItsType()
    {
        static QStringList log;  // the object outlives this function, with the application object
        AppContainer c;
        c.service<Tracked>("tracked", [&] { return std::make_unique<Tracked>(&log, QStringLiteral("t")); });
        QVERIFY_THROWS_EXCEPTION(std::logic_error, c.service<QObject>("tracked", [] { return std::make_unique<QObject>(); }));
        // Kept in a variable so that the value is still alive, and its type still fixed, when the
        // name is asked for as a QString.
        auto held = c.autoDisposed<int>("count", []() -> QCoro::Task<int> { co_return 1; });
        QVERIFY_THROWS_EXCEPTION(std::logic_error, c.autoDisposed<QString>("count", []() -> QCoro::Task<QString> { co_return {}; }));
        std::function<QCoro::Task<int>(int)> byInt = [](int v) -> QCoro::Task<int> { co_return v; };
        std::function<QCoro::Task<int>(QString)> byText = [](QString) -> QCoro::Task<int> { co_return 0; };
        auto member = c.family<int, int>("grades", 1, byInt);
        // Both loaders return int, so the result type agrees; the key type alone, int against
        // QString, has to be enough for the refusal.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, c.family<QString, int>("grades", QStringLiteral("1"), byText));
    }

    void servicesAreMadeOnceAndDisposedInReverseOrder()
    {
        static QStringList log;  // the objects themselves outlive this function
        log.clear();
        {
            AppContainer c;
            auto makeBase = [&] { return std::make_unique<Tracked>(&log, QStringLiteral("base")); };
            auto disposeBase = [&](Tracked &) { log.append(QStringLiteral("hook base")); };
            // "top" is asked for first, but its factory asks for "base" before it returns, so base
            // is finished first. Reverse order then disposes top while base, which it was made
            // from, has not been disposed yet.
            auto *top = c.service<Tracked>("top", [&] {
                c.service<Tracked>("base", makeBase, disposeBase);  // made from base: base comes first
                return std::make_unique<Tracked>(&log, QStringLiteral("top"));
            }, [&](Tracked &) { log.append(QStringLiteral("hook top")); });
            // The second factory must not run: the name is known, so the first object comes back.
            QCOMPARE(c.service<Tracked>("top", [&] { return std::make_unique<Tracked>(&log, QStringLiteral("other")); }), top);
            // An object made from the second factory and thrown away would have left "destroy
            // other" here.
            QVERIFY(log.isEmpty());
        }
        // Hooks in reverse creation order; the objects go with the application object.
        QCOMPARE(log, (QStringList{QStringLiteral("hook top"), QStringLiteral("hook base")}));
    }

    // The check is asked for before the first sign-in, again right after, and once more after a
    // change from admin to teacher. A single request shows that neither repetition nor a new user
    // starts it again.
    void updateCheckRunsOncePerRun()
    {
        ShellEnv env;
        env.server.on("GET", "/app/latest", FakeResponse::json(200, QJsonObject{{"data", QJsonObject{{"has_update", false}}}}));
        QVERIFY(await(env.container->appUpdate()->result()).ok());
        env.container->appUpdate();
        QVERIFY(env.signIn(QStringLiteral("admin")));
        QVERIFY(env.signOut());
        QVERIFY(env.signIn(QStringLiteral("teacher")));
        QVERIFY(await(env.container->appUpdate()->result()).ok());
        QCOMPARE(env.server.requests("GET", "/app/latest").size(), 1);
    }

    void signOutDropsTheUsersValues()
    {
        ShellEnv env;
        AppContainer &c = *env.container;
        c.authRouterNotifier();  // as the router does: follows the sign-in state
        // A picker list, a screen's state holder, a screen's auto-disposed value and a family
        // member, each loaded from the stored session, and the run's update check.
        auto loader = [&c]() -> QCoro::Task<QStringList> {
            // The token is read while loading, not when the loader is made, so the value names the
            // session it was loaded in: "tok-admin" first, "tok-teacher" later.
            const std::optional<QString> token = co_await c.tokenStorage()->getToken();
            co_return QStringList{token.value_or(QStringLiteral("none"))};
        };
        std::function<QCoro::Task<QStringList>(int)> member = [loader](int) { return loader(); };
        auto holder = [&c, loader] {
            return c.userHolder<AsyncValue<QStringList>>("screenHolder", [loader] {
                auto v = std::make_unique<AsyncValue<QStringList>>(loader);
                // The holder starts its own value, because the wait below only watches hasData()
                // and never asks for the result.
                v->ensureStarted();
                return v;
            });
        };
        env.server.on("GET", "/app/latest", FakeResponse::json(200, QJsonObject{{"data", QJsonObject{{"has_update", false}}}}));
        QVERIFY(env.signIn(QStringLiteral("admin")));
        auto *picker = c.kept<QStringList>("subjectsList", loader);
        auto *state = holder();
        auto screen = c.autoDisposed<QStringList>("materials", loader);
        auto perGroup = c.family<int, QStringList>("groupMembers", 4, member);
        QVERIFY(await(c.appUpdate()->result()).ok());
        // All four must have loaded before the sign-out, each once; otherwise a later
        // "tok-teacher" might come from a first load that was merely late.
        for (AsyncValueBase *v : std::initializer_list<AsyncValueBase *>{picker, state, screen.get(), perGroup.get()}) {
            QVERIFY(waitUntil([v] { return v->hasData(); }));
            QCOMPARE(v->loadCount(), 1);
        }
        QCOMPARE(*picker->value(), QStringList{"tok-admin"});
        // The number before the sign-out, so that the 0 after it shows something was dropped.
        QCOMPARE(c.userHolderCount(), 2);
        AuthController *auth = c.authController();

        // From here on `picker` and `state` are not used again: they are plain pointers to holders
        // that the sign-out drops. `screen` and `perGroup` are handles and keep their objects
        // alive.
        QVERIFY(env.signOut());
        QCOMPARE(c.userHolderCount(), 0);  // the user's holders are let go of
        QVERIFY(c.appUpdate()->hasData());  // the run's values stay
        // The controller must be the same object, since the sign-out ran through it and the next
        // sign-in uses it too.
        QCOMPARE(c.authController(), auth);

        QVERIFY(env.signIn(QStringLiteral("teacher")));
        // Each is made anew for the next user and loads with the new session.
        QCOMPARE(*await(c.kept<QStringList>("subjectsList", loader)->result()).value, QStringList{"tok-teacher"});
        QCOMPARE(*await(holder()->result()).value, QStringList{"tok-teacher"});
        auto nextScreen = c.autoDisposed<QStringList>("materials", loader);
        // The old object is still held by `screen`, so its address cannot have been reused and a
        // different pointer does mean a new object.
        QVERIFY(nextScreen != screen);
        QCOMPARE(*await(nextScreen->result()).value, QStringList{"tok-teacher"});
        QCOMPARE(*screen->value(), QStringList{"tok-admin"});  // the old screen's own value, still held by it
        // `perGroup` still holds the admin's member 4, yet the same name and key give a new one.
        // The temporary handle lasts until the end of the statement and so covers the wait.
        QCOMPARE(*await(c.family<int, QStringList>("groupMembers", 4, member)->result()).value, QStringList{"tok-teacher"});
        QCOMPARE(env.server.requests("GET", "/app/latest").size(), 1);
    }

    // Silence after the container is gone proves something only if the checks were running before,
    // so the test first sees them at work, then removes the container and listens.
    void synchronisationStartsOnceAndStopsWithTheContainer()
    {
        ShellEnv env;
        QVERIFY(!env.container->has("syncCoordinator"));
        env.container->startSynchronisation();
        env.container->startSynchronisation();
        QVERIFY(env.container->has("connectivityService"));
        QVERIFY(env.container->has("pullEngine"));
        QVERIFY(env.container->has("syncEngine"));
        QVERIFY(env.container->has("syncCoordinator"));
        // The status has to be online first; the failing answers set further down can then show as
        // a change.
        QVERIFY(waitUntil([&] { return env.container->connectivityStatus()->value() == ConnectivityStatus::online; }));
        // Checking every 50 ms, a service left running would soon find the server gone.
        ConnectivityService *connectivity = env.container->connectivityService();
        // Fetched now, as there is no container left to ask after the reset.
        PullEngine *pull = env.container->pullEngine();
        connectivity->setCheckInterval(std::chrono::milliseconds(50));
        // Waits for a request at the new pace. Without it, a service that had never started would
        // pass the check below as well.
        QSignalSpy checks(&env.server, &FakeServer::requestArrived);
        QVERIFY(checks.wait(10000));
        // The engines outlive the container until the application ends, stopped.
        QSignalSpy connectivityChanges(connectivity, &ConnectivityService::statusChanged);
        QSignalSpy pullChanges(pull, &PullEngine::statusChanged);
        env.container.reset();
        // The server itself stays up but now refuses. A leftover check would take the status away
        // from online and emit the signal, whereas another 200 would change nothing and go
        // unnoticed.
        env.server.on("GET", "/health", FakeResponse::empty(500));
        env.server.on("GET", "/sync/pull", FakeResponse::empty(500));
        // 2000 ms leave room for about 40 checks at 50 ms each. The wait also runs the event loop,
        // so the pull engine is watched over the same time.
        QVERIFY2(!connectivityChanges.wait(2000), "a check ran after the container was gone");
        QCOMPARE(pullChanges.count(), 0);
    }
};

// The class with Q_OBJECT sits in a .cpp file, so its moc output has to be included below.
QTEST_MAIN(TestAppContainer)
#include "tst_app_container.moc"
