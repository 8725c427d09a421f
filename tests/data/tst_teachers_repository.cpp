// Teachers: the wire reader and writer, and the repository against a scripted server (its list
// query, its failure table, the CV upload and removal).
#include "data/remote/api_client.h"
#include "data/remote/dto/teacher_dto.h"
#include "data/remote/endpoints/teachers_api.h"
#include "data/repositories/teachers_repository_impl.h"
#include "support/await.h"
#include "support/fake_server.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

using namespace dersova;
using dersova::test::await;
using dersova::test::FakeResponse;
using dersova::test::FakeServer;

// Checks how a teacher is read from and written to JSON, then what the repository sends to a
// scripted server and makes of its answers. Each repository test builds a Fixture, sets an answer
// for a method and path, awaits one call and compares the outcome or the recorded request.
// Failures are compared as one "class: message" text. There is no database here, so an unreachable
// server always ends in a failure. The metatype declaration lets a FakeResponse be a column in a
// QTest table, and it has to stay outside any namespace.
Q_DECLARE_METATYPE(dersova::test::FakeResponse)

namespace {

// Pads n with zeros to twelve digits, so uuidN(1) ends in 000000000001. Records and request paths
// both use it, which keeps them in step.
QString uuidN(int n) { return QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')); }

// Holds just the id, uuid and names; what a test cares about comes in through extra, which is
// applied last and would win over a base key.
QJsonObject teacherJson(int n, const QJsonObject &extra = {})
{
    QJsonObject o{{"id", n}, {"uuid", uuidN(n)}, {"first_name", "Kamran"}, {"last_name", "Əlizadə"}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        o.insert(it.key(), it.value());
    return o;
}

// The members are built from top to bottom, each from the one above it, so their order has to
// stay: client asks server for its address, api takes client, repo takes api.
struct Fixture {
    FakeServer server;
    HttpClient client;
    TeachersApi api{client};
    TeachersRepositoryImpl repo{api};

    // With online false the address has the same shape but a port where nothing listens, so
    // requests fail at the connection. Retries are off either way, and a failure therefore comes
    // back after one attempt.
    explicit Fixture(bool online = true)
        : client(online ? server.baseUrl()
                        : QUrl(QStringLiteral("http://127.0.0.1:%1/api/v1").arg(FakeServer::closedPort())),
                 nullptr, /*retries=*/false)
    {
    }
};

// Asks for the base class Failure, so any failure is described by its own class name and message.
// A success gives "<no failure>", which can't equal an expected text by accident.
template<typename T>
QString failureText(const dersova::test::Outcome<T> &outcome)
{
    QString text = QStringLiteral("<no failure>");
    outcome.template errorAs<Failure>([&](const Failure &e) { text = e.className() + ": " + e.message(); });
    return text;
}

} // namespace

// Slots ending in _data fill the table for the slot of the same name, which QTest then runs once
// per row.
class TestTeachersRepository : public QObject {
    Q_OBJECT
private slots:
    // Covers values that are odd but still readable: the unknown status "retired" becomes active,
    // a missing salary type hourly, a null salary 0, and a hire date with a time keeps its date
    // part.
    void readDefaultsAndLenientValues()
    {
        const Teacher t = TeacherDto::fromJson(teacherJson(1, {{"status", "retired"}, {"hourly_rate", "12.5"},
                                                               {"monthly_salary", QJsonValue::Null}, {"rating", "4.5"},
                                                               {"hire_date", "2021-09-01T00:00:00Z"},
                                                               {"subjects", QJsonArray{QJsonObject{{"id", 3}, {"name", "Fizika"}},
                                                                                       QJsonObject{{"name", "Adsız"}},
                                                                                       QJsonObject{{"id", "5"}},
                                                                                       QJsonObject{{"id", 2.5}},
                                                                                       QJsonObject{{"id", 1}}}}}));
        QCOMPARE(t.status, TeacherStatus::active);
        QCOMPARE(t.salaryType, SalaryType::hourly);
        QCOMPARE(t.hourlyRate, 12.5);
        QCOMPARE(t.monthlySalary, 0.0);
        QCOMPARE(t.rating, 4.5);
        QCOMPARE(t.hireDate, QDate(2021, 9, 1));
        // Five subjects go in and three ids come out, in the order sent. The entry with just a
        // name has no id to keep.
        QCOMPARE(t.subjectIds, QList<qint64>({3, 5, 1}));  // an id sent as text kept, a fraction skipped
        QCOMPARE(t.hasCallmebotApikey, false);
        QCOMPARE(t.fullName(), "Kamran Əlizadə");

        // Known values must get through, otherwise the defaults checked above could hide a reader
        // that ignores these keys.
        const Teacher other = TeacherDto::fromJson(teacherJson(1, {{"status", "left"}, {"salary_type", "mixed"}, {"subjects", QJsonValue::Null}}));
        QCOMPARE(other.status, TeacherStatus::left);
        QCOMPARE(other.salaryType, SalaryType::mixed);
        QVERIFY(other.subjectIds.isEmpty());
        // A null list counts as empty, but text where the list belongs fails the whole read.
        QVERIFY_THROWS_EXCEPTION(UnknownFailure, TeacherDto::fromJson(teacherJson(1, {{"subjects", "Fizika"}})));
        QCOMPARE(TeacherDto::fromJson(teacherJson(1, {{"hourly_rate", "çox"}})).hourlyRate, 0.0);  // unusable: 0
    }

    // Starts from a record as the server sends it, with file paths, account link and rating filled
    // in. That gives the later checks meaning: those fields are left out although they have
    // values.
    void writeRules()
    {
        Teacher t = TeacherDto::fromJson(teacherJson(1, {{"cv_path", "cv/a.pdf"}, {"photo_path", "teachers/a.png"},
                                                        {"user_id", 9}, {"rating", 4.8}, {"has_callmebot_apikey", true},
                                                        {"phone", "+994501112233"}}));
        // An empty uuid is left out of the JSON, not sent as empty text.
        t.uuid.clear();
        t.birthDate = QDate(1987, 3, 5);
        t.hourlyRate = 12.5;
        t.subjectIds = {4, 2};
        QJsonObject created = TeacherDto::toJson(t);
        QVERIFY(!created.contains("uuid"));
        QVERIFY(!created.contains("callmebot_apikey"));
        // hire_date was never set, and without sendNull an unset field is omitted.
        QVERIFY(!created.contains("hire_date"));
        QCOMPARE(created.value("birth_date").toString(), "1987-03-05");
        QCOMPARE(created.value("hourly_rate").toDouble(), 12.5);
        QCOMPARE(created.value("subject_ids").toArray(), QJsonArray({4, 2}));
        // Paths the file endpoints manage, the account link and the server's own values never go.
        for (const char *key : {"cv_path", "photo_path", "user_id", "rating", "has_callmebot_apikey", "subjects", "id"})
            QVERIFY2(!created.contains(key), key);

        // An update clears what the form emptied; an empty key still means "keep".
        t.phone.reset();
        t.callmebotApikey = QString();
        t.subjectIds.clear();
        QJsonObject updated = TeacherDto::toJson(t, Absent::sendNull);
        QVERIFY(updated.contains("phone") && updated.value("phone").isNull());
        QVERIFY(!updated.contains("callmebot_apikey"));
        QVERIFY(!updated.contains("cv_path"));
        QCOMPARE(updated.value("subject_ids").toArray(), QJsonArray());
        t.callmebotApikey = "1234567";
        QCOMPARE(TeacherDto::toJson(t, Absent::sendNull).value("callmebot_apikey").toString(), "1234567");
    }

    void listSendsTheQueryAndReadsThePage()
    {
        Fixture f;
        const QJsonObject answer{{"data", QJsonArray{teacherJson(1), teacherJson(2)}},
                                 {"meta", QJsonObject{{"total", 73}, {"current_page", 1}, {"last_page", 2}, {"per_page", 50}}}};
        // One on() answer serves all three list calls below, whatever their query; an enqueued
        // answer would cover one call.
        f.server.on("GET", "/teachers", FakeResponse::json(answer));
        auto r = await(f.repo.list(TeachersQuery{}));
        QVERIFY(r.ok());
        QCOMPARE(r.value->items.size(), 2);
        QCOMPARE(r.value->total, 73);
        // 73 teachers at 50 a page make two pages. Both numbers are read from meta, as the page
        // itself has two items.
        QCOMPARE(r.value->lastPage, 2);
        QCOMPARE(f.server.lastRequest().query.toString(QUrl::FullyDecoded), "sort_by=created_at&sort_dir=desc&page=1&per_page=50");

        const QString typed = "Əli & 50%+";
        // The text has characters with a meaning in a query: an & sent unescaped would cut the
        // search off after "Əli ".
        QVERIFY(await(f.repo.list(TeachersQuery{}.copyWith(typed, TeacherStatus::left))).ok());
        QCOMPARE(f.server.lastRequest().query.queryItemValue("search", QUrl::FullyDecoded), typed);
        QCOMPARE(f.server.lastRequest().query.queryItemValue("status"), "left");
        // Cleared filters leave their keys out.
        QVERIFY(await(f.repo.list(TeachersQuery{}.copyWith(typed, TeacherStatus::left).copyWith("  ", {}, false, true))).ok());
        // A search of two spaces counts as no search, so the key is dropped and not sent blank.
        QVERIFY(!f.server.lastRequest().query.hasQueryItem("search"));
        QVERIFY(!f.server.lastRequest().query.hasQueryItem("status"));
    }

    // Each row pairs an answer with the failure it must become. The 422 and 401 rows with a
    // message keep the server's words, the bare 403, 404 and 422 get fixed texts, and 409 ends as
    // the unknown error.
    void failuresFollowTheTeachersTable_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QString>("failure");
        // The database text in a 500 must not reach the user; a general server error is shown in
        // its place.
        QTest::newRow("500 keeps its own text") << FakeResponse::error(500, "SQLSTATE[42S22]") << "ServerFailure: Server xətası";
        QTest::newRow("422 message") << FakeResponse::error(422, "Ad mütləqdir.", {{"first_name", QJsonArray{"Ad mütləqdir."}}})
                                     << "ValidationFailure: Ad mütləqdir.";
        QTest::newRow("422 bare") << FakeResponse::json(422, QJsonObject{}) << "ValidationFailure: Yanlış məlumat";
        QTest::newRow("404") << FakeResponse::json(404, QJsonObject{}) << "NotFoundFailure: Müəllim tapılmadı";
        QTest::newRow("403") << FakeResponse::json(403, QJsonObject{}) << "ForbiddenFailure: Bu əməliyyat üçün icazə yoxdur";
        QTest::newRow("401 message") << FakeResponse::error(401, "Sessiya bitib") << "AuthFailure: Sessiya bitib";
        QTest::newRow("409") << FakeResponse::json(409, QJsonObject{}) << "UnknownFailure: Naməlum xəta";
    }
    // Goes through update(), so the 404 row can show the text for a missing teacher.
    void failuresFollowTheTeachersTable()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(QString, failure);
        Fixture f;
        f.server.on("PUT", "/teachers/" + uuidN(1), answer);
        auto r = await(f.repo.update(TeacherDto::fromJson(teacherJson(1))));
        QCOMPARE(failureText(r), failure);
        // True for the one row that carries field errors. The bare 422 has the same class, but its
        // message starts with "Yanlış".
        if (failure.startsWith("ValidationFailure: Ad")) {
            FieldErrors errors;
            QVERIFY(r.errorAs<ValidationFailure>([&](const ValidationFailure &e) { errors = e.errors(); }));
            QCOMPARE(errors.value("first_name"), QStringList({"Ad mütləqdir."}));
        }
    }

    // This repository is built from the API alone, so with no connection there are no stored rows
    // to answer with.
    void unreachableServerIsANetworkFailure()
    {
        Fixture f(/*online=*/false);
        QCOMPARE(failureText(await(f.repo.list(TeachersQuery{}))), "NetworkFailure: Şəbəkə xətası");
    }

    // Uploading and removing both answer with the whole teacher, and cvPath is taken from that
    // answer: "cv/new.pdf" after the upload, unset after the removal because the record then has
    // no cv_path.
    void cvUploadAndRemovalAnswerTheStoredRecord()
    {
        Fixture f;
        QTemporaryDir dir;
        const QString path = dir.filePath("Kamran CV.pdf");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("%PDF-1.4\n") + QByteArray(200000, 'x'));
        // Closing writes out what QFile still buffers, so the upload reads the complete file from
        // its path.
        file.close();
        f.server.enqueue("POST", "/teachers/" + uuidN(1) + "/cv",
                         FakeResponse::json(QJsonObject{{"data", teacherJson(1, {{"cv_path", "cv/new.pdf"}})}}));
        // The progress callback captures these by reference, so they have to outlive the awaited
        // upload. They end up holding its last report.
        qint64 lastSent = 0, lastTotal = 0;
        auto uploaded = await(f.repo.uploadCv(uuidN(1), path, [&](qint64 sent, qint64 total) {
            lastSent = sent;
            lastTotal = total;
        }));
        QVERIFY(uploaded.ok());
        QCOMPARE(uploaded.value->cvPath, "cv/new.pdf");
        const auto *part = f.server.lastRequest().part("cv");
        QVERIFY(part);
        // The name sent is the file's own name without the directory, and its space is kept.
        QCOMPARE(part->fileName, "Kamran CV.pdf");
        QVERIFY(part->data.startsWith("%PDF-1.4"));
        QVERIFY(lastTotal > 200000);
        // The last report has to reach the total, or a progress bar would stop short of the end.
        QCOMPARE(lastSent, lastTotal);

        f.server.enqueue("DELETE", "/teachers/" + uuidN(1) + "/cv", FakeResponse::json(QJsonObject{{"data", teacherJson(1)}}));
        auto removed = await(f.repo.removeCv(uuidN(1)));
        QVERIFY(removed.ok());
        QCOMPARE(removed.value->cvPath, std::nullopt);

        // The server's refusal keeps its words; a file over the limit is refused before sending.
        f.server.enqueue("POST", "/teachers/" + uuidN(1) + "/cv",
                         FakeResponse::error(422, "Yalnız PDF, DOC və ya DOCX faylı yükləyin.", {{"cv", QJsonArray{"x"}}}));
        // An empty callback is accepted, so a caller that doesn't show progress needn't supply
        // one.
        QCOMPARE(failureText(await(f.repo.uploadCv(uuidN(1), path, {}))),
                 "ValidationFailure: Yalnız PDF, DOC və ya DOCX faylı yükləyin.");
        // One byte over the limit is the smallest size that must be refused. Resizing gets there
        // without writing that much data.
        QVERIFY(file.resize(TeachersRepositoryImpl::kMaxCvBytes + 1));
        const int before = f.server.requestCount();
        QCOMPARE(failureText(await(f.repo.uploadCv(uuidN(1), path, {}))), "ValidationFailure: CV faylı 10 MB-dan böyük ola bilməz.");
        // An unchanged count shows that the refusal came before any request. It has the same class
        // as the server's 422, so a caller can handle both alike.
        QCOMPARE(f.server.requestCount(), before);
    }
};

// A console main with a QCoreApplication is enough: the network code needs an event loop but no
// window. The .moc include below belongs to the Q_OBJECT class defined in this .cpp file.
QTEST_GUILESS_MAIN(TestTeachersRepository)
#include "tst_teachers_repository.moc"
