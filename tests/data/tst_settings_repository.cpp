// Centre settings: wire form, the local row, the offline save and its later push.
#include "support/quick_retries.h"
#include "core/errors/failures.h"
#include "data/local/app_database.h"
#include "data/local/record_cache.h"
#include "data/local/memory_secure_store.h"
#include "data/local/token_storage.h"
#include "data/remote/api_client.h"
#include "data/remote/dto/setting_dto.h"
#include "data/remote/endpoints/settings_api.h"
#include "data/repositories/settings_repository_impl.h"
#include "support/await.h"
#include "support/fake_server.h"
#include "sync/connectivity_service.h"
#include "sync/sync_engine.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

using namespace dersova;
using dersova::test::await;
using dersova::test::FakeResponse;
using dersova::test::FakeServer;

namespace {

const QString kUuid = QStringLiteral("123e4567-e89b-42d3-a456-426614174000");

// The holidays mix a plain date, an unreadable word and a date with time, so a correct read keeps
// two of the three.
QJsonObject centre(const QString &name)
{
    return {{"id", 1}, {"uuid", kUuid}, {"center_name", name}, {"phones", QJsonArray{"+994501234567"}},
            {"holidays", QJsonArray{"2025-03-21", "bayram", "2025-05-09T00:00:00Z"}},
            {"social_links", QJsonObject{{"instagram", "x"}}}, {"has_callmebot_apikey", true}};
}

// The database file lies in the temporary folder, and the repository uses the API, the database
// and the store declared above it. Construction follows this order and destruction reverses it, so
// the repository goes away before the things it points to.
struct Fixture {
    FakeServer server;
    QTemporaryDir dir;
    AppDatabase db{dir.filePath("t.sqlite")};
    MemorySecureStore store;
    HttpClient client;
    SettingsApi api{client};
    SettingsRepositoryImpl repo{api, &db, &store};

    // Offline is simulated with a port nobody listens on: the connection is refused quickly, and
    // the repository sees a real network error. The choice holds for the fixture's whole life,
    // because the address is fixed in the client.
    explicit Fixture(bool online = true)
        : client(online ? server.baseUrl()
                        : QUrl(QStringLiteral("http://127.0.0.1:%1/api/v1").arg(FakeServer::closedPort())),
                 nullptr, false)
    {
        store.setPersistent(true);  // the platform's credential store unless a test says otherwise
    }
    // A second way into the same database, beside the repository, so the tests can prepare the
    // local row and check it without going through the code under test.
    RecordCache<Setting> cache{&db, SettingDto::record()};
    // The star unwraps the result of the read; the optional that remains is empty when no row is
    // stored. Tests that use it with an arrow must have stored one first.
    std::optional<Setting> row() { return *await(cache.single()).value; }
    bool keep(const Setting &s) { return await(cache.replaceSingle(s)).ok(); }
};

} // namespace

class TestSettingsRepository : public QObject {
    Q_OBJECT
private slots:
    void wireForm()
    {
        const Setting s = SettingDto::fromJson(centre("Mərkəz"));
        QCOMPARE(s.holidays.size(), 2);  // the unreadable element is dropped
        QCOMPARE(s.currency, "AZN");
        QCOMPARE(s.socialLinks.value("instagram"), "x");
        // A value of the wrong type gives an empty list here and does not fail the read, unlike a
        // wrong type for the centre name.
        QCOMPARE(SettingDto::fromJson({{"phones", "not a list"}}).phones, QStringList());

        Setting edited = s;
        // A key of blanks counts as no new key, so the member is left out. Sending it as null or
        // empty could be taken as a wish to clear the stored key.
        edited.callmebotAdminApikey = "   ";
        QJsonObject body = SettingDto::toJson(edited);
        QVERIFY(!body.contains("callmebot_admin_apikey"));
        QVERIFY(!body.contains("uuid") && !body.contains("id") && !body.contains("has_callmebot_apikey"));
        // An optional field without a value is sent as null and not left out, so that a save can
        // clear it.
        QVERIFY(body.value("address").isNull() && body.contains("address"));
        QCOMPARE(body.value("holidays").toArray().first().toString(), "2025-03-21");
        edited.callmebotAdminApikey = " 1234567 ";
        QCOMPARE(SettingDto::toJson(edited).value("callmebot_admin_apikey").toString(), "1234567");
    }

    void mapperNeverFails_data()
    {
        QTest::addColumn<QString>("phones");
        QTest::addColumn<QString>("holidays");
        QTest::addColumn<int>("phoneCount");
        QTest::addColumn<int>("holidayCount");
        // The list breaks off in the middle of a string, so the parser fails. The result is an
        // empty list, not an error.
        QTest::newRow("invalid json") << "[\"+99450" << "{" << 0 << 0;
        // Both texts are proper JSON but hold an object and a string where lists are expected.
        QTest::newRow("wrong shape") << "{\"a\":1}" << "\"x\"" << 0 << 0;
        QTest::newRow("empty") << "" << "" << 0 << 0;
        // Elements are judged one by one: the unreadable holiday is dropped and the good one
        // beside it is kept.
        QTest::newRow("one valid holiday") << "[\"1\",\"2\"]" << "[\"2025-03-21T00:00:00.000\",\"x\"]" << 2 << 1;
    }
    void mapperNeverFails()
    {
        QFETCH(QString, phones);
        QFETCH(QString, holidays);
        const QVariantMap row{{"uuid", kUuid}, {"center_name", "M"}, {"phones_json", phones},
                              {"holidays_json", holidays}, {"social_links_json", "not json"}};
        const Setting s = SettingDto::record().fromColumns(row);
        QFETCH(int, phoneCount);
        QFETCH(int, holidayCount);
        QCOMPARE(s.phones.size(), phoneCount);
        QCOMPARE(s.holidays.size(), holidayCount);
        QVERIFY(s.socialLinks.isEmpty());
    }

    void readKeepsTheLocalRow()
    {
        Fixture f;
        f.server.enqueue("GET", "/settings/center", FakeResponse::json(QJsonObject{{"data", centre("Server")}}));
        auto r = await(f.repo.getCenter());
        QVERIFY(r.ok());
        QCOMPARE((*r.value)->centerName, "Server");
        // The answer is also written to the local row, which is what the next request in this test
        // relies on.
        QCOMPARE(f.row()->centerName, "Server");

        // "data": null answers the local row.
        f.server.enqueue("GET", "/settings/center", FakeResponse::json(QJsonObject{{"data", QJsonValue::Null}}));
        r = await(f.repo.getCenter());
        QVERIFY(r.ok());
        QCOMPARE((*r.value)->centerName, "Server");
        // Two holidays again, so they survived being stored in the row and read back.
        QCOMPARE((*r.value)->holidays.size(), 2);
    }

    void refusedReadIsAFailure_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QString>("expected");
        // The answer carries no message, so a fixed text for the status is used. In the 401 row
        // the server's own message takes its place.
        QTest::newRow("403") << FakeResponse::json(403, QJsonObject{}) << "ForbiddenFailure: Yalnız müdriyyət edə bilər";
        QTest::newRow("401 message") << FakeResponse::error(401, "Sessiya bitib") << "AuthFailure: Sessiya bitib";
        // A missing "data" member is a malformed answer, while an explicit null is valid and leads
        // to the local row.
        QTest::newRow("no data") << FakeResponse::json(200, QJsonObject{})
                                 << "UnknownFailure: Serverdən gələn cavab düzgün formatda deyil (data)";
        QTest::newRow("wrong type") << FakeResponse::json(200, QJsonObject{{"data", QJsonObject{{"center_name", 3}}}})
                                    << "UnknownFailure: Serverdən gələn cavab düzgün formatda deyil (center_name)";
    }
    void refusedReadIsAFailure()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(QString, expected);
        Fixture f;
        f.server.enqueue("GET", "/settings/center", answer);
        auto r = await(f.repo.getCenter());
        QString got;
        // toString() puts the kind of failure before its message, so one comparison covers both.
        QVERIFY(r.errorAs<Failure>([&](const Failure &e) { got = e.toString(); }));
        QCOMPARE(got, expected);
    }

    void offlineReadUsesTheLocalRow()
    {
        Fixture f(false);
        auto none = await(f.repo.getCenter());
        // With neither a server nor a stored row there is nothing to show, and the network error
        // reaches the caller.
        QVERIFY(none.errorAs<NetworkFailure>([](const NetworkFailure &e) { QCOMPARE(e.message(), "Şəbəkə xətası"); }));
        QVERIFY(f.keep(SettingDto::fromJson(centre("Cached"))));
        auto cached = await(f.repo.getCenter());
        QVERIFY(cached.ok());
        QCOMPARE((*cached.value)->centerName, "Cached");
    }

    void offlineSaveIsQueuedWithoutTheKeyAndPushedLater()
    {
        Fixture f(false);
        Setting s = SettingDto::fromJson(centre("Old"));
        QVERIFY(f.keep(s));
        s.centerName = "New";
        s.callmebotAdminApikey = "7654321";
        auto saved = await(f.repo.updateCenter(s));
        QVERIFY(saved.ok());
        QCOMPARE(saved.value->centerName, "New");
        // The returned record no longer carries the key, so what the caller goes on to show or
        // store does not include it.
        QVERIFY(!saved.value->callmebotAdminApikey);

        auto rows = await(f.db.run([](DatabaseSession &d) { return d.select("SELECT center_name FROM settings"); }));
        // The row is counted with plain SQL to show that the save replaced the old settings and
        // did not add a second row.
        QCOMPARE(rows.value->size(), 1);
        QCOMPARE(rows.value->first().value("center_name").toString(), "New");
        const QList<SyncQueueRow> queue = *await(f.db.allQueueRows()).value;
        QCOMPARE(queue.size(), 1);
        QCOMPARE(queue[0].tableName, "settings");
        QCOMPARE(queue[0].operation, "update");
        QCOMPARE(queue[0].recordUuid, kUuid);
        const QJsonObject payload = QJsonDocument::fromJson(queue[0].payload.toUtf8()).object();
        QCOMPARE(payload.value("center_name").toString(), "New");
        QVERIFY(!payload.contains("callmebot_admin_apikey"));
        // Searching the raw payload catches the key under any member name, not just the expected
        // one.
        QVERIFY(!queue[0].payload.contains("7654321"));
        // The key waits in the credential store, apart from the queued change, until the push puts
        // the two together.
        QCOMPARE(f.store.value(SyncEngine::pendingApiKeyKey()), QString("7654321"));

        // Back online: the push engine sends the queued change with the key put back.
        f.server.on("PUT", "/settings/center/" + kUuid, FakeResponse::json(QJsonObject{{"data", centre("New")}}));
        f.store.setValue(TokenStorage::kTokenKey, QStringLiteral("tok"));
        TokenStorage tokens(&f.store);
        // The fixture's own client still points at the closed port, so the push needs a new
        // client. The database and the store are the same ones, and through them the queued change
        // and the key reach the engine.
        dersova::test::QuickRetryApiClient online(f.server.baseUrl(), &tokens);
        ConnectivityService connectivity(&online);
        // A fixed probe makes the result independent of the network of the machine that runs the
        // test.
        connectivity.setNetworkProbe([] { return true; });
        // The health answer has to be in place before checkNow(), which must report online before
        // the engine is asked to push.
        f.server.on("GET", "/health", FakeResponse::json(200, QJsonObject{}));
        QCOMPARE(*await(connectivity.checkNow()).value, ConnectivityStatus::online);
        SyncEngine engine(&online, &connectivity, &f.db, &f.store);
        auto pushed = await(engine.syncNow());
        QVERIFY(pushed.ok());
        QCOMPARE(pushed.value->succeeded, 1);
        const QJsonObject sent = f.server.requests("PUT", "/settings/center/" + kUuid).last().json().toObject();
        QCOMPARE(sent.value("callmebot_admin_apikey").toString(), "7654321");
        QCOMPARE(sent.value("center_name").toString(), "New");
        // The waiting key is removed once the push has succeeded, so a later change cannot send it
        // again.
        QVERIFY(!f.store.contains(SyncEngine::pendingApiKeyKey()));
    }

    void offlineKeyIsRefusedWhenTheStoreForgetsAtExit()
    {
        Fixture f(false);
        // The store now keeps its values only while the program runs. A key saved in it would be
        // gone after a restart, while the queued change would still be there.
        f.store.setPersistent(false);
        Setting s = SettingDto::fromJson(centre("Old"));
        QVERIFY(f.keep(s));
        s.centerName = "New";
        s.callmebotAdminApikey = "7654321";
        auto saved = await(f.repo.updateCenter(s));
        QVERIFY(!saved.ok());
        QVERIFY(saved.errorAs<Failure>([](const Failure &e) {
            QVERIFY(e.message().contains(QStringLiteral("yalnız proqram bağlanana qədər")));
        }));
        // The refusal covers the whole save: nothing is queued, no key is kept and the row still
        // has its old name. The key must therefore be checked before the first write.
        QCOMPARE(*await(f.db.pendingCount()).value, 0);
        QVERIFY(!f.store.contains(SyncEngine::pendingApiKeyKey()));
        QCOMPARE(f.row()->centerName, QString("Old"));

        // Without a new key the change is queued as before.
        s.callmebotAdminApikey.reset();
        QVERIFY(await(f.repo.updateCenter(s)).ok());
        QCOMPARE(*await(f.db.pendingCount()).value, 1);
    }

    void refusedSaveChangesNothingLocally()
    {
        Fixture f;
        QVERIFY(f.keep(SettingDto::fromJson(centre("Old"))));
        // The server was reached and said no, which is a final answer. Only a save that cannot
        // reach the server goes to the queue.
        f.server.enqueue("PUT", "/settings/center", FakeResponse::error(422, "Ad boşdur", {{"center_name", QJsonArray{"x"}}}));
        Setting s = SettingDto::fromJson(centre("New"));
        auto r = await(f.repo.updateCenter(s));
        QVERIFY(r.errorAs<ValidationFailure>([](const ValidationFailure &e) { QCOMPARE(e.message(), "Ad boşdur"); }));
        QCOMPARE(f.row()->centerName, "Old");
        // An entry left here would be pushed later, and the server would be asked again for a
        // change it has already refused.
        QCOMPARE(*await(f.db.pendingCount()).value, 0);
    }
};

QTEST_GUILESS_MAIN(TestSettingsRepository)
#include "tst_settings_repository.moc"
