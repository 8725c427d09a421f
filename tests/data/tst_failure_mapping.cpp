// Each repository's rule for turning a transport error into a Failure.
#include "data/remote/api_client.h"
#include "data/remote/failure_mapping.h"
#include "support/await.h"
#include "support/fake_server.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>
#include <stdexcept>

using namespace dersova;
using K = TransportErrorKind;
using M = ErrorMapping;

// Checks which Failure class and text throwMapped produces for a TransportError under each tested
// ErrorMapping, and that guarded applies the same rule to coroutines. makeError builds the error,
// mapped catches what throwMapped throws and flattens it into a Seen, and the table-driven tests
// compare that with the expected class name, text and field errors. The last two tests go through
// guarded instead, first with tasks that throw or succeed at once, then with an HTTP request to a
// FakeServer. The metatype declarations let the mapping and the error kind serve as columns of the
// test tables.
Q_DECLARE_METATYPE(dersova::ErrorMapping)
Q_DECLARE_METATYPE(dersova::TransportErrorKind)

namespace {

// Only a BadResponse carries a response. For the other kinds status and body are dropped and the
// text is fixed, which is how the "rooms refused" row can tell that the transport error's own
// message came through.
TransportError makeError(K kind, int status, const QByteArray &body)
{
    if (kind != K::BadResponse)
        return TransportError(kind, QStringLiteral("kind message"));
    HttpResponse response;
    response.status = status;
    response.rawBody = body;
    // The body is kept both raw and decoded. The tables also pass bytes that are no JSON, such as
    // "oops", and empty ones, so decoding has to cope with them before the mapping is reached.
    response.body = decodeJsonBody(body);
    return TransportError(kind, QStringLiteral("HTTP %1").arg(status), response);
}

// A flat copy of the caught failure, so that a test can compare its parts after the handler has
// ended. The errors stay empty for a failure that is not a ValidationFailure.
struct Seen {
    QString className;
    QString message;
    FieldErrors errors;
};

Seen mapped(M mapping, const TransportError &error)
{
    try {
        throwMapped(mapping, error);
    } catch (const ValidationFailure &f) {
        // This handler has to stand before the one for Failure: handlers are tried in order, and
        // the general one would take the validation failure and lose its field errors.
        return {f.className(), f.message(), f.errors()};
    } catch (const Failure &f) {
        return {f.className(), f.message(), {}};
    }
    // Reached only when throwMapped returns without throwing. The empty class name then matches no
    // expected one, so the comparison fails. An exception that is no Failure is not caught here
    // and leaves the function.
    return {};
}

// Mappings that turn a 422 into a ValidationFailure, each with the text used when the body brings
// no message. Auth has a wording of its own. Import is left out because its 422 gives an
// UnknownFailure, as a row further down expects.
const QList<QPair<M, QString>> kRowsWith422 = {
    {M::Auth, QStringLiteral("Daxil edilən məlumatlar yanlışdır.")},
    {M::Settings, QStringLiteral("Yanlış məlumat")},
    {M::Students, QStringLiteral("Yanlış məlumat")},
    {M::Teachers, QStringLiteral("Yanlış məlumat")},
    {M::Groups, QStringLiteral("Yanlış məlumat")},
    {M::Schedules, QStringLiteral("Yanlış məlumat")},
    {M::Payments, QStringLiteral("Yanlış məlumat")},
    {M::Salaries, QStringLiteral("Yanlış məlumat")},
    {M::Attendance, QStringLiteral("Yanlış məlumat")},
    {M::Subjects, QStringLiteral("Yanlış məlumat")},
    {M::Assignments, QStringLiteral("Yanlış məlumat")},
    {M::Materials, QStringLiteral("Yanlış məlumat")},
    {M::Announcements, QStringLiteral("Yanlış məlumat")},
    {M::Transactions, QStringLiteral("Yanlış məlumat")},
};

} // namespace

// QtTest runs a slot once for each row that the slot of the same name ending in _data has added,
// so the two have to keep matching column names and types.
class TestFailureMapping : public QObject {
    Q_OBJECT

private slots:
    void validationInEveryRowNaming422_data();
    void validationInEveryRowNaming422();
    void rows_data();
    void rows();
    void guardMapsOnlyTransportErrors();
    void guardOverRealExchange();
};

void TestFailureMapping::validationInEveryRowNaming422_data()
{
    QTest::addColumn<M>("mapping");
    QTest::addColumn<QString>("defaultText");
    // Rows are named by the mapping's integer value, so a failing row is reported as a number that
    // has to be looked up in the enum.
    for (const auto &[mapping, text] : kRowsWith422)
        QTest::newRow(qPrintable(QString::number(int(mapping)))) << mapping << text;
}

void TestFailureMapping::validationInEveryRowNaming422()
{
    QFETCH(M, mapping);
    QFETCH(QString, defaultText);
    // Field errors come out as text whatever their JSON type: the number 18 in "age" is expected
    // as the string "18". The server's message wins over the mapping's default.
    Seen seen = mapped(mapping, makeError(K::BadResponse, 422, R"({"message":"x","errors":{"email":["a","b"],"age":[18]}})"));
    QCOMPARE(seen.className, QStringLiteral("ValidationFailure"));
    QCOMPARE(seen.message, QStringLiteral("x"));
    FieldErrors expected{{"email", {"a", "b"}}, {"age", {"18"}}};
    QCOMPARE(seen.errors, expected);

    // Without a message the default text steps in, but the field errors are still kept, so the two
    // parts are read independently.
    seen = mapped(mapping, makeError(K::BadResponse, 422, R"({"errors":{"email":["a"]}})"));
    QCOMPARE(seen.className, QStringLiteral("ValidationFailure"));
    QCOMPARE(seen.message, defaultText);
    QCOMPARE(seen.errors, (FieldErrors{{"email", {"a"}}}));

    // errors that are not an object, and a body that is not an object: no errors, default text.
    seen = mapped(mapping, makeError(K::BadResponse, 422, R"({"errors":["email"]})"));
    QCOMPARE(seen.errors, FieldErrors());
    seen = mapped(mapping, makeError(K::BadResponse, 422, R"(["message","x"])"));
    QCOMPARE(seen.className, QStringLiteral("ValidationFailure"));
    QCOMPARE(seen.message, defaultText);
    QVERIFY(seen.errors.isEmpty());
}

// Kind, status and body feed makeError; class name and text are what must come out. Rows for kinds
// other than BadResponse carry status 0 and an empty body, since makeError ignores both there.
void TestFailureMapping::rows_data()
{
    QTest::addColumn<M>("mapping");
    QTest::addColumn<K>("kind");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("message");
    // One body offers a message and the other is a valid object without one. Using them on the
    // same status shows whether a mapping takes the server's words or falls back on its own text.
    const QByteArray msg = R"({"message":"Serverdən mətn"})";
    const QByteArray none = R"({"other":1})";
    const QString body = QStringLiteral("Serverdən mətn");

    QTest::newRow("auth refused") << M::Auth << K::ConnectionError << 0 << QByteArray() << "NetworkFailure" << "Server ilə əlaqə qurula bilmir. İnternet bağlantınızı yoxlayın.";
    QTest::newRow("auth send timeout") << M::Auth << K::SendTimeout << 0 << QByteArray() << "NetworkFailure" << "Server ilə əlaqə qurula bilmir. İnternet bağlantınızı yoxlayın.";
    QTest::newRow("auth 401 msg") << M::Auth << K::BadResponse << 401 << msg << "AuthFailure" << body;
    QTest::newRow("auth 401") << M::Auth << K::BadResponse << 401 << none << "AuthFailure" << "Giriş məlumatları yanlışdır.";
    QTest::newRow("auth 403") << M::Auth << K::BadResponse << 403 << QByteArray("oops") << "ForbiddenFailure" << "İcazə yoxdur.";
    // For a server error Auth ignores the body's message and writes the status into its own text,
    // so 500 and 503 give different endings.
    QTest::newRow("auth 500 ignores body") << M::Auth << K::BadResponse << 500 << msg << "ServerFailure" << "Server xətası: 500";
    QTest::newRow("auth 503") << M::Auth << K::BadResponse << 503 << QByteArray() << "ServerFailure" << "Server xətası: 503";
    QTest::newRow("auth 409") << M::Auth << K::BadResponse << 409 << none << "UnknownFailure" << "Naməlum xəta baş verdi.";
    QTest::newRow("auth certificate") << M::Auth << K::BadCertificate << 0 << QByteArray() << "UnknownFailure" << "Naməlum xəta baş verdi.";

    // Settings counts a receive timeout as a network failure, while Teachers, Groups and Reports
    // below expect an UnknownFailure for it. Its server error text does not contain the status.
    QTest::newRow("settings timeout") << M::Settings << K::ReceiveTimeout << 0 << QByteArray() << "NetworkFailure" << "Şəbəkə xətası";
    QTest::newRow("settings 403") << M::Settings << K::BadResponse << 403 << none << "ForbiddenFailure" << "Yalnız müdriyyət edə bilər";
    QTest::newRow("settings 502") << M::Settings << K::BadResponse << 502 << msg << "ServerFailure" << "Server xətası";

    QTest::newRow("students 404") << M::Students << K::BadResponse << 404 << none << "NotFoundFailure" << "Tələbə tapılmadı";
    QTest::newRow("students 404 msg") << M::Students << K::BadResponse << 404 << msg << "NotFoundFailure" << body;
    QTest::newRow("students 401") << M::Students << K::BadResponse << 401 << none << "AuthFailure" << "İcazə yoxdur";
    QTest::newRow("students 403") << M::Students << K::BadResponse << 403 << none << "ForbiddenFailure" << "Bu əməliyyat üçün icazə yoxdur";
    QTest::newRow("students connect timeout") << M::Students << K::ConnectTimeout << 0 << QByteArray() << "NetworkFailure" << "Şəbəkə xətası";
    QTest::newRow("students 400") << M::Students << K::BadResponse << 400 << none << "UnknownFailure" << "Naməlum xəta";
    // A cancelled request has no class of its own and ends in the mapping's general text, just
    // like the unlisted status 400 above.
    QTest::newRow("students cancelled") << M::Students << K::Cancelled << 0 << QByteArray() << "UnknownFailure" << "Naməlum xəta";

    QTest::newRow("teachers 404") << M::Teachers << K::BadResponse << 404 << none << "NotFoundFailure" << "Müəllim tapılmadı";
    QTest::newRow("teachers refused") << M::Teachers << K::ConnectionError << 0 << QByteArray() << "NetworkFailure" << "Şəbəkə xətası";
    QTest::newRow("teachers receive timeout") << M::Teachers << K::ReceiveTimeout << 0 << QByteArray() << "UnknownFailure" << "Naməlum xəta";
    QTest::newRow("teachers 500") << M::Teachers << K::BadResponse << 500 << msg << "ServerFailure" << "Server xətası";

    QTest::newRow("groups 404") << M::Groups << K::BadResponse << 404 << none << "NotFoundFailure" << "Tapılmadı";
    QTest::newRow("groups 403") << M::Groups << K::BadResponse << 403 << none << "ForbiddenFailure" << "İcazə yoxdur";
    QTest::newRow("groups refused") << M::Groups << K::ConnectionError << 0 << QByteArray() << "NetworkFailure" << "Şəbəkə xətası";
    QTest::newRow("groups timeout") << M::Groups << K::ReceiveTimeout << 0 << QByteArray() << "UnknownFailure" << "Xəta";
    QTest::newRow("groups 504") << M::Groups << K::BadResponse << 504 << msg << "ServerFailure" << "Server xətası";

    QTest::newRow("schedules 404") << M::Schedules << K::BadResponse << 404 << none << "NotFoundFailure" << "Cədvəl tapılmadı";
    // Schedules gives 401 no class of its own, unlike Students. The failure becomes an
    // UnknownFailure, but the server's message is still used as its text.
    QTest::newRow("schedules 401") << M::Schedules << K::BadResponse << 401 << msg << "UnknownFailure" << body;
    QTest::newRow("schedules 500") << M::Schedules << K::BadResponse << 500 << QByteArray() << "ServerFailure" << "Server xətası";

    QTest::newRow("payments 403") << M::Payments << K::BadResponse << 403 << none << "ForbiddenFailure" << "İcazə yoxdur";
    QTest::newRow("payments 401") << M::Payments << K::BadResponse << 401 << none << "UnknownFailure" << "Xəta";
    QTest::newRow("salaries refused") << M::Salaries << K::ConnectionError << 0 << QByteArray() << "NetworkFailure" << "Şəbəkə xətası";
    QTest::newRow("salaries 500") << M::Salaries << K::BadResponse << 500 << QByteArray() << "ServerFailure" << "Server xətası";

    QTest::newRow("attendance 404") << M::Attendance << K::BadResponse << 404 << none << "NotFoundFailure" << "Tapılmadı";
    // Attendance has a class for 404 but not for 403, so the same status that gives a
    // ForbiddenFailure under Payments is an UnknownFailure here.
    QTest::newRow("attendance 403") << M::Attendance << K::BadResponse << 403 << none << "UnknownFailure" << "Xəta";

    QTest::newRow("reports 401") << M::Reports << K::BadResponse << 401 << none << "AuthFailure" << "İcazə yoxdur";
    QTest::newRow("reports 500") << M::Reports << K::BadResponse << 500 << msg << "ServerFailure" << "Server xətası";
    QTest::newRow("reports timeout") << M::Reports << K::ReceiveTimeout << 0 << QByteArray() << "UnknownFailure" << "Xəta";

    QTest::newRow("notifications 403") << M::Notifications << K::BadResponse << 403 << none << "ForbiddenFailure" << "İcazə yoxdur";
    // Under Notifications a 503 is no ServerFailure: it is treated as any unlisted status and
    // shows the server's own message. Subjects, Assignments and Transactions behave alike for the
    // statuses in their rows.
    QTest::newRow("notifications 503") << M::Notifications << K::BadResponse << 503 << msg << "UnknownFailure" << body;
    QTest::newRow("notifications refused") << M::Notifications << K::ConnectionError << 0 << QByteArray() << "NetworkFailure" << "Şəbəkə xətası";

    QTest::newRow("subjects 404") << M::Subjects << K::BadResponse << 404 << none << "NotFoundFailure" << "Tapılmadı";
    QTest::newRow("subjects 500") << M::Subjects << K::BadResponse << 500 << none << "UnknownFailure" << "Xəta";

    QTest::newRow("assignments 404") << M::Assignments << K::BadResponse << 404 << none << "UnknownFailure" << "Xəta";
    QTest::newRow("assignments 404 msg") << M::Assignments << K::BadResponse << 404 << msg << "UnknownFailure" << body;
    QTest::newRow("transactions refused") << M::Transactions << K::ConnectionError << 0 << QByteArray() << "NetworkFailure" << "Şəbəkə xətası";
    QTest::newRow("transactions 500") << M::Transactions << K::BadResponse << 500 << msg << "UnknownFailure" << body;

    // For Parent a 403 changes only the default text, not the class. A message from the server
    // still replaces that default.
    QTest::newRow("parent 403") << M::Parent << K::BadResponse << 403 << none << "UnknownFailure" << "Bu tələbəyə girişiniz yoxdur";
    QTest::newRow("parent 403 msg") << M::Parent << K::BadResponse << 403 << msg << "UnknownFailure" << body;
    QTest::newRow("parent 404") << M::Parent << K::BadResponse << 404 << none << "UnknownFailure" << "Xəta";

    QTest::newRow("rooms refused with a message") << M::Rooms << K::BadResponse << 404 << msg << "UnknownFailure" << body;
    QTest::newRow("rooms refused without one") << M::Rooms << K::BadResponse << 409 << none << "UnknownFailure" << "Xəta";
    // Rooms yields an UnknownFailure in each of its rows and varies only the text: the server's
    // message for 404, a fixed text for 503 even though a message was sent, and the transport
    // error's own message when the connection is refused.
    QTest::newRow("rooms 503") << M::Rooms << K::BadResponse << 503 << msg << "UnknownFailure" << "Server xətası";
    QTest::newRow("rooms refused") << M::Rooms << K::ConnectionError << 0 << QByteArray() << "UnknownFailure" << "kind message";

    // A 422 during an import is not a ValidationFailure, so no field errors are passed on, only a
    // text. The template mapping has a default text of its own.
    QTest::newRow("import") << M::Import << K::BadResponse << 422 << none << "UnknownFailure" << "İdxal alınmadı";
    QTest::newRow("import msg") << M::Import << K::BadResponse << 400 << msg << "UnknownFailure" << body;
    QTest::newRow("import template") << M::ImportTemplate << K::ConnectionError << 0 << QByteArray() << "UnknownFailure" << "Şablon endirilmədi";

    // A body whose message is not text, or empty, gives the default.
    QTest::newRow("message not text") << M::Students << K::BadResponse << 404 << QByteArray(R"({"message":12})") << "NotFoundFailure" << "Tələbə tapılmadı";
    QTest::newRow("message empty") << M::Students << K::BadResponse << 404 << QByteArray(R"({"message":""})") << "NotFoundFailure" << "Tələbə tapılmadı";
}

// Compares class and text only; field errors are covered by the 422 test.
void TestFailureMapping::rows()
{
    QFETCH(M, mapping);
    QFETCH(K, kind);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, className);
    QFETCH(QString, message);
    const Seen seen = mapped(mapping, makeError(kind, status, body));
    QCOMPARE(seen.className, className);
    QCOMPARE(seen.message, message);
}

namespace {
// The co_return is never reached but makes this function a coroutine. The exception is therefore
// stored in the task and appears when guarded awaits it; in a plain function it would be thrown
// while the argument is being built, outside the guard.
QCoro::Task<int> failingWith(std::exception_ptr error)
{
    std::rethrow_exception(error);
    co_return 0;
}
QCoro::Task<void> nothing()
{
    co_return;
}
} // namespace

void TestFailureMapping::guardMapsOnlyTransportErrors()
{
    auto transport = std::make_exception_ptr(makeError(K::BadResponse, 404, "{}"));
    auto r = test::await(guarded(M::Students, failingWith(transport)));
    // The result of errorAs tells whether the error has the asked type, and the callback looks at
    // its text. A failed QCOMPARE leaves only the callback, but the test is still marked as
    // failed.
    QVERIFY(r.errorAs<NotFoundFailure>([](const NotFoundFailure &f) { QCOMPARE(f.message(), QStringLiteral("Tələbə tapılmadı")); }));

    // An exception that did not come from the transport has to keep its type and text. The second
    // check makes sure it was not turned into a Failure on the way.
    auto other = std::make_exception_ptr(std::runtime_error("disk"));
    r = test::await(guarded(M::Students, failingWith(other)));
    QVERIFY(r.errorAs<std::runtime_error>([](const std::runtime_error &e) { QCOMPARE(QByteArray(e.what()), QByteArray("disk")); }));
    QVERIFY(!r.errorAs<Failure>([](const Failure &) {}));

    // A Failure raised inside passes unchanged.
    auto failure = std::make_exception_ptr(ValidationFailure(QStringLiteral("local"), {{"a", {"b"}}}));
    r = test::await(guarded(M::Groups, failingWith(failure)));
    QVERIFY(r.errorAs<ValidationFailure>([](const ValidationFailure &f) { QCOMPARE(f.message(), QStringLiteral("local")); }));

    const int local = 41;
    // The guard also takes a callable that returns a task. The closure and the local it refers to
    // both live until await returns, as the temporary lasts to the end of the full expression; 41
    // + 1 gives the 42 checked below.
    r = test::await(guarded(M::Groups, [&]() -> QCoro::Task<int> { co_return local + 1; }));
    QVERIFY(r.ok());
    QCOMPARE(*r.value, 42);
    QVERIFY(test::await(guarded(M::Groups, nothing())).ok());
}

void TestFailureMapping::guardOverRealExchange()
{
    // The status check inside the guard turns a 404 into the row's failure.
    test::FakeServer server;
    server.on("GET", "/groups/g1", test::FakeResponse::error(404, QString()));
    VantoroClient client(server.baseUrl());
    // A 404 becomes an exception through ensureSuccess, which must therefore be called inside the
    // guarded task. The lambda uses the client by reference, so server and client have to outlive
    // the await.
    const auto r = test::await(guarded(M::Groups, [&]() -> QCoro::Task<void> {
        const HttpResponse response = co_await client.get("/groups/g1");
        ensureSuccess(response);
    }));
    QVERIFY(r.errorAs<NotFoundFailure>([](const NotFoundFailure &f) { QCOMPARE(f.toString(), QStringLiteral("NotFoundFailure: Tapılmadı")); }));
}

// The await needs an event loop but no windows, hence the main without a GUI. The moc include has
// to follow, since the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestFailureMapping)
#include "tst_failure_mapping.moc"
