// The attendance repository against a scripted server: the sheet's request and reading (unmarked
// rows, an unknown status, unreadable times), a malformed sheet, the bulk body, and the failures
// of both calls.
#include "core/errors/failures.h"
#include "data/remote/api_client.h"
#include "data/remote/endpoints/attendance_api.h"
#include "data/repositories/attendance_repository_impl.h"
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

// Each member takes the one above it, so declaration order is the build order: the server must
// exist before baseUrl() is read, and the repository is destroyed before the api, client and
// server it was built over. Retries are switched off, so a scripted 500 or dropped connection is
// the final outcome of a call.
struct Fixture {
    FakeServer server;
    HttpClient client{server.baseUrl(), nullptr, /*retries=*/false};
    AttendanceApi api{client};
    AttendanceRepositoryImpl repository{api};
};

// The id also makes the uuid, so id 7 gives "u7". A JSON null status is written as null, while an
// Undefined one leaves the key out of the row.
QJsonObject row(int id, const QString &first, const QJsonValue &status)
{
    QJsonObject r{{"student", QJsonObject{{"id", id}, {"uuid", QString("u%1").arg(id)}, {"first_name", first},
                                          {"last_name", "Əliyev"}, {"phone", "+994501112233"}}}};
    if (!status.isUndefined())
        r.insert("status", status);
    return r;
}

// Holds one reading case per student: 7 has a null status, 8 a known status with a note and a
// readable time, 9 an unknown status and a time that is no date. No teacher is given, and
// sheetIsAskedForAndRead relies on that. Malformed sheets are made from this body too, so it has
// to stay valid as a whole.
QJsonObject sheetBody()
{
    QJsonObject second = row(8, "Leyla", "late");
    second.insert("note", "Tıxac");
    second.insert("marked_at", "2025-03-07T09:15:00");
    QJsonObject third = row(9, "Kamran", "sick");
    third.insert("marked_at", "dünən");
    return QJsonObject{{"data", QJsonObject{
        {"group", QJsonObject{{"id", 4}, {"name", "Riyaziyyat A1"}, {"subject_name", "Riyaziyyat"}}},
        {"date", "2025-03-07"}, {"day_of_week", 5}, {"lesson_exists", true},
        {"students", QJsonArray{row(7, "Aysel", QJsonValue::Null), second, third}}}}};
}

} // namespace

// failures_data uses FakeResponse as a column type, and QTest carries column values by metatype.
// The macro has to stand at global scope, ahead of the first addColumn or QFETCH that names the
// type.
Q_DECLARE_METATYPE(dersova::test::FakeResponse)

class TestAttendanceRepository : public QObject {
    Q_OBJECT
private slots:
    void sheetIsAskedForAndRead()
    {
        Fixture f;
        f.server.on("GET", "/attendance/sheet", FakeResponse::json(sheetBody()));
        auto sheet = await(f.repository.sheet(QDate(2025, 3, 7), 4));
        // Stops the test before sheet.value is dereferenced, and prints the failure's text in
        // place of a bare "false".
        QVERIFY2(sheet.ok(), qPrintable(outcomeText(sheet)));
        const dersova::test::FakeRequest &asked = f.server.lastRequest();
        QCOMPARE(asked.query.queryItemValue("group_id"), "4");
        QCOMPARE(asked.query.queryItemValue("date"), "2025-03-07");

        QCOMPARE(sheet.value->groupId, 4);
        QCOMPARE(sheet.value->groupName, "Riyaziyyat A1");
        QCOMPARE(sheet.value->teacherName, "");  // absent texts read as empty
        QCOMPARE(sheet.value->date, QDate(2025, 3, 7));
        const auto &rows = sheet.value->students;
        // A failed QCOMPARE returns from the test, so a short list ends here and rows[2] is not
        // read past its end.
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].student.id, std::optional<qint64>(7));
        QCOMPARE(rows[0].student.phone, std::optional<QString>("+994501112233"));
        QVERIFY(!rows[0].status.has_value());  // null: not marked yet
        QCOMPARE(rows[1].status, std::optional<AttendanceStatus>(AttendanceStatus::late));
        QCOMPARE(rows[1].note, std::optional<QString>("Tıxac"));
        QVERIFY(rows[1].markedAt.has_value());
        // "sick" falls back to absent, whereas the null of row 0 stays empty: an unknown mark
        // still counts as a mark.
        QCOMPARE(rows[2].status, std::optional<AttendanceStatus>(AttendanceStatus::absent));  // unknown text
        QVERIFY(!rows[2].markedAt.has_value());  // unreadable time
    }

    // The first column is the key to take out of "data". The expected text ends with that same key
    // in brackets, so each row also proves that the message names the right field.
    void malformedSheets_data()
    {
        QTest::addColumn<QString>("remove");
        QTest::addColumn<QString>("failure");
        QTest::newRow("no date") << "date" << "UnknownFailure: Serverdən gələn cavab düzgün formatda deyil (date)";
        QTest::newRow("no students") << "students" << "UnknownFailure: Serverdən gələn cavab düzgün formatda deyil (students)";
        QTest::newRow("no group") << "group" << "UnknownFailure: Serverdən gələn cavab düzgün formatda deyil (group)";
    }

    void malformedSheets()
    {
        QFETCH(QString, remove);
        QFETCH(QString, failure);
        Fixture f;
        QJsonObject body = sheetBody();
        // toObject() returns a copy, so the shortened object has to be inserted back below;
        // without that step the server would send the full sheet.
        QJsonObject data = body.value("data").toObject();
        data.remove(remove);
        body.insert("data", data);
        f.server.on("GET", "/attendance/sheet", FakeResponse::json(body));
        QCOMPARE(outcomeText(await(f.repository.sheet(QDate(2025, 3, 7), 4))), failure);
    }

    void bulkBodyCarriesEveryEntry()
    {
        Fixture f;
        f.server.on("POST", "/attendance/bulk", FakeResponse::json(QJsonObject{{"message", "ok"}}));
        // Covers three forms of note: none, a text, and an optional that holds a null string. In
        // the expected body only student 8 has a "note" key, so an empty note is left out just
        // like a missing one.
        const QList<AttendanceEntry> entries{{7, AttendanceStatus::present, std::nullopt},
                                             {8, AttendanceStatus::excused, QString("Xəstədir")},
                                             {9, AttendanceStatus::late, QString()}};
        QVERIFY(await(f.repository.saveBulk(QDate(2025, 3, 7), entries, 4)).ok());
        // QJsonObject keeps its keys sorted, so the compact text is stable and can be compared
        // whole: date, entries, group_id outside, and note, status, student_id inside an entry.
        const QString body = QString::fromUtf8(QJsonDocument(f.server.lastRequest().json().toObject()).toJson(QJsonDocument::Compact));
        QCOMPARE(body, QString(R"({"date":"2025-03-07","entries":[{"status":"present","student_id":7},)"
                               R"({"note":"Xəstədir","status":"excused","student_id":8},{"status":"late","student_id":9}],"group_id":4})"));
    }

    // The save column picks the call, and the expected text is the failure's class, a colon and
    // its message. A 403 keeps the server's message if there is one and otherwise becomes "Xəta";
    // a 500 drops the "boom" it was sent.
    void failures_data()
    {
        QTest::addColumn<bool>("save");
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QString>("failure");
        QTest::newRow("sheet 422") << false << FakeResponse::error(422, "Tarix yanlışdır", {{"date", QJsonArray{"Tarix yanlışdır"}}})
                                   << "ValidationFailure: Tarix yanlışdır";
        QTest::newRow("sheet 404") << false << FakeResponse::empty(404) << "NotFoundFailure: Tapılmadı";
        QTest::newRow("sheet 403 is refused, not read") << false << FakeResponse::error(403, "Bu qrup sizin deyil")
                                                        << "UnknownFailure: Bu qrup sizin deyil";
        QTest::newRow("save 403 without message") << true << FakeResponse::empty(403) << "UnknownFailure: Xəta";
        QTest::newRow("save 500 keeps its own text") << true << FakeResponse::error(500, "boom") << "ServerFailure: Server xətası";
        QTest::newRow("save dropped") << true << FakeResponse::drop() << "NetworkFailure: Şəbəkə xətası";
    }

    void failures()
    {
        QFETCH(bool, save);
        QFETCH(FakeResponse, answer);
        QFETCH(QString, failure);
        Fixture f;
        // The wildcards let one scripted answer serve both the GET of the sheet and the POST of
        // the bulk save.
        f.server.on("*", "/attendance*", answer);
        if (save)
            QCOMPARE(outcomeText(await(f.repository.saveBulk(QDate(2025, 3, 7), {{7, AttendanceStatus::absent, {}}}, 4))), failure);
        else
            QCOMPARE(outcomeText(await(f.repository.sheet(QDate(2025, 3, 7), 4))), failure);
    }

    // Builds its own chain because Fixture's client is tied to a running server. Here the
    // connection itself fails, and the text must equal that of the "save dropped" row, where the
    // server was reached.
    void unreachableServerIsANetworkFailure()
    {
        HttpClient client(QUrl(QString("http://127.0.0.1:%1/api/v1").arg(FakeServer::closedPort())), nullptr, false);
        AttendanceApi api(client);
        AttendanceRepositoryImpl repository(api);
        QCOMPARE(outcomeText(await(repository.sheet(QDate(2025, 3, 7), 4))), "NetworkFailure: Şəbəkə xətası");
    }
};

QTEST_GUILESS_MAIN(TestAttendanceRepository)
#include "tst_attendance_repository.moc"
