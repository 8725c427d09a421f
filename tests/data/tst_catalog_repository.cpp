// Subjects and rooms repositories against a scripted server: the whole list, the bodies of the
// writes (a tidied name, an emptied description cleared), the name rules checked before sending,
// and the failure mapping of reads and writes.
#include "data/remote/api_client.h"
#include "data/remote/endpoints/catalog_api.h"
#include "data/repositories/catalog_repository_impl.h"
#include "support/await.h"
#include "support/fake_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace dersova;
using dersova::test::await;
using dersova::test::FakeResponse;
using dersova::test::FakeServer;

namespace {

// Each test scripts answers into a fake server, calls a repository through the real client and API
// classes, waits for the outcome, and then checks the returned records, the failure or the request
// the server recorded. The table-driven tests take their rows from the function of the same name
// ending in _data, so a row and the code that reads its columns must change together. Answers have
// to be registered before the call that needs them. Subjects and rooms run through the same tables
// because their rules differ in places, and the rows pin down those differences.
const QString kUuid = QStringLiteral("00000000-0000-4000-8000-000000000009");

// The order of the members matters: they are initialised from top to bottom, and each is built
// from one above it. The server must therefore come first, since the client asks it for its
// address. With retries off, one call to the repository gives one request, which the request
// counts in nameRules depend on.
struct Fixture {
    FakeServer server;
    HttpClient client{server.baseUrl(), nullptr, /*retries=*/false};
    SubjectsApi subjectsApi{client};
    RoomsApi roomsApi{client};
    SubjectsRepositoryImpl subjects{subjectsApi};
    RoomsRepositoryImpl rooms{roomsApi};

    QString lastBody() const
    {
        // QJsonObject keeps its keys sorted, so the text doesn't depend on the order in which the
        // fields were written. The expected bodies in the tables must list their keys
        // alphabetically for the same reason. A request without a JSON object comes out as "{}".
        return QString::fromUtf8(QJsonDocument(server.lastRequest().json().toObject()).toJson(QJsonDocument::Compact));
    }
};

// The record sits under "data", the envelope the repositories expect. Its uuid is fixed, so a test
// can tell the server's record from the one it sent.
QJsonObject stored(const QString &name)
{
    return QJsonObject{{"data", QJsonObject{{"id", 9}, {"uuid", kUuid}, {"name", name}}}};
}

// "<Class>: <message>" of the failure, or "ok".
template<typename T>
QString failureOf(const dersova::test::Outcome<T> &outcome)
{
    QString text = QStringLiteral("ok");
    // The word "template" is needed because the type of outcome depends on T; without it the
    // compiler would read the "<" as a comparison.
    if (outcome.error)
        outcome.template errorAs<Failure>([&](const Failure &f) { text = f.toString(); });
    return text;
}

} // namespace

// QTest keeps column values by their metatype, and failureMapping has a FakeResponse column. The
// macro must stand outside every namespace, hence the full name.
Q_DECLARE_METATYPE(dersova::test::FakeResponse)

class TestCatalogRepository : public QObject {
    Q_OBJECT
private slots:
    void listsAreReadWhole()
    {
        Fixture f;
        // The ids arrive as 2, 1, so sorting by id would put "Riyaziyyat" first and fail the check
        // on the first name.
        f.server.on("GET", "/subjects", FakeResponse::json(QJsonObject{{"data", QJsonArray{
            QJsonObject{{"id", 2}, {"uuid", "b"}, {"name", "Fizika"}, {"created_at", "2025-01-02T10:00:00Z"}},
            QJsonObject{{"id", 1}, {"uuid", "a"}, {"name", "Riyaziyyat"}, {"description", "Cəbr"}}}}}));
        f.server.on("GET", "/rooms", FakeResponse::json(QJsonObject{{"data", QJsonArray{
            QJsonObject{{"uuid", "r"}, {"name", "101"}, {"capacity", 12.0}, {"is_active", false}}}}}));
        auto subjects = await(f.subjects.list());
        QVERIFY(subjects.ok());
        // QCOMPARE leaves the test when it fails, so the at() calls below are not reached with a
        // list that is too short.
        QCOMPARE(subjects.value->size(), 2);
        QCOMPARE(subjects.value->at(0).name, "Fizika");  // the server's order
        QVERIFY(subjects.value->at(0).createdAt.has_value());
        QCOMPARE(subjects.value->at(1).description, std::optional<QString>("Cəbr"));
        auto rooms = await(f.rooms.list());
        QVERIFY(rooms.ok());
        QCOMPARE(rooms.value->at(0).capacity, 12);
        QVERIFY(!rooms.value->at(0).isActive);
    }

    // The name is not a column: all rows send "  Riyaziyyat  " and expect it without the blanks.
    // What varies is the record, the operation and the description.
    void writeBodies_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<bool>("update");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("body");
        // On a create there is nothing stored to clear, so three blanks lead to a body with no
        // "description" key at all. The edited rows below differ: there the key is sent as null.
        QTest::newRow("new subject: tidied, blank description left out")
            << "subject" << false << "   " << "POST /subjects" << R"({"name":"Riyaziyyat"})";
        // An edit has to send an explicit null to clear the old text. The uuid appears both in the
        // path and in the body. The "+" binds tighter than "<<", so the path is joined first and
        // fills a single column.
        QTest::newRow("edited subject: emptied description cleared")
            << "subject" << true << "" << "PUT /subjects/" + kUuid << QString(R"({"description":null,"name":"Riyaziyyat","uuid":"%1"})").arg(kUuid);
        QTest::newRow("edited subject: description tidied")
            << "subject" << true << "  Cəbr " << "PUT /subjects/" + kUuid << QString(R"({"description":"Cəbr","name":"Riyaziyyat","uuid":"%1"})").arg(kUuid);
        QTest::newRow("new room") << "room" << false << "" << "POST /rooms" << R"({"capacity":12,"is_active":false,"name":"Riyaziyyat"})";
        // The capacity of 12 and the false is_active come from the Room built in writeBodies, so
        // changing them there means changing the expected bodies here.
        QTest::newRow("edited room: emptied description cleared")
            << "room" << true << " " << "PUT /rooms/" + kUuid << QString(R"({"capacity":12,"description":null,"is_active":false,"name":"Riyaziyyat","uuid":"%1"})").arg(kUuid);
    }

    void writeBodies()
    {
        QFETCH(QString, record);
        QFETCH(bool, update);
        QFETCH(QString, description);
        QFETCH(QString, request);
        QFETCH(QString, body);
        Fixture f;
        // The patterns accept any method and any ending, so one line answers both POST /subjects
        // and PUT /subjects/<uuid>. The request itself is checked afterwards from what the server
        // recorded.
        f.server.on("*", "/subjects*", FakeResponse::json(stored("Riyaziyyat")));
        f.server.on("*", "/rooms*", FakeResponse::json(stored("Riyaziyyat")));
        const QString name = QStringLiteral("  Riyaziyyat  ");
        if (record == "subject") {
            Subject s;
            // A new subject goes out without a uuid. When a create then yields kUuid, the value
            // can only have come from the answer.
            s.uuid = update ? kUuid : QString();
            s.name = name;
            s.description = description;
            auto saved = await(update ? f.subjects.update(s) : f.subjects.create(s));
            QVERIFY(saved.ok());
            QCOMPARE(saved.value->uuid, kUuid);  // the server's stored record
        } else {
            Room r;
            r.uuid = update ? kUuid : QString();
            r.name = name;
            r.capacity = 12;
            r.isActive = false;
            r.description = description;
            QVERIFY(await(update ? f.rooms.update(r) : f.rooms.create(r)).ok());
        }
        // The method and path are compared before the body, so a call sent to the wrong place is
        // reported as that and not as a difference in the JSON.
        QCOMPARE(QString::fromLatin1(f.server.lastRequest().method) + ' ' + f.server.lastRequest().routePath, request);
        QCOMPARE(f.lastBody(), body);
    }

    // The name rules count the text without its surrounding blanks; a refused name sends nothing.
    void nameRules_data()
    {
        // An empty "error" column means that the name is accepted and sent.
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("error");
        // Five characters, but one after trimming, so the lower limit of 2 refuses it. Counting
        // the raw text would let it through.
        QTest::newRow("subject of one letter among blanks") << "subject" << "  A  " << "Ad ən azı 2 simvol olmalıdır";
        // The raw text has 102 characters and the trimmed one exactly 100, which is the highest
        // length allowed. The next row goes one over.
        QTest::newRow("subject of 100 letters among blanks") << "subject" << " " + QString(100, 'a') + " " << "";
        QTest::newRow("subject of 101 letters") << "subject" << QString(101, 'a') << "Ad ən çox 100 simvol ola bilər";
        // A blank name is also shorter than 2, yet the expected message is the one for a missing
        // name, so that check has to come before the length check.
        QTest::newRow("blank subject") << "subject" << "   " << "Ad mütləqdir";
        // Rooms have no lower limit of 2: " 7 " is accepted as it is, while the upper limit of 100
        // is the same as for subjects.
        QTest::newRow("room of one letter") << "room" << " 7 " << "";
        QTest::newRow("blank room") << "room" << "  " << "Ad mütləqdir";
        QTest::newRow("room of 101 letters") << "room" << QString(101, 'b') << "Ad ən çox 100 simvol ola bilər";
    }

    void nameRules()
    {
        QFETCH(QString, record);
        QFETCH(QString, name);
        QFETCH(QString, error);
        Fixture f;
        // Both routes would answer a create with success, so a refused name that slipped through
        // would show up as a missing error and a request count of 1.
        f.server.on("POST", "/subjects", FakeResponse::json(201, stored("x")));
        f.server.on("POST", "/rooms", FakeResponse::json(201, stored("x")));
        // The two creates return outcomes of different types. Only the error is carried over into
        // this one, so the checks below serve both records.
        dersova::test::Outcome<void> done;
        if (record == "subject") {
            Subject s;
            s.name = name;
            auto r = await(f.subjects.create(s));
            done.error = r.error;
        } else {
            Room r;
            r.name = name;
            auto saved = await(f.rooms.create(r));
            done.error = saved.error;
        }
        // An accepted name must also have reached the server, once; the absence of an error alone
        // would not show that.
        if (error.isEmpty()) {
            QVERIFY(!done.error);
            QCOMPARE(f.server.requestCount(), 1);
            return;
        }
        FieldErrors fields;
        // A QCOMPARE that fails inside the lambda leaves only the lambda, though the test is still
        // marked as failed. The field errors are copied out so that they can be checked in the
        // test body.
        QVERIFY(done.errorAs<ValidationFailure>([&](const ValidationFailure &v) {
            QCOMPARE(v.message(), error);
            fields = v.errors();
        }));
        // The same text is expected twice: as the message of the failure and as the single error
        // under "name".
        QCOMPARE(fields.value("name"), QStringList{error});
        QCOMPARE(f.server.requestCount(), 0);
    }

    void failureMapping_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QString>("failure");
        // Shared by rows that must treat it differently: a subject create replaces the message
        // because of it, while the subjects list and the room create keep the server's message.
        const QJsonObject nameTaken{{"name", QJsonArray{"The name has already been taken."}}};
        QTest::newRow("subjects list 422") << "subjects list" << FakeResponse::error(422, "Səhv", nameTaken)
                                           << "ValidationFailure: Səhv";
        // With an empty body there are no server words to show, so the text comes from the client
        // side.
        QTest::newRow("subjects list 404") << "subjects list" << FakeResponse::empty(404) << "NotFoundFailure: Tapılmadı";
        QTest::newRow("subjects list 403 with message") << "subjects list" << FakeResponse::error(403, "Yox")
                                                        << "UnknownFailure: Yox";
        QTest::newRow("subjects list 500") << "subjects list" << FakeResponse::empty(500) << "UnknownFailure: Xəta";
        // A successful status is not enough for subjects: an answer without "data" is a failure,
        // not an empty list.
        QTest::newRow("subjects list without data") << "subjects list" << FakeResponse::json(QJsonObject{})
                                                    << "UnknownFailure: Serverdən gələn cavab düzgün formatda deyil (data)";
        // The server's general sentence is replaced by one that says the subject name exists
        // already. The next row expects the same for the Azerbaijani wording.
        QTest::newRow("subject name taken") << "subjects create" << FakeResponse::error(422, "The given data was invalid.", nameTaken)
                                            << "ValidationFailure: Bu adla fənn artıq mövcuddur";
        QTest::newRow("subject name taken, in Azerbaijani")
            << "subjects update" << FakeResponse::error(422, "Xəta", {{"name", QJsonArray{"Bu ad artıq istifadə olunur."}}})
            << "ValidationFailure: Bu adla fənn artıq mövcuddur";
        // The error is under "name" but does not say that the name is taken, so the server's
        // message stays.
        QTest::newRow("subject name refused otherwise")
            << "subjects create" << FakeResponse::error(422, "Ad çox uzundur", {{"name", QJsonArray{"Ad çox uzundur"}}})
            << "ValidationFailure: Ad çox uzundur";
        // The counterpart: the words say "taken", but under "code", so the message about the
        // subject name would be wrong here.
        QTest::newRow("another field taken")
            << "subjects create" << FakeResponse::error(422, "Kod tutulub", {{"code", QJsonArray{"The code has already been taken."}}})
            << "ValidationFailure: Kod tutulub";
        QTest::newRow("subject 422 without message") << "subjects create" << FakeResponse::json(422, QJsonObject{})
                                                     << "ValidationFailure: Yanlış məlumat";
        QTest::newRow("subject delete refused") << "subjects delete" << FakeResponse::error(409, "Qruplar var")
                                                << "UnknownFailure: Qruplar var";
        // Here a 404 stays an UnknownFailure, unlike the bare 404 of the subjects list above,
        // which becomes a NotFoundFailure.
        QTest::newRow("rooms list: the server's words, not the bare status")
            << "rooms list" << FakeResponse::error(404, "Tapılmadı") << "UnknownFailure: Tapılmadı";
        QTest::newRow("rooms list: a server fault") << "rooms list" << FakeResponse::empty(502) << "UnknownFailure: Server xətası";
        QTest::newRow("room refused with field errors") << "rooms create" << FakeResponse::error(422, "Ad mütləqdir", nameTaken)
                                                        << "ValidationFailure: Ad mütləqdir";
        QTest::newRow("room delete refused") << "rooms delete" << FakeResponse::error(409, "Dərslər var")
                                             << "UnknownFailure: Dərslər var";
    }

    void failureMapping()
    {
        QFETCH(QString, call);
        QFETCH(FakeResponse, answer);
        QFETCH(QString, failure);
        Fixture f;
        // The same answer waits on both groups of routes for any method; the "call" column alone
        // decides which one is used.
        f.server.on("*", "/subjects*", answer);
        f.server.on("*", "/rooms*", answer);
        // The names of both records satisfy the local rules. A name refused before sending would
        // never meet the scripted answer, and the row would test something else.
        Subject s;
        s.uuid = kUuid;
        s.name = "Riyaziyyat";
        Room r;
        r.uuid = kUuid;
        r.name = "101";
        QString got;
        // The last branch takes whatever is not named before it, which is "rooms delete" in the
        // present table. A new kind of call needs its own branch, or it would run as a room
        // delete.
        if (call == "subjects list")
            got = failureOf(await(f.subjects.list()));
        else if (call == "subjects create")
            got = failureOf(await(f.subjects.create(s)));
        else if (call == "subjects update")
            got = failureOf(await(f.subjects.update(s)));
        else if (call == "subjects delete")
            got = failureOf(await(f.subjects.remove(kUuid)));
        else if (call == "rooms list")
            got = failureOf(await(f.rooms.list()));
        else if (call == "rooms create")
            got = failureOf(await(f.rooms.create(r)));
        else
            got = failureOf(await(f.rooms.remove(kUuid)));
        QCOMPARE(got, failure);
    }

    // A taken name keeps the server's field errors, so the form can show them under the field.
    void takenNameKeepsFieldErrors()
    {
        Fixture f;
        // failureMapping expects the message to be replaced for this kind of answer; the field
        // errors must still hold the server's original sentence.
        f.server.on("POST", "/subjects", FakeResponse::error(422, "x", {{"name", QJsonArray{"The name has already been taken."}}}));
        Subject s;
        s.name = "Fizika";
        auto r = await(f.subjects.create(s));
        QVERIFY(r.errorAs<ValidationFailure>([](const ValidationFailure &v) {
            QCOMPARE(v.errors().value("name"), QStringList{"The name has already been taken."});
        }));
    }

    // An unreachable server is named as such, not as the bare "Xəta".
    void unreachableServer()
    {
        // Built by hand, because Fixture ties its client to a running server.
        HttpClient client(QUrl(QStringLiteral("http://127.0.0.1:%1/api/v1").arg(FakeServer::closedPort())), nullptr, false);
        RoomsApi roomsApi(client);
        RoomsRepositoryImpl rooms(roomsApi);
        auto r = await(rooms.list());
        // For rooms the text is whatever the transport reports, so only its presence is checked,
        // along with its not being the general word.
        QVERIFY(r.errorAs<UnknownFailure>([](const UnknownFailure &u) {
            QVERIFY(!u.message().isEmpty());
            QVERIFY(u.message() != "Xəta");  // the transport error's own text
        }));
        SubjectsApi subjectsApi(client);
        SubjectsRepositoryImpl subjects(subjectsApi);
        auto s = await(subjects.list());
        // Subjects report the same situation as a NetworkFailure with a fixed sentence, which can
        // be compared exactly.
        QVERIFY(s.errorAs<NetworkFailure>([](const NetworkFailure &n) { QCOMPARE(n.message(), "Server ilə əlaqə qurula bilmədi"); }));
    }
};

// Runs the tests under a QCoreApplication, without a display. The .moc include after it is needed
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestCatalogRepository)
#include "tst_catalog_repository.moc"
