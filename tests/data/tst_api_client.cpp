// The HTTP clients against an in-process server on 127.0.0.1.
#include "support/quick_retries.h"
#include "data/local/memory_secure_store.h"
#include "data/local/token_storage.h"
#include "data/remote/api_client.h"
#include "support/await.h"
#include "support/fake_server.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

using namespace dersova;
using dersova::test::FakeResponse;
using dersova::test::FakeServer;

namespace {

// Takes the TransportError out of an awaited outcome. When there is none, a stand-alone error of
// kind Other with a telling message is returned, so a comparison with a more specific kind fails
// cleanly and no empty optional is dereferenced.
TransportError transportErrorOf(const auto &outcome)
{
    std::optional<TransportError> found;
    // The type of outcome depends on the auto parameter, so the template keyword is needed for the
    // compiler to read the angle bracket as a template argument list.
    outcome.template errorAs<TransportError>([&](const TransportError &e) { found = e; });
    if (!found)
        return TransportError(TransportErrorKind::Other, QStringLiteral("<no transport error>"));
    return *found;
}

} // namespace

// Each test builds its own objects, so no stored token, route or request log carries over to the
// next. Where a token is involved, the order is store, TokenStorage, client: each holds a pointer
// to the one before, and locals are destroyed in reverse, so the client goes first.
class TestApiClient : public QObject {
    Q_OBJECT

private slots:
    void authorizationHeaderFollowsStoredToken();
    void tokenIsReadAgainForEveryRetry();
    void jsonBodiesPathsAndQueries();
    void statusRule_data();
    void statusRule();
    void serviceUnavailableIsRetriedTwiceThenFails();
    void notImplementedIsNotRetried();
    void refusedConnectionIsRetriedTwice();
    void timeoutsAndDroppedConnections();
    void healthCheck_data();
    void healthCheck();
    void plainHttpOnlyForLoopback_data();
    void plainHttpOnlyForLoopback();
    void statusChecks();
    void downloadWritesOnlyCompleteSuccessfulBodies();
    void storageUrl();
    void writesCarryOneIdempotencyKeyOnEveryAttempt_data();
    void writesCarryOneIdempotencyKeyOnEveryAttempt();
    void destroyedClientCancelsItsRequests();
    void sameOriginRedirects_data();
    void sameOriginRedirects();
    void answerBodyLimit_data();
    void answerBodyLimit();
};

void TestApiClient::authorizationHeaderFollowsStoredToken()
{
    FakeServer server;
    // One route serves every request of this test; what differs is the stored token, and the
    // server's log shows which header went out with it.
    server.on("GET", "/me", FakeResponse::json(QJsonObject{{"data", QJsonObject{}}}));
    MemorySecureStore store;
    TokenStorage tokens(&store);
    dersova::test::QuickRetryApiClient client(server.baseUrl(), &tokens);

    // No token, an empty token, a token, then a changed token: each request reads the store anew.
    QVERIFY(test::await(client.get("/me")).ok());
    // An empty token must count as no token: a bare "Bearer " header would be sent otherwise, and
    // the check on log[1] would fail.
    store.setValue(TokenStorage::kTokenKey, QString());
    QVERIFY(test::await(client.get("/me")).ok());
    store.setValue(TokenStorage::kTokenKey, QStringLiteral("first"));
    QVERIFY(test::await(client.get("/me")).ok());
    store.setValue(TokenStorage::kTokenKey, QStringLiteral("second"));
    QVERIFY(test::await(client.get("/me")).ok());

    const auto log = server.requests();
    QCOMPARE(log.size(), 4);
    QVERIFY(!log[0].hasHeader("Authorization"));
    QVERIFY(!log[1].hasHeader("Authorization"));
    QCOMPARE(log[2].header("Authorization"), QByteArray("Bearer first"));
    QCOMPARE(log[3].header("Authorization"), QByteArray("Bearer second"));
    // Both headers are expected on a GET without a body too, whether or not a token was sent.
    for (const auto &r : log) {
        QCOMPARE(r.header("Accept"), QByteArray("application/json"));
        QCOMPARE(r.header("Content-Type"), QByteArray("application/json"));
    }

    // The client without hooks never sends a token.
    VantoroClient plain(server.baseUrl());
    QVERIFY(test::await(plain.get("/me")).ok());
    QVERIFY(!server.lastRequest().hasHeader("Authorization"));
    QCOMPARE(server.lastRequest().header("Accept"), QByteArray("application/json"));
}

void TestApiClient::tokenIsReadAgainForEveryRetry()
{
    // A multipart upload answered 503 once: the retry resends the whole form with the token that
    // is stored by then.
    FakeServer server;
    // Queued answers are used up in order, so the first attempt gets the 503 and the retry gets
    // the 201.
    server.enqueue("POST", "/import/students", {FakeResponse::empty(503), FakeResponse::json(201, QJsonObject{{"data", QJsonObject{{"imported", 2}}}})});
    MemorySecureStore store;
    store.setValue(TokenStorage::kTokenKey, QStringLiteral("old"));
    TokenStorage tokens(&store);
    dersova::test::QuickRetryApiClient client(server.baseUrl(), &tokens);
    // The token changes once the first request has arrived, when its header is already on the
    // wire. The retry therefore sends "new" only if the client reads the store again; a header
    // built once and reused would still say "old".
    connect(&server, &FakeServer::requestArrived, this, [&](const test::FakeRequest &) {
        store.setValue(TokenStorage::kTokenKey, QStringLiteral("new"));
    });

    // The file part has a file name and a content type; the plain text field leaves both empty.
    MultipartForm form{{QStringLiteral("file"), QByteArray("ad,soyad\nAli,Aliyev\n"), QStringLiteral("telebeler.csv"), QStringLiteral("text/csv")},
                       {QStringLiteral("mode"), QByteArray("create"), {}, {}}};
    const auto r = test::await(client.postMultipart("/import/students", form), 15000);
    QVERIFY(r.ok());
    QCOMPARE(r.value->status, 201);
    QCOMPARE(r.value->body.toObject()["data"].toObject()["imported"].toInt(), 2);

    const auto log = server.requests("POST", "/import/students");
    QCOMPARE(log.size(), 2);
    QCOMPARE(log[0].header("Authorization"), QByteArray("Bearer old"));
    QCOMPARE(log[1].header("Authorization"), QByteArray("Bearer new"));
    // Both attempts must carry the complete form. If the retry reused a body the first attempt had
    // already read to its end, its parts would be missing here.
    for (const auto &request : log) {
        QVERIFY(request.header("Content-Type").startsWith("multipart/form-data; boundary="));
        QCOMPARE(request.parts.size(), 2);
        QCOMPARE(request.parts[0].name, QStringLiteral("file"));
        QCOMPARE(request.parts[0].fileName, QStringLiteral("telebeler.csv"));
        QCOMPARE(request.parts[0].contentType, QStringLiteral("text/csv"));
        QCOMPARE(request.parts[0].data, QByteArray("ad,soyad\nAli,Aliyev\n"));
        QCOMPARE(request.field("mode"), QStringLiteral("create"));
    }
    // Measured between the two arrivals at the server, so it shows that the client waited before
    // the retry and did not resend at once.
    QVERIFY(log[1].arrivedMs - log[0].arrivedMs >= dersova::test::kQuickFirstRetryMs);
}

void TestApiClient::jsonBodiesPathsAndQueries()
{
    FakeServer server;
    // Sends the received JSON back, so one exchange checks both directions: what the client wrote
    // and how it parses an answer.
    server.handle("*", "/students*", [](const test::FakeRequest &r) {
        return FakeResponse::json(200, QJsonObject{{"echo", r.json()}});
    });
    VantoroClient client(server.baseUrl());

    QUrlQuery query;
    // The & belongs to the value and must travel percent-encoded. Sent as it is, it would end the
    // item, and the server would read the search as "Əli ".
    query.addQueryItem("search", QStringLiteral("Əli & Vəli"));
    query.addQueryItem("page", "2");
    auto r = test::await(client.get("/students", query));
    QVERIFY(r.ok());
    // Here path includes the /api/v1 of the base URL, while routePath, used below, is what follows
    // it.
    QCOMPARE(server.lastRequest().path, QStringLiteral("/api/v1/students"));
    // FullyDecoded is needed because the default decoding of QUrlQuery leaves an encoded & as %26,
    // which would not equal the original text.
    QCOMPARE(server.lastRequest().query.queryItemValue("search", QUrl::FullyDecoded), QStringLiteral("Əli & Vəli"));
    QCOMPARE(server.lastRequest().query.queryItemValue("page"), QStringLiteral("2"));

    const QJsonObject student{{"first_name", QStringLiteral("Aygün")}, {"group_id", 7}};
    // DELETE is in the list on purpose: a body given to it must be sent like that of the other
    // methods.
    for (const QByteArray method : {"POST", "PUT", "PATCH", "DELETE"}) {
        r = test::await(client.request(method, "/students/abc", student));
        QVERIFY(r.ok());
        QCOMPARE(server.lastRequest().method, method);
        QCOMPARE(server.lastRequest().routePath, QStringLiteral("/students/abc"));
        QCOMPARE(server.lastRequest().json().toObject(), student);
        QCOMPARE(r.value->body.toObject()["echo"].toObject(), student);
    }
    // No body: nothing is sent.
    r = test::await(client.post("/students/abc/restore"));
    QVERIFY(r.ok());
    // An absent body must stay absent on the wire, not turn into "null" or "{}".
    QVERIFY(server.lastRequest().body.isEmpty());
    // A query written into the path is kept.
    r = test::await(client.get("/students?status=active"));
    QVERIFY(r.ok());
    // The ? in the path has to keep its meaning as the start of the query; encoded as %3F it would
    // become part of the path and status would be empty.
    QCOMPARE(server.lastRequest().query.queryItemValue("status"), QStringLiteral("active"));
}

// The rule under test: answers below 500 come back as ordinary responses, even the 4xx ones, and
// the 505 becomes an exception that still carries the response. The caller of get() therefore has
// to look at the status itself.
void TestApiClient::statusRule_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("throws");
    QTest::addColumn<bool>("bodyIsObject");
    QTest::newRow("200 json") << 200 << QByteArray(R"({"data":{"id":1}})") << false << true;
    QTest::newRow("204 empty") << 204 << QByteArray() << false << false;
    QTest::newRow("401 returned") << 401 << QByteArray(R"({"message":"x"})") << false << true;
    QTest::newRow("404 returned") << 404 << QByteArray(R"({"message":"x"})") << false << true;
    QTest::newRow("422 returned") << 422 << QByteArray(R"({"message":"x","errors":{"a":["b"]}})") << false << true;
    // The server labels this body as JSON although it cannot be parsed. That is no error: the
    // parsed body is simply not an object, and rawBody keeps the bytes.
    QTest::newRow("499 returned, not json") << 499 << QByteArray("<html>") << false << false;
    QTest::newRow("505 thrown") << 505 << QByteArray(R"({"message":"x"})") << true << true;
}

void TestApiClient::statusRule()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, throws);
    QFETCH(bool, bodyIsObject);
    FakeServer server;
    server.on("GET", "/x", FakeResponse::raw(status, body, "application/json"));
    MemorySecureStore store;
    TokenStorage tokens(&store);
    dersova::test::QuickRetryApiClient client(server.baseUrl(), &tokens);
    const auto r = test::await(client.get("/x"));
    QVERIFY(r.finished);
    // Either way the parsed body is checked: from the exception's response when the status throws,
    // from the returned value when it does not.
    if (throws) {
        const TransportError e = transportErrorOf(r);
        QCOMPARE(e.kind(), TransportErrorKind::BadResponse);
        QCOMPARE(e.status(), std::optional<int>(status));
        QCOMPARE(e.response()->body.isObject(), bodyIsObject);
        QCOMPARE(server.requestCount(), 1);  // 505 is not retried
    } else {
        QVERIFY(r.ok());
        QCOMPARE(r.value->status, status);
        QCOMPARE(r.value->rawBody, body);
        QCOMPARE(r.value->body.isObject(), bodyIsObject);
    }
}

void TestApiClient::serviceUnavailableIsRetriedTwiceThenFails()
{
    // The one test that waits the real delays: 1 s, then 3 s.
    FakeServer server;
    server.on("GET", "/groups", FakeResponse::error(503, QStringLiteral("busy")));
    MemorySecureStore store;
    TokenStorage tokens(&store);
    server.on("GET", "/rooms", FakeResponse::json(QJsonObject{{"data", QJsonArray{}}}));
    // The plain ApiClient keeps the real delays; the other retry tests use QuickRetryApiClient to
    // save the seconds spent waiting.
    ApiClient client(server.baseUrl(), &tokens);
    // A QCoro task starts running when it is called, so the first request goes out now, and the
    // task is awaited further down.
    QCoro::Task<HttpResponse> retrying = client.get("/groups");
    // Waiting for a retry blocks nothing else.
    QVERIFY(server.waitForRequests(1));
    const auto other = test::await(client.get("/rooms"));
    QVERIFY(other.ok());
    // Still a single request to /groups after /rooms was answered: the second call was served
    // within the first retry's delay and did not wait behind it.
    QCOMPARE(server.requests("GET", "/groups").size(), 1);

    const auto r = test::await(std::move(retrying), 20000);
    QVERIFY(r.finished);
    const TransportError e = transportErrorOf(r);
    QCOMPARE(e.kind(), TransportErrorKind::BadResponse);
    QCOMPARE(e.status(), std::optional<int>(503));
    QCOMPARE(e.response()->body.toObject()["message"].toString(), QStringLiteral("busy"));
    const auto log = server.requests("GET", "/groups");
    // One attempt and two retries. After the third 503 the client gives up and hands over that
    // answer, with its "busy" body, inside the error.
    QCOMPARE(log.size(), 3);
    const qint64 first = log[1].arrivedMs - log[0].arrivedMs;
    const qint64 second = log[2].arrivedMs - log[1].arrivedMs;
    // The window allows 50 ms less than the nominal delay for timer inaccuracy and 1.5 s more for
    // a loaded machine: 950 to 2500 for 1 s, 2950 to 4500 for 3 s.
    QVERIFY2(first >= 950 && first < 2500, qPrintable(QString::number(first)));
    QVERIFY2(second >= 2950 && second < 4500, qPrintable(QString::number(second)));
}

void TestApiClient::notImplementedIsNotRetried()
{
    FakeServer server;
    server.on("GET", "/a", FakeResponse::empty(501));
    // The 404 is below 500, so it comes back as a normal response, while the 501 above is thrown;
    // neither may cause a retry.
    server.on("GET", "/b", FakeResponse::error(404, QStringLiteral("yox")));
    MemorySecureStore store;
    TokenStorage tokens(&store);
    dersova::test::QuickRetryApiClient client(server.baseUrl(), &tokens);
    auto r = test::await(client.get("/a"));
    QCOMPARE(transportErrorOf(r).status(), std::optional<int>(501));
    r = test::await(client.get("/b"));
    QVERIFY(r.ok());
    // Each path went out once. The whole log is printed on a failure: one loaded run saw a third
    // request here whose path was not recorded.
    QStringList seen;
    for (const auto &request : server.requests())
        seen << QString::fromLatin1(request.method) + QLatin1Char(' ') + request.routePath;
    QVERIFY2(server.requests("GET", "/a").size() == 1 && server.requests("GET", "/b").size() == 1,
             qPrintable(seen.join(QStringLiteral(", "))));
    // The per-path counts above would miss a request to some other path, so the total is checked
    // as well.
    QVERIFY2(server.requestCount() == 2, qPrintable(seen.join(QStringLiteral(", "))));
}

void TestApiClient::refusedConnectionIsRetriedTwice()
{
    MemorySecureStore store;
    TokenStorage tokens(&store);
    // Nothing listens on this port, so each attempt is refused. There is no server log to count
    // attempts in, which is why the elapsed time has to show the retries.
    const QUrl base(QStringLiteral("http://127.0.0.1:%1/api/v1").arg(FakeServer::closedPort()));
    dersova::test::QuickRetryApiClient client(base, &tokens);
    QElapsedTimer clock;
    clock.start();
    const auto r = test::await(client.get("/students"), 20000);
    QVERIFY(r.finished);
    QCOMPARE(transportErrorOf(r).kind(), TransportErrorKind::ConnectionError);
    // waited both retry delays between the three attempts
    QVERIFY(clock.elapsed() >= dersova::test::kQuickFirstRetryMs + dersova::test::kQuickSecondRetryMs);
    // No answer ever arrived, so the error must not carry an HTTP status.
    QVERIFY(!transportErrorOf(r).status());
}

void TestApiClient::timeoutsAndDroppedConnections()
{
    FakeServer server;
    // The 600 ms delay lies between the two timeouts used below: too slow for 250 ms, in time for
    // 3000 ms. Changing one of the three numbers means checking the other two.
    server.on("GET", "/slow", FakeResponse::json(200, QJsonObject{{"ok", true}}).withDelay(600));
    server.on("GET", "/hang", FakeResponse::hang());
    server.on("GET", "/drop", FakeResponse::drop());
    VantoroClient client(server.baseUrl());

    RequestOptions quick;
    quick.receiveTimeoutMs = 250;
    auto r = test::await(client.get("/hang", {}, quick));
    QCOMPARE(transportErrorOf(r).kind(), TransportErrorKind::ReceiveTimeout);
    r = test::await(client.get("/slow", {}, quick));
    QCOMPARE(transportErrorOf(r).kind(), TransportErrorKind::ReceiveTimeout);
    RequestOptions patient;
    patient.receiveTimeoutMs = 3000;
    r = test::await(client.get("/slow", {}, patient));
    QVERIFY(r.ok());
    // A connection closed without an answer is reported as a connection error, which callers can
    // tell from the timeouts above.
    r = test::await(client.get("/drop"));
    QCOMPARE(transportErrorOf(r).kind(), TransportErrorKind::ConnectionError);
}

// Only an exact 200 is healthy. The 204 row shows that another success status is not enough, and
// the 501 row that a status which get() would throw is turned into a plain false.
void TestApiClient::healthCheck_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("healthy");
    QTest::newRow("200") << 200 << true;
    QTest::newRow("204") << 204 << false;
    QTest::newRow("404") << 404 << false;
    QTest::newRow("501") << 501 << false;
}

void TestApiClient::healthCheck()
{
    QFETCH(int, status);
    QFETCH(bool, healthy);
    FakeServer server;
    server.on("GET", "/health", FakeResponse::json(status, QJsonObject{{"status", "ok"}}));
    MemorySecureStore store;
    store.setValue(TokenStorage::kTokenKey, QStringLiteral("t"));
    TokenStorage tokens(&store);
    dersova::test::QuickRetryApiClient client(server.baseUrl(), &tokens);
    const auto r = test::await(client.healthCheck());
    // The call itself succeeds for unhealthy answers too; the verdict is in the returned bool, so
    // callers need no exception handling for a server that is down.
    QVERIFY(r.ok());
    QCOMPARE(*r.value, healthy);
    QCOMPARE(server.lastRequest().routePath, QStringLiteral("/health"));
    QCOMPARE(server.lastRequest().header("Authorization"), QByteArray("Bearer t"));
}

void TestApiClient::plainHttpOnlyForLoopback_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("https") << "https://dersova.example.az/api/v1" << true;
    QTest::newRow("http loopback v4") << "http://127.0.0.1:8471/api/v1" << true;
    QTest::newRow("http loopback 127/8") << "http://127.1.2.3/api/v1" << true;
    QTest::newRow("http loopback v6") << "http://[::1]:8471/api/v1" << true;
    QTest::newRow("http localhost") << "http://localhost/api/v1" << true;
    QTest::newRow("http remote") << "http://dersova.example.az/api/v1" << false;
    QTest::newRow("http lan") << "http://192.168.1.10/api/v1" << false;
    // The host only begins with "localhost" and is a remote name, so the rule must compare the
    // whole host and not a prefix.
    QTest::newRow("http localhost lookalike") << "http://localhost.example.az/api/v1" << false;
    // A loopback host does not help here: the scheme is checked as well, and only http and https
    // have accepted rows.
    QTest::newRow("ftp") << "ftp://127.0.0.1/api/v1" << false;
    QTest::newRow("no host") << "/api/v1" << false;
}

void TestApiClient::plainHttpOnlyForLoopback()
{
    QFETCH(QString, url);
    QFETCH(bool, allowed);
    QCOMPARE(HttpClient::isAllowedBaseUrl(QUrl(url)), allowed);
    // Allowed addresses are checked by the rule alone; going on would send real requests to them.
    if (allowed)
        return;
    MemorySecureStore store;
    TokenStorage tokens(&store);
    // Constructing a client with a refused address works; the refusal comes with the first
    // request, as an error in its outcome.
    dersova::test::QuickRetryApiClient client{QUrl(url), &tokens};
    QElapsedTimer clock;
    clock.start();
    const auto r = test::await(client.get("/students"));
    QCOMPARE(transportErrorOf(r).kind(), TransportErrorKind::Other);
    QVERIFY(clock.elapsed() < 900);  // refused at once, never retried
    // The health check turns the same refusal into false.
    const auto health = test::await(client.healthCheck());
    QVERIFY(health.ok());
    QVERIFY(!*health.value);
}

// Tests the two status checks on hand-made responses, without a server. Both accept 2xx and throw
// otherwise; ensureSuccessAuth also returns the body as an object.
void TestApiClient::statusChecks()
{
    HttpResponse ok{201, QJsonObject{{"token", "t"}}, {}, {}};
    ensureSuccess(ok);
    QCOMPARE(ensureSuccessAuth(ok)["token"].toString(), QStringLiteral("t"));
    // A successful answer whose body is a list has no fields to return, so the result is an empty
    // object and not an error.
    HttpResponse list{200, QJsonArray{1, 2}, {}, {}};
    QVERIFY(ensureSuccessAuth(list).isEmpty());

    // Values outside 200 to 299: 199 sits just below the range, 302 above it, and 0 stands for a
    // response without a real status.
    for (const int status : {0, 199, 302, 401, 422}) {
        HttpResponse bad{status, QJsonObject{{"message", "m"}}, {}, {}};
        // Runs both functions on the same response, since they must fail in the same way.
        for (int form = 0; form < 2; ++form) {
            try {
                if (form == 0)
                    ensureSuccess(bad);
                else
                    ensureSuccessAuth(bad);
                // Reached only when the call above did not throw; QFAIL records the failure and
                // leaves the test.
                QFAIL("no error");
            } catch (const TransportError &e) {
                QCOMPARE(e.kind(), TransportErrorKind::BadResponse);
                // The message is made from the status alone. The server's own text, "m", stays in
                // the attached response.
                QCOMPARE(e.message(), QStringLiteral("HTTP %1").arg(status));
                QVERIFY(e.response().has_value());
                QCOMPARE(e.response()->status, status);
                QCOMPARE(e.response()->body.toObject()["message"].toString(), QStringLiteral("m"));
            }
        }
    }
}

void TestApiClient::downloadWritesOnlyCompleteSuccessfulBodies()
{
    FakeServer server;
    QTemporaryDir dir;
    const QString target = dir.filePath("doc.pdf");
    const QByteArray pdf = QByteArray("%PDF-1.4\n") + QByteArray(200000, 'x');
    // Five answers for the five downloads below, used up in this order: two good files, a 404, a
    // body cut short and a redirect. Adding or moving a download means changing this list too.
    server.enqueue("GET", "/doc", {FakeResponse::raw(200, pdf, "application/pdf"),
                                   FakeResponse::raw(200, "%PDF-second", "application/pdf"),
                                   FakeResponse::error(404, QStringLiteral("Tapılmadı")),
                                   FakeResponse::truncated(200, pdf, 1000),
                                   FakeResponse::raw(302, {}, {}).withHeader("Location", "/api/v1/elsewhere")});
    server.on("GET", "/elsewhere", FakeResponse::raw(200, "%PDF-redirected", "application/pdf"));
    VantoroClient client(server.baseUrl());

    auto r = test::await(client.download("/doc", target));
    QVERIFY(r.ok());
    QCOMPARE(r.value->status, 200);
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), pdf);
    // The same QFile is opened again after the next download, and open() fails on a file that is
    // still open. Closing also lets the replacement succeed on Windows, where an open file can
    // block it.
    file.close();

    // The same name again replaces the earlier copy.
    r = test::await(client.download("/doc", target));
    QVERIFY(r.ok());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("%PDF-second"));
    file.close();

    // Failures leave nothing behind under a new name and keep the old copy untouched.
    QFile::remove(target);
    // The target was removed first, so a file found in the directory at the end can only come from
    // one of the failed downloads.
    r = test::await(client.download("/doc", target));
    TransportError e = transportErrorOf(r);
    QCOMPARE(e.kind(), TransportErrorKind::BadResponse);
    QCOMPARE(e.status(), std::optional<int>(404));
    QCOMPARE(e.response()->body.toObject()["message"].toString(), QStringLiteral("Tapılmadı"));
    r = test::await(client.download("/doc", target));
    // The status was 200, but the body ended early, so success must be judged by the complete body
    // and not by the status line.
    QCOMPARE(transportErrorOf(r).kind(), TransportErrorKind::ConnectionError);
    r = test::await(client.download("/doc", target));
    // A download does not follow the redirect but reports it as a failure with its status; the
    // empty log for /elsewhere confirms that no second request was made.
    QCOMPARE(transportErrorOf(r).status(), std::optional<int>(302));
    QCOMPARE(server.requests("GET", "/elsewhere").size(), 0);
    // Hidden files are listed too, so a leftover temporary file whose name starts with a dot would
    // also be found.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestApiClient::storageUrl()
{
    VantoroClient client(QUrl("https://dersova.example.az/api/v1"));
    // /storage takes the place of the whole /api/v1 path and is not appended to it. The next line
    // shows that a leading slash in the argument does not produce a double one.
    QCOMPARE(client.storageUrl("photos/a b.png").toString(), QStringLiteral("https://dersova.example.az/storage/photos/a b.png"));
    QCOMPARE(client.storageUrl("/cv/x.pdf").toString(), QStringLiteral("https://dersova.example.az/storage/cv/x.pdf"));
}

// Bodies are measured against the 4096 bytes set in the test. The limit itself is still accepted,
// and 4097 is the first size refused.
void TestApiClient::answerBodyLimit_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("bodyBytes");
    QTest::addColumn<bool>("lengthless");
    QTest::addColumn<bool>("refused");
    QTest::newRow("at the limit") << 200 << 4096 << false << false;
    QTest::newRow("declared past the limit") << 200 << 4097 << false << true;
    // Without a declared length the size is not known in advance, so the client has to count the
    // bytes as they arrive and stop there.
    QTest::newRow("no length, grows past the limit") << 200 << 200000 << true << true;
    QTest::newRow("no length, within the limit") << 200 << 4000 << true << false;
    // A 422 is normally returned to the caller, but the size limit comes before the status rule,
    // so here it ends in an error as well.
    QTest::newRow("error answer past the limit") << 422 << 9000 << false << true;
}

void TestApiClient::answerBodyLimit()
{
    QFETCH(int, status);
    QFETCH(int, bodyBytes);
    QFETCH(bool, lengthless);
    QFETCH(bool, refused);
    // A JSON string of exactly bodyBytes bytes.
    const QByteArray body = '"' + QByteArray(bodyBytes - 2, 'a') + '"';
    FakeServer server;
    FakeResponse answer = FakeResponse::raw(status, body, "application/json");
    if (lengthless)
        answer.withoutLength();
    server.on("GET", "/big", answer);
    MemorySecureStore store;
    TokenStorage tokens(&store);
    dersova::test::QuickRetryApiClient client(server.baseUrl(), &tokens);
    client.setMaxJsonBodyBytes(4096);

    const auto r = test::await(client.get("/big"));
    QVERIFY(r.finished);
    QCOMPARE(server.requests("GET", "/big").size(), 1);  // never retried
    if (!refused) {
        QVERIFY(r.ok());
        // The two quotes belong to the JSON text and not to the string: 4096 bytes on the wire
        // give 4094 characters.
        QCOMPARE(r.value->body.toString().size(), bodyBytes - 2);
        return;
    }
    const TransportError e = transportErrorOf(r);
    QCOMPARE(e.kind(), TransportErrorKind::TooLarge);
    QCOMPARE(e.message(), QStringLiteral("Serverin cavabı çox böyükdür (ən çoxu 4096 bayt)"));
}

// The keyed column says whether the method must send an Idempotency-Key. GET changes nothing on
// the server and has none; form switches the row to a multipart upload.
void TestApiClient::writesCarryOneIdempotencyKeyOnEveryAttempt_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<bool>("keyed");
    QTest::addColumn<bool>("form");
    QTest::newRow("POST") << QByteArray("POST") << true << false;
    QTest::newRow("PUT") << QByteArray("PUT") << true << false;
    QTest::newRow("PATCH") << QByteArray("PATCH") << true << false;
    QTest::newRow("DELETE") << QByteArray("DELETE") << true << false;
    QTest::newRow("GET") << QByteArray("GET") << false << false;
    QTest::newRow("multipart") << QByteArray("POST") << true << true;
}

void TestApiClient::writesCarryOneIdempotencyKeyOnEveryAttempt()
{
    QFETCH(QByteArray, method);
    QFETCH(bool, keyed);
    QFETCH(bool, form);
    FakeServer server;
    server.on("GET", "/warm", FakeResponse::json(200, QJsonObject{}));
    // A drop is the doubtful case for a write: the client cannot know whether the server carried
    // it out. Repeating it under the same key lets a server recognise the repeat.
    server.on(method, "/students", FakeResponse::drop());
    MemorySecureStore store;
    TokenStorage tokens(&store);
    dersova::test::QuickRetryApiClient client(server.baseUrl(), &tokens);
    const QJsonValue body = method == "GET" || method == "DELETE" ? QJsonValue() : QJsonValue(QJsonObject{{"a", 1}});
    const MultipartForm upload{{QStringLiteral("file"), QByteArray("%PDF-1.4 x"), QStringLiteral("cv.pdf"), QStringLiteral("application/pdf")}};
    // Each call of send is a new logical request with the same content, which is what the key
    // comparison at the end relies on.
    auto send = [&] {
        return test::await(form ? client.postMultipart("/students", upload) : client.request(method, "/students", body));
    };
    // A kept-alive connection first, as in real use: a request dropped on a reused connection is
    // the one Qt's HTTP layer would send again on its own.
    QVERIFY(test::await(client.get("/warm")).ok());
    const auto r = send();
    QCOMPARE(transportErrorOf(r).kind(), TransportErrorKind::ConnectionError);
    // A late silent resend would reach the server before the answer to a request sent after it.
    QVERIFY(test::await(client.get("/warm")).ok());
    // Our first attempt and two retries, and nothing more.
    const auto sent = server.requests(method, "/students");
    QCOMPARE(sent.size(), 3);
    const QByteArray key = sent.first().header("Idempotency-Key");
    // For GET the key must be empty. The loop below then compares every attempt with that empty
    // value, so a key on a retry alone would be noticed too.
    QCOMPARE(!key.isEmpty(), keyed);
    for (const auto &request : sent) {
        QCOMPARE(request.header("Idempotency-Key"), key);  // one key for the logical request
        if (form)
            QCOMPARE(request.field(QStringLiteral("file")), QStringLiteral("%PDF-1.4 x"));
        else if (body.isObject())
            QCOMPARE(request.json(), body);
    }

    // Another logical request gets its own key, and a dropped reused connection costs one attempt.
    server.enqueue(method, "/students", {FakeResponse::drop(), FakeResponse::json(200, QJsonObject{})});
    // The drops above closed their connections, so a fresh kept-alive one is set up before the
    // next write.
    QVERIFY(test::await(client.get("/warm")).ok());
    QVERIFY(send().ok());
    // Skips the three attempts of the first request, leaving the dropped one and the retry that
    // got the 200.
    const auto again = server.requests(method, "/students").mid(3);
    QCOMPARE(again.size(), 2);
    if (keyed) {
        // A key reused across requests could make a server take the second write for a repeat of
        // the first, so it has to be new here and yet the same on the retry.
        QVERIFY(again.first().header("Idempotency-Key") != key);
        QCOMPARE(again.last().header("Idempotency-Key"), again.first().header("Idempotency-Key"));
    }
}

void TestApiClient::destroyedClientCancelsItsRequests()
{
    FakeServer server;
    server.on("GET", "/hang", FakeResponse::hang());
    MemorySecureStore store;
    TokenStorage tokens(&store);
    // Held by pointer so that the client can be destroyed in the middle of the test, while its
    // request is still open.
    auto client = std::make_unique<ApiClient>(server.baseUrl(), &tokens);
    QCoro::Task<HttpResponse> waiting = client->get("/hang");
    // Without this wait the client could be gone before the request was sent, and the test would
    // not cover a reply in progress.
    QVERIFY(server.waitForRequests(1));
    client.reset();
    const auto hung = test::await(std::move(waiting), 2000);
    QVERIFY(hung.finished);  // resumed, not left waiting on a reply that went with its manager
    // Cancelled, not ConnectionError: the caller can tell that its own side ended the request and
    // that the network did not fail.
    QCOMPARE(transportErrorOf(hung).kind(), TransportErrorKind::Cancelled);
}

// Follows the HTTP rules for redirects: 307 and 308 repeat the method with its body, 303 goes on
// as a GET without one, and a redirected GET stays a GET.
void TestApiClient::sameOriginRedirects_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("followedWith");
    QTest::addColumn<bool>("bodyKept");
    QTest::newRow("307 keeps the body") << QByteArray("POST") << 307 << QByteArray("POST") << true;
    QTest::newRow("308 keeps the body") << QByteArray("PUT") << 308 << QByteArray("PUT") << true;
    QTest::newRow("303 turns into GET") << QByteArray("POST") << 303 << QByteArray("GET") << false;
    QTest::newRow("302 of a read") << QByteArray("GET") << 302 << QByteArray("GET") << false;
}

void TestApiClient::sameOriginRedirects()
{
    // The one rewind of a body the client allows: a redirect that must send it on.
    QFETCH(QByteArray, method);
    QFETCH(int, status);
    QFETCH(QByteArray, followedWith);
    QFETCH(bool, bodyKept);
    FakeServer server;
    server.on(method, "/old", FakeResponse::raw(status, {}, {}).withHeader("Location", "/api/v1/new"));
    // The new address answers just the expected method, so following with a different one would
    // not find this route.
    server.on(followedWith, "/new", FakeResponse::json(200, QJsonObject{{"moved", true}}));
    MemorySecureStore store;
    TokenStorage tokens(&store);
    dersova::test::QuickRetryApiClient client(server.baseUrl(), &tokens);
    const QJsonValue body = method == "GET" ? QJsonValue() : QJsonValue(QJsonObject{{"a", 1}});
    const auto r = test::await(client.request(method, "/old", body));
    QVERIFY(r.ok());
    QCOMPARE(r.value->body.toObject().value("moved").toBool(), true);
    // Following the redirect is not a retry: one request to the old address and one to the new.
    QCOMPARE(server.requests(method, "/old").size(), 1);
    const auto moved = server.requests(followedWith, "/new");
    QCOMPARE(moved.size(), 1);
    // An empty request body reads as Undefined here, so this also proves that the GET after a 303
    // did not take the old body along.
    QCOMPARE(moved.first().json(), bodyKept ? body : QJsonValue(QJsonValue::Undefined));
}

QTEST_GUILESS_MAIN(TestApiClient)
#include "tst_api_client.moc"
