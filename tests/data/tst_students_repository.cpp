// Students: the wire readers and writers, the repository against a scripted server, and the
// local copy it keeps in a temporary database.
#include "data/local/app_database.h"
#include "data/local/record_cache.h"
#include "data/remote/api_client.h"
#include "data/remote/dto/student_dto.h"
#include "data/remote/endpoints/students_api.h"
#include "data/repositories/students_repository_impl.h"
#include "support/await.h"
#include "support/fake_server.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

using namespace dersova;
using dersova::test::await;
using dersova::test::FakeResponse;
using dersova::test::FakeServer;

namespace {

// Runs student data through StudentDto on its own, then through StudentsRepositoryImpl over HTTP,
// and looks at the rows left in a temporary SQLite file. A repository test queues an answer,
// awaits the call, then compares the outcome, the last recorded request and the cached first
// names. Each such test builds its own Fixture, so no rows or queued answers pass between tests.
// The offline tests seed the database first, because with a closed port the local rows are the one
// source of an answer. Record ids and uuids come from the same small number: uuidN(7) ends in
// 000000000007 and belongs to the student with id 7.
QString uuidN(int n) { return QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')); }

QJsonObject studentJson(int n, const QString &first, const QString &last, const QJsonObject &extra = {})
{
    QJsonObject o{{"id", n}, {"uuid", uuidN(n)}, {"first_name", first}, {"last_name", last}};
    // insert() replaces a value already present, so extra can override the four base keys as well
    // as add new ones such as status.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        o.insert(it.key(), it.value());
    return o;
}

// Wraps items in the data and meta envelope of a list answer. A negative total stands for the item
// count: two items give 2, while passing 120 with the same two items gives 120, which lets a test
// tell the server's total from the size of the page.
QJsonObject page(const QJsonArray &items, int total = -1)
{
    return {{"data", items}, {"meta", QJsonObject{{"total", total < 0 ? int(items.size()) : total},
                                                   {"current_page", 1}, {"last_page", 1}, {"per_page", 50}}}};
}

// Sorted, so that comparisons don't depend on the order in which the repository returns the
// students.
QStringList names(const QList<Student> &students)
{
    QStringList out;
    for (const Student &s : students)
        out << s.firstName;
    out.sort();
    return out;
}

// A repository over the fake server (or, with online false, over a closed port and without
// retries) and a fresh database file.
struct Fixture {
    // Members are built in this order and each takes what it needs from those above: db needs the
    // path from dir, client the address from server, repo both api and db. Reordering them would
    // hand a constructor an object that doesn't exist yet. Destruction runs backwards, so db goes
    // before the directory that holds its file.
    FakeServer server;
    QTemporaryDir dir;
    AppDatabase db{dir.filePath("t.sqlite")};
    HttpClient client;
    StudentsApi api{client};
    StudentsRepositoryImpl repo{api, &db};

    // Retries are off in both modes, so a failed request comes back at once and doesn't use up an
    // answer queued for a later call. The fake server is built even when offline; the client just
    // isn't given its address.
    explicit Fixture(bool online = true)
        : client(online ? server.baseUrl()
                        : QUrl(QStringLiteral("http://127.0.0.1:%1/api/v1").arg(FakeServer::closedPort())),
                 nullptr, /*retries=*/false)
    {
    }

    // Reads the table directly instead of asking the repository, so the result is what was stored
    // and not what an offline fallback would return. The SELECT has no ORDER BY, hence the sort.
    QStringList cachedNames()
    {
        auto rows = await(db.run([](DatabaseSession &s) { return s.select("SELECT first_name FROM students"); }));
        QStringList out;
        for (const auto &r : *rows.value)
            out << r.value("first_name").toString();
        out.sort();
        return out;
    }
    // An empty phone or email stays unset instead of being stored as empty text. Status can't be
    // given here; a test that needs another one fills a Student itself and calls store().
    void seed(int n, const QString &first, const QString &last, const QString &phone = {}, const QString &email = {})
    {
        Student s;
        s.uuid = uuidN(n);
        s.firstName = first;
        s.lastName = last;
        if (!phone.isEmpty())
            s.phone = phone;
        if (!email.isEmpty())
            s.email = email;
        store(s);
    }
    // Goes around the repository, so a row can be put in place without any request. A failing
    // QVERIFY leaves just this helper: the test is recorded as failed, but the calling test
    // carries on with its next line.
    void store(const Student &s)
    {
        RecordCache<Student> cache(&db, StudentDto::record());
        QVERIFY(await(cache.upsertByUuid({s})).ok());
    }
};

// Gives the message when the outcome failed with an E, and a "<not ...>" text otherwise, so a
// single string comparison checks both the failure's class and its wording.
template<typename E, typename T>
QString failureMessage(const dersova::test::Outcome<T> &outcome)
{
    QString message = QStringLiteral("<not %1>").arg(typeid(E).name());
    // The template keyword is required because the type of outcome depends on T; without it the <
    // after errorAs would parse as a comparison.
    outcome.template errorAs<E>([&](const E &e) { message = e.message(); });
    return message;
}

} // namespace

// QTest runs each private slot as a test. A slot whose name ends in _data fills a table instead,
// and the slot without that ending then runs once per row with a value fetched for each column.
class TestStudentsRepository : public QObject {
    Q_OBJECT
private slots:
    // Missing or unknown values fall back instead of failing: no status reads as active, no
    // notify_parent as true, and the unlisted gender "other" as no gender. A discount sent as the
    // text "12.5" is still read as a number.
    void readDefaultsAndLenientNumbers()
    {
        const Student s = StudentDto::fromJson(
            {{"uuid", uuidN(1)}, {"first_name", "Ali"}, {"discount_percent", "12.5"}, {"gender", "other"},
             {"birth_date", "2010-05-04"}, {"created_at", "2025-01-02T10:00:00Z"}});
        QCOMPARE(s.status, StudentStatus::active);
        QCOMPARE(s.notifyParent, true);
        QCOMPARE(s.discountPercent, 12.5);
        QCOMPARE(s.gender, std::nullopt);
        QCOMPARE(s.birthDate, QDate(2010, 5, 4));
        QVERIFY(s.createdAt.has_value());
        // No key is required: even an empty object gives a student.
        QCOMPARE(StudentDto::fromJson({}).discountPercent, 0.0);
    }

    // Each row has a single key. Since an empty object reads without error, that key must be the
    // cause of the failure.
    void wrongTypeFailsTheRead_data()
    {
        QTest::addColumn<QJsonObject>("json");
        QTest::newRow("number as text") << QJsonObject{{"first_name", 5}};
        // Reading numbers from text has limits: "12.5" is accepted as a discount, but "7" is
        // refused as an id.
        QTest::newRow("text as id") << QJsonObject{{"id", "7"}};
        QTest::newRow("object as phone") << QJsonObject{{"phone", QJsonObject{}}};
        QTest::newRow("text as boolean") << QJsonObject{{"notify_parent", "yes"}};
        QTest::newRow("unreadable discount") << QJsonObject{{"discount_percent", "much"}};
    }
    void wrongTypeFailsTheRead()
    {
        QFETCH(QJsonObject, json);
        QVERIFY_THROWS_EXCEPTION(UnknownFailure, StudentDto::fromJson(json));
    }

    // By default toJson leaves unset fields out; with sendNull it writes them as null. So the
    // unset phone is missing from the first object and present as null in the second.
    void writeRules()
    {
        Student s;
        s.firstName = "Ali";
        s.lastName = "Aliyev";
        s.callmebotApikey = QString();
        QJsonObject created = StudentDto::toJson(s);
        QVERIFY(!created.contains("uuid"));
        QVERIFY(!created.contains("gender"));
        QVERIFY(!created.contains("callmebot_apikey"));
        QVERIFY(!created.contains("phone"));
        QCOMPARE(created.value("status").toString(), "active");
        QCOMPARE(created.value("notify_parent").toBool(), true);

        // An update clears what the form emptied; an empty key still means "keep".
        QJsonObject updated = StudentDto::toJson(s, StudentDto::Absent::sendNull);
        QVERIFY(updated.value("phone").isNull() && updated.contains("phone"));
        QVERIFY(updated.value("gender").isNull() && updated.contains("gender"));
        QVERIFY(!updated.contains("callmebot_apikey"));
        // A year below 1000 shows the padding: 987 has to be written as 0987 to keep the
        // four-digit year of the ISO form.
        s.birthDate = QDate(987, 3, 7);
        s.callmebotApikey = "1234567";
        updated = StudentDto::toJson(s, StudentDto::Absent::sendNull);
        QCOMPARE(updated.value("birth_date").toString(), "0987-03-07");
        QCOMPARE(updated.value("callmebot_apikey").toString(), "1234567");
    }

    // The column texts are checked as well as the values read back, since a mistake made the same
    // way in both directions would cancel out in a plain round trip.
    void mapperRoundTrip()
    {
        Student s;
        s.uuid = uuidN(3);
        s.firstName = "Ali";
        s.birthDate = QDate(2025, 3, 7);
        s.leaveDate = QDate(987, 1, 2);
        s.gender = Gender::female;
        s.status = StudentStatus::graduated;
        const Columns c = StudentDto::record().toColumns(s);
        QCOMPARE(c.value("birth_date").toString(), "2025-03-07");
        QCOMPARE(c.value("leave_date").toString(), "0987-01-02");
        QVERIFY(!c.contains("callmebot_apikey") && !c.contains("has_callmebot_apikey"));
        const Student back = StudentDto::record().fromColumns(c);
        QCOMPARE(back.birthDate, QDate(2025, 3, 7));
        QCOMPARE(back.leaveDate, QDate(987, 1, 2));
        QCOMPARE(back.gender, Gender::female);
        QCOMPARE(back.status, StudentStatus::graduated);
    }

    // Four reads share one database and build on each other: the cache holds Ali and Vali, then
    // Zaur as well, stays the same through the search, and ends with Orxan alone. Moving a step
    // changes what the later ones expect.
    void listSendsTheQueryAndKeepsTheCache()
    {
        Fixture f;
        f.server.enqueue("GET", "/students", FakeResponse::json(page({studentJson(1, "Ali", "A"), studentJson(2, "Vali", "B")}, 120)));
        auto all = await(f.repo.list(StudentsQuery{}));
        QVERIFY(all.ok());
        // The page has two items, so 120 can come from meta and not from counting.
        QCOMPARE(all.value->total, 120);
        QCOMPARE(all.value->items.size(), 2);
        const QUrlQuery q = f.server.lastRequest().query;
        // The whole query is compared, so an unset search or status sent as an empty parameter
        // would fail here too.
        QCOMPARE(q.toString(QUrl::FullyDecoded), "sort_by=created_at&sort_dir=desc&page=1&per_page=50");
        QCOMPARE(f.cachedNames(), QStringList({"Ali", "Vali"}));

        // A status read adds without removing.
        f.server.enqueue("GET", "/students", FakeResponse::json(page({studentJson(3, "Zaur", "C", {{"status", "frozen"}})})));
        QVERIFY(await(f.repo.list(StudentsQuery{}.copyWith({}, StudentStatus::frozen))).ok());
        QCOMPARE(f.server.lastRequest().query.queryItemValue("status"), "frozen");
        QCOMPARE(f.cachedNames(), QStringList({"Ali", "Vali", "Zaur"}));

        // A search is never cached; its text arrives exactly as typed.
        const QString typed = "50%_a&b+c'";
        f.server.enqueue("GET", "/students", FakeResponse::json(page({studentJson(4, "Nigar", "D")})));
        QVERIFY(await(f.repo.list(StudentsQuery{}.copyWith(typed))).ok());
        // FullyDecoded undoes the percent escapes before comparing. An & sent unescaped would end
        // the value early, leaving "50%_a".
        QCOMPARE(f.server.lastRequest().query.queryItemValue("search", QUrl::FullyDecoded), typed);
        QCOMPARE(f.cachedNames(), QStringList({"Ali", "Vali", "Zaur"}));

        // An unfiltered read replaces the copy.
        f.server.enqueue("GET", "/students", FakeResponse::json(page({studentJson(5, "Orxan", "E")})));
        QVERIFY(await(f.repo.list(StudentsQuery{})).ok());
        QCOMPARE(f.cachedNames(), QStringList({"Orxan"}));
    }

    // A row with an unusable uuid loses just its own place in the cache. The caller still gets
    // both students, and Ali is stored although the row after his is bad.
    void badRowIsLeftOutOfTheCache()
    {
        Fixture f;
        QJsonObject bad = studentJson(2, "Bad", "Uuid");
        bad["uuid"] = "short";
        f.server.enqueue("GET", "/students", FakeResponse::json(page({studentJson(1, "Ali", "A"), bad})));
        auto r = await(f.repo.list(StudentsQuery{}));
        QVERIFY(r.ok());
        QCOMPARE(r.value->items.size(), 2);
        QCOMPARE(f.cachedNames(), QStringList({"Ali"}));
    }

    // The first two rows are refusals: the 403 without a message gets a fixed text, the 401 keeps
    // the server's words. The last two are 200 answers that can't be read, and their message ends
    // with the offending key in brackets.
    void refusedOrMalformedAnswersBecomeFailures_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QString>("failureClass");
        QTest::addColumn<QString>("message");
        QTest::newRow("403 without data") << FakeResponse::json(403, QJsonObject{}) << "ForbiddenFailure"
                                          << "Bu əməliyyat üçün icazə yoxdur";
        QTest::newRow("401 with message") << FakeResponse::error(401, "Sessiya bitib") << "AuthFailure" << "Sessiya bitib";
        QTest::newRow("missing data") << FakeResponse::json(200, QJsonObject{{"items", QJsonArray{}}})
                                      << "UnknownFailure" << "Serverdən gələn cavab düzgün formatda deyil (data)";
        QTest::newRow("wrong member type")
            << FakeResponse::json(200, page({QJsonObject{{"uuid", uuidN(1)}, {"first_name", 5}}}))
            << "UnknownFailure" << "Serverdən gələn cavab düzgün formatda deyil (first_name)";
    }
    void refusedOrMalformedAnswersBecomeFailures()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(QString, failureClass);
        QFETCH(QString, message);
        Fixture f;
        // The seeded row must neither be returned in place of the failure nor be lost. The cache
        // answers when the server can't be reached, not when it refuses.
        f.seed(1, "Cached", "Row");
        f.server.enqueue("GET", "/students", answer);
        auto r = await(f.repo.list(StudentsQuery{}));
        QString got;
        // Failure matches all the classes in the table, and className() then tells which one it
        // was.
        QVERIFY(r.errorAs<Failure>([&](const Failure &e) { got = e.className() + ": " + e.message(); }));
        QCOMPARE(got, failureClass + ": " + message);
        QCOMPARE(f.cachedNames(), QStringList({"Cached"}));
    }

    void offlineSearchUsesTheCache_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("expected");
        // The text may stand anywhere in the name and in either case, so "ali" finds Ali and also
        // Vali_x.
        QTest::newRow("first name") << "ali" << QStringList({"Ali", "Vali_x"});
        QTest::newRow("last name") << "Həsən" << QStringList({"Nigar"});
        QTest::newRow("phone") << "5012" << QStringList({"Vali_x"});
        QTest::newRow("email") << "orxan@" << QStringList({"Zaur"});
        // Taken as LIKE wildcards, _ and % would match all five seeded students. As plain
        // characters they occur once each, in the name Vali_x and in the address orxan@100%.az.
        QTest::newRow("underscore is literal") << "_" << QStringList({"Vali_x"});
        QTest::newRow("percent is literal") << "%" << QStringList({"Zaur"});
        // Pasted into the SQL text, the apostrophe would end the string literal after the O.
        QTest::newRow("quote is bound") << "O'Neil" << QStringList({"Orla"});
        QTest::newRow("no match") << "qqq" << QStringList();
    }
    void offlineSearchUsesTheCache()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, expected);
        Fixture f(/*online=*/false);
        f.seed(1, "Ali", "Məmmədov");
        f.seed(2, "Nigar", "Həsənova");
        f.seed(3, "Vali_x", "Quliyev", "+994501234567");
        f.seed(4, "Zaur", "Bəy", {}, "orxan@100%.az");
        f.seed(5, "Orla", "O'Neil");
        auto r = await(f.repo.list(StudentsQuery{}.copyWith(search)));
        // When nothing matches locally, the network failure itself comes back, not a successful
        // page with no items.
        if (expected.isEmpty()) {
            QCOMPARE(failureMessage<NetworkFailure>(r), "Şəbəkə xətası");
            return;
        }
        QVERIFY(r.ok());
        QCOMPARE(names(r.value->items), expected);
        // Offline there is no meta to read, so total is the number of local matches.
        QCOMPARE(r.value->total, int(expected.size()));
        // A search must leave the local copy alone: all five rows remain, whichever of them
        // matched.
        QCOMPARE(f.cachedNames().size(), 5);
    }

    // Ali keeps the default status, active, so the filter has a row to leave out.
    void offlineStatusFilter()
    {
        Fixture f(false);
        f.seed(1, "Ali", "A");
        Student frozen;
        frozen.uuid = uuidN(2);
        frozen.firstName = "Vali";
        frozen.status = StudentStatus::frozen;
        f.store(frozen);
        auto r = await(f.repo.list(StudentsQuery{}.copyWith({}, StudentStatus::frozen)));
        QVERIFY(r.ok());
        QCOMPARE(names(r.value->items), QStringList({"Vali"}));
    }

    void changesGoToTheServerAndTheCache()
    {
        Fixture f;
        Student s;
        s.uuid = uuidN(7);
        s.firstName = "Ali";
        s.lastName = "Aliyev";
        f.server.enqueue("POST", "/students", FakeResponse::json(201, QJsonObject{{"data", studentJson(7, "Ali", "Aliyev")}}));
        auto created = await(f.repo.create(s));
        QVERIFY(created.ok());
        // The student passed in had no id set, so 7 comes from the server's answer.
        QCOMPARE(created.value->id, 7);
        // The uuid chosen by the caller is sent along, and it then serves as the key in the update
        // and delete paths.
        QCOMPARE(f.server.lastRequest().json().toObject().value("uuid").toString(), uuidN(7));
        QCOMPARE(f.cachedNames(), QStringList({"Ali"}));

        // Both answers wait on the same method and path and are handed out in the order queued:
        // the first update gets the 404, the second the 422. The 404 has an empty message, so the
        // fixed "not found" text appears.
        f.server.enqueue("PUT", "/students/" + uuidN(7), FakeResponse::error(404, QString()));
        f.server.enqueue("PUT", "/students/" + uuidN(7),
                         FakeResponse::error(422, "x", QJsonObject{{"email", QJsonArray{"a", "b"}}}));
        QCOMPARE(failureMessage<NotFoundFailure>(await(f.repo.update(s))), "Tələbə tapılmadı");
        auto invalid = await(f.repo.update(s));
        FieldErrors errors;
        QVERIFY(invalid.errorAs<ValidationFailure>([&](const ValidationFailure &e) { errors = e.errors(); }));
        QCOMPARE(errors.value("email"), QStringList({"a", "b"}));

        f.server.enqueue("DELETE", "/students/" + uuidN(7), FakeResponse::json(200, QJsonObject{}));
        QVERIFY(await(f.repo.remove(uuidN(7))).ok());
        // The row that create() stored leaves the cache once the server has confirmed the delete.
        QCOMPARE(f.cachedNames(), QStringList());
    }
};

// Starts a QCoreApplication, which gives the network code an event loop without needing a display.
// The .moc include after it is needed because a class with Q_OBJECT is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestStudentsRepository)
#include "tst_students_repository.moc"
