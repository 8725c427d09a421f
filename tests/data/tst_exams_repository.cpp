// The exams repository against a scripted server: the list's query and reading, the bodies of the
// writes, the forced delete, the grade sheet (a stored 87.5 kept exactly) and its save, and the
// status check on the reads.
#include "core/errors/failures.h"
#include "data/remote/api_client.h"
#include "data/remote/endpoints/exams_api.h"
#include "data/repositories/exams_repository_impl.h"
#include "support/await.h"
#include "support/fake_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace dersova;
using dersova::test::await;
using dersova::test::outcomeText;
using dersova::test::FakeResponse;
using dersova::test::FakeServer;

namespace {

// Exams are read and written through the real client and API classes while a fake server plays
// back prepared answers and records what it was asked. The read tests look at how the JSON turns
// into exams and grade rows, including missing, oddly typed and unreadable values. The write tests
// compare the recorded request, with its query, and the compact body against exact text. Answers
// must be registered before the call, and the tables of the _data functions feed the tests named
// after them.
const QString kUuid = QStringLiteral("00000000-0000-4000-8000-00000000000e");

// Declaration order is construction order: the server has to exist before the client can ask for
// its address, and the API and repository follow from there.
struct Fixture {
    FakeServer server;
    HttpClient client{server.baseUrl(), nullptr, /*retries=*/false};
    ExamsApi api{client};
    ExamsRepositoryImpl repository{api};

    QString lastBody() const
    {
        // A request without a JSON object gives "{}", which is what the delete rows expect. The
        // keys come out in alphabetical order.
        return QString::fromUtf8(QJsonDocument(server.lastRequest().json().toObject()).toJson(QJsonDocument::Compact));
    }
    // The query is added only when there is one, so a plain delete reads "DELETE /exams/<uuid>"
    // and a forced one ends in "?force=1".
    QString lastRequest() const
    {
        const auto &r = server.lastRequest();
        QString text = QString::fromLatin1(r.method) + ' ' + r.routePath;
        if (!r.query.isEmpty())
            text += '?' + r.query.toString();
        return text;
    }
};

// The title has blanks around it and the description is nothing but blanks, so each write made
// from this exam also shows the tidying: a trimmed title and a null description.
Exam anExam()
{
    Exam e;
    e.uuid = kUuid;
    e.title = "  May aralıq imtahanı ";
    e.type = "final";
    e.examDate = QDate(2025, 5, 20);
    e.maxScore = 50;
    e.groupId = 4;
    e.description = "  ";
    return e;
}

} // namespace

class TestExamsRepository : public QObject {
    Q_OBJECT
private slots:
    void listIsAskedForAndRead()
    {
        Fixture f;
        // The two exams cover different cases. The first has its maximum score as text and two
        // group ids that disagree, 4 and 9; the second has no maximum score, an unknown type and a
        // date that can't be read.
        f.server.on("GET", "/exams", FakeResponse::json(QJsonObject{{"data", QJsonArray{
            QJsonObject{{"uuid", "a"}, {"title", "Final"}, {"type", "final"}, {"exam_date", "2025-03-05"}, {"max_score", "80"},
                        {"grades_count", 2}, {"group", QJsonObject{{"id", 4}, {"name", "Fizika B2"}}}, {"group_id", 9},
                        {"subject", QJsonObject{{"name", "Fizika"}}}},
            QJsonObject{{"uuid", "b"}, {"type", "oral"}, {"exam_date", "sabah"}, {"group_id", 9}}}}}));
        ExamsQuery query;
        // The scripted answer ignores these filters, and an "oral" exam still comes back for
        // "quiz": narrowing the list is left to the server.
        query.groupId = 4;
        query.type = "quiz";
        auto page = await(f.repository.list(query));
        QVERIFY2(page.ok(), qPrintable(outcomeText(page)));
        // per_page=100 is not set by this test; it is added on the way to the server.
        QCOMPARE(f.lastRequest(), "GET /exams?per_page=100&group_id=4&type=quiz");
        const Exam &first = page.value->items.at(0);
        QCOMPARE(first.groupId, std::optional<qint64>(4));  // "group" wins over "group_id"
        QCOMPARE(first.groupName, std::optional<QString>("Fizika B2"));
        QCOMPARE(first.subjectName, std::optional<QString>("Fizika"));
        QCOMPARE(first.maxScore, 80.0);
        QCOMPARE(first.gradesCount, 2);
        QCOMPARE(first.examDate, std::optional<QDate>(QDate(2025, 3, 5)));
        const Exam &second = page.value->items.at(1);
        // Without a "group" object the plain "group_id" is used.
        QCOMPARE(second.groupId, std::optional<qint64>(9));
        QVERIFY(!second.examDate.has_value());
        QCOMPARE(second.examDateText, "sabah");  // kept for the card
        // The second exam carries no "max_score", and 100 stands in for it.
        QCOMPARE(second.effectiveMaxScore(), 100.0);
        // A type without a label of its own is shown as the server wrote it.
        QCOMPARE(examTypeLabel(second.type), "oral");
    }

    // A successful list answer without "data" is an empty list; "data" of another shape is not.
    void listEnvelope_data()
    {
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QString>("read");
        QTest::newRow("no data") << QJsonObject{} << "0 exams";
        // An explicit null counts the same as a missing key. Text under "data", in the last row,
        // is refused as a malformed answer.
        QTest::newRow("data null") << QJsonObject{{"data", QJsonValue::Null}} << "0 exams";
        QTest::newRow("no data, meta kept") << QJsonObject{{"meta", QJsonObject{{"total", 0}}}} << "0 exams";
        QTest::newRow("one exam") << QJsonObject{{"data", QJsonArray{QJsonObject{{"uuid", "a"}}}}} << "1 exams";
        QTest::newRow("data as text")
            << QJsonObject{{"data", "x"}} << "UnknownFailure: Serverdən gələn cavab düzgün formatda deyil (data)";
    }

    void listEnvelope()
    {
        QFETCH(QJsonObject, body);
        QFETCH(QString, read);
        Fixture f;
        f.server.on("GET", "/exams", FakeResponse::json(body));
        auto page = await(f.repository.list(ExamsQuery{}));
        // Success and failure are both turned into text, so one column can describe either. The
        // number is not matched to the noun, hence "1 exams" in the table.
        QCOMPARE(page.ok() ? QStringLiteral("%1 exams").arg(page.value->items.size()) : outcomeText(page), read);
    }

    void writes_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("body");
        // A blank description is sent as null even for a new exam. The maximum score of 50 is
        // written without decimals.
        QTest::newRow("create carries the group") << "create" << "POST /exams"
            << R"({"description":null,"exam_date":"2025-05-20","group_id":4,"max_score":50,"title":"May aralıq imtahanı","type":"final"})";
        // The same exam has group 4, yet the body of an update has no "group_id". Its uuid goes
        // only into the path.
        QTest::newRow("update leaves the group") << "update" << "PUT /exams/" + kUuid
            << R"({"description":null,"exam_date":"2025-05-20","max_score":50,"title":"May aralıq imtahanı","type":"final"})";
        QTest::newRow("delete without grades") << "remove" << "DELETE /exams/" + kUuid << "{}";
        // The force flag travels in the query; the body stays empty as in the plain delete.
        QTest::newRow("delete with grades is forced") << "force" << "DELETE /exams/" + kUuid + "?force=1" << "{}";
    }

    void writes()
    {
        QFETCH(QString, operation);
        QFETCH(QString, request);
        QFETCH(QString, body);
        Fixture f;
        // One pattern serves the create, the update and both deletes. The last branch below
        // handles "remove" and "force" together and derives the flag from the operation's name.
        f.server.on("*", "/exams*", FakeResponse::json(QJsonObject{{"message", "ok"}}));  // no "data": not read
        const Exam e = anExam();
        dersova::test::Outcome<void> done;
        if (operation == "create")
            done = await(f.repository.create(e));
        else if (operation == "update")
            done = await(f.repository.update(e));
        else
            done = await(f.repository.remove(e.uuid, operation == "force"));
        QVERIFY2(done.ok(), qPrintable(outcomeText(done)));
        QCOMPARE(f.lastRequest(), request);
        QCOMPARE(f.lastBody(), body);
    }

    void gradesAreReadAndSavedExactly()
    {
        Fixture f;
        // The scores arrive as a number, as text and not at all. The first two must give the exact
        // value, and the third must stay without a score, not become 0.
        f.server.on("GET", "/exams/" + kUuid + "/students", FakeResponse::json(QJsonObject{{"data", QJsonObject{{"students", QJsonArray{
            QJsonObject{{"student_id", 7}, {"full_name", "Aysel Əliyeva"}, {"score", 87.5}, {"feedback", "Yaxşı"}, {"grade_id", 3}},
            QJsonObject{{"student_id", 8}, {"full_name", "Kamran Quliyev"}, {"score", "92.25"}},
            QJsonObject{{"student_id", 9}}}}}}}));
        auto rows = await(f.repository.gradeSheet(kUuid));
        QVERIFY2(rows.ok(), qPrintable(outcomeText(rows)));
        QCOMPARE(rows.value->size(), 3);
        QCOMPARE(rows.value->at(0).score, std::optional<double>(87.5));
        // The text shown must keep the half point too: 87.5, not 88.
        QCOMPARE(scoreText(*rows.value->at(0).score), "87.5");
        QCOMPARE(rows.value->at(0).gradeId, std::optional<qint64>(3));
        QCOMPARE(rows.value->at(1).score, std::optional<double>(92.25));
        QVERIFY(!rows.value->at(2).score.has_value());

        f.server.on("POST", "/grades/bulk", FakeResponse::json(QJsonObject{{"message", "3 qiymət saxlandı"}}));
        // The first feedback is to be trimmed, the second is only blanks and the third is absent;
        // the last two are both left out of the body. A missing score is treated differently: it
        // is sent as null.
        const QList<GradeEntry> grades{{7, 87.5, QString(" Yaxşı ")}, {8, 92.25, QString("  ")}, {9, std::nullopt, std::nullopt}};
        auto saved = await(f.repository.saveGrades(kUuid, grades));
        QVERIFY2(saved.ok(), qPrintable(outcomeText(saved)));
        // The value is itself optional: the outer part belongs to the outcome, the inner one is
        // the server's message.
        QCOMPARE(*saved.value, std::optional<QString>("3 qiymət saxlandı"));
        QCOMPARE(f.lastBody(), QString(R"({"exam_uuid":"%1","grades":[{"feedback":"Yaxşı","score":87.5,"student_id":7},)"
                                       R"({"score":92.25,"student_id":8},{"score":null,"student_id":9}]})").arg(kUuid));
    }

    // A refusal of either read is a failure to show, never an empty list.
    void refusedReadsAreFailures_data()
    {
        QTest::addColumn<bool>("sheet");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("failure");
        // The list keeps the server's words for both 403 and 401, but only the 403 has a failure
        // class of its own here.
        QTest::newRow("list 403") << false << 403 << "ForbiddenFailure: Yalnız öz qruplarınız";
        QTest::newRow("list 401") << false << 401 << "UnknownFailure: Yalnız öz qruplarınız";
        QTest::newRow("grade sheet 404") << true << 404 << "NotFoundFailure: Yalnız öz qruplarınız";
        // For a server fault the words sent with the answer are dropped in favour of a general
        // text, unlike the 404 above.
        QTest::newRow("grade sheet 500") << true << 500 << "ServerFailure: Server xətası";
    }

    void refusedReadsAreFailures()
    {
        QFETCH(bool, sheet);
        QFETCH(int, status);
        QFETCH(QString, failure);
        Fixture f;
        // The pattern covers both /exams and /exams/<uuid>/students, so the same line refuses
        // either read.
        f.server.on("GET", "/exams*", FakeResponse::error(status, "Yalnız öz qruplarınız"));
        // QCOMPARE expands to a single statement, so the if and else work without braces.
        if (sheet)
            QCOMPARE(outcomeText(await(f.repository.gradeSheet(kUuid))), failure);
        else
            QCOMPARE(outcomeText(await(f.repository.list(ExamsQuery{}))), failure);
    }

    void refusedCreateKeepsFieldErrors()
    {
        Fixture f;
        // The title in anExam is not empty, so the request goes out and the refusal comes from the
        // server. Its error has to arrive under the same "title" key.
        f.server.on("POST", "/exams", FakeResponse::error(422, "Başlıq mütləqdir", {{"title", QJsonArray{"Başlıq mütləqdir"}}}));
        auto done = await(f.repository.create(anExam()));
        QVERIFY(done.errorAs<ValidationFailure>([](const ValidationFailure &v) {
            QCOMPARE(v.errors().value("title"), QStringList{"Başlıq mütləqdir"});
        }));
    }
};

// QCoreApplication is enough here, since the tests need an event loop for the network but no
// window.
QTEST_GUILESS_MAIN(TestExamsRepository)
#include "tst_exams_repository.moc"
