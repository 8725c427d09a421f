// Groups and timetable repositories against a scripted server: what the list requests ask, how
// rows are read (defaults, nested names, unreadable times), the bodies of the writes (an emptied
// room, level or description cleared on update), the membership requests, and the failure rows.
#include "core/errors/failures.h"
#include "data/remote/api_client.h"
#include "data/remote/endpoints/groups_api.h"
#include "data/remote/endpoints/schedules_api.h"
#include "data/repositories/groups_repository_impl.h"
#include "data/repositories/schedules_repository_impl.h"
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

// The same id goes into request paths, scripted answers and expected bodies, so a row can build
// its expected text from it. It has only hex digits and dashes, so it appears in a path unescaped.
const QString kUuid = QStringLiteral("00000000-0000-4000-8000-0000000000aa");

// Each member is built from the ones above it, and C++ initialises members in declaration order:
// the server must exist before its base URL is read, the client before the two APIs, and the APIs
// before the repositories. Reordering the fields would use objects that are not built yet. Every
// test or data row makes its own Fixture, so scripted routes and the last request do not leak
// between rows.
struct Fixture {
    FakeServer server;
    HttpClient client{server.baseUrl(), nullptr, /*retries=*/false};
    GroupsApi groupsApi{client};
    SchedulesApi schedulesApi{client};
    GroupsRepositoryImpl groups{groupsApi};
    SchedulesRepositoryImpl schedules{schedulesApi};

    // Parses the body and writes it out again in compact form. QJsonObject keeps its keys sorted,
    // so expected bodies must list keys alphabetically, whatever order the code inserted them in.
    // A body that is not a JSON object comes back as {}.
    QString lastBody() const
    {
        return QString::fromUtf8(QJsonDocument(server.lastRequest().json().toObject()).toJson(QJsonDocument::Compact));
    }
    QString lastRequestLine() const
    {
        // The query is rendered fully encoded, so escaping is part of what the tests compare. The
        // question mark is added only when there are parameters, which lets "GET /schedules" stand
        // for a request with no filter at all.
        const auto &r = server.lastRequest();
        const QString query = r.query.isEmpty() ? QString() : QLatin1Char('?') + r.query.toString(QUrl::FullyEncoded);
        return QString::fromLatin1(r.method) + QLatin1Char(' ') + r.routePath + query;
    }
};

// Wraps a record or an array in the "data" envelope that the repositories unpack. Answers without
// that envelope are built directly with FakeResponse::json.
FakeResponse dataOf(const QJsonValue &value, int status = 200)
{
    return FakeResponse::json(status, QJsonObject{{"data", value}});
}

template<typename T>
QString failureOf(const dersova::test::Outcome<T> &outcome)
{
    QString text = QStringLiteral("ok");
    // The word "template" is required because the type of outcome depends on T; without it the
    // compiler would read the "<" as a comparison. The text stays "ok" unless the callback runs,
    // so success and failure rows can share one string column.
    if (outcome.error)
        outcome.template errorAs<Failure>([&](const Failure &f) { text = f.toString(); });
    return text;
}

// Room, level, description and dates are deliberately not set here: the expected write bodies
// depend on their absence. An empty uuid stands for a group that has not been saved yet.
Group sampleGroup(const QString &uuid)
{
    Group g;
    g.uuid = uuid;
    g.name = QStringLiteral("Riyaziyyat A-1");
    g.subjectId = 3;
    g.teacherId = 5;
    g.maxCapacity = 12;
    g.monthlyFee = 80.5;
    g.status = GroupStatus::paused;
    return g;
}

} // namespace

// Lets FakeResponse travel through QVariant as a test data column, which failures_data and its
// QFETCH rely on. The macro has to stand outside any namespace and before the first such use.
Q_DECLARE_METATYPE(dersova::test::FakeResponse)

class TestGroupsRepository : public QObject {
    Q_OBJECT
private slots:
    void groupsListRequestAndRows()
    {
        Fixture f;
        f.server.on("GET", "/groups", FakeResponse::json(QJsonObject{
            {"data", QJsonArray{
                QJsonObject{{"id", 1}, {"uuid", "a"}, {"name", "Fizika 9"}, {"subject_id", 2}, {"teacher_id", 4},
                            {"room_id", 7}, {"level", "9-cu sinif"}, {"monthly_fee", "75.50"}, {"status", "completed"},
                            {"start_date", "2026-09-15"}, {"subject", QJsonObject{{"name", "Fizika"}}},
                            {"teacher", QJsonObject{{"first_name", "Leyla"}, {"last_name", "Hüseynova"}}},
                            {"room", QJsonObject{{"name", "101"}}}, {"students_count", 9}},
                // No capacity, no subject, a teacher without names, an unknown status.
                QJsonObject{{"uuid", "b"}, {"name", "Boş"}, {"max_capacity", QJsonValue::Null}, {"status", "archived"},
                            {"teacher", QJsonObject{{"first_name", ""}, {"last_name", " "}}}}}},
            {"meta", QJsonObject{{"total", 2}, {"current_page", 1}, {"last_page", 1}}}}));
        GroupsQuery query;
        query.search = QStringLiteral("A&B");
        query.status = GroupStatus::active;
        auto page = await(f.groups.list(query));
        QVERIFY2(page.ok(), qPrintable(failureOf(page)));
        // The ampersand in "A&B" has to arrive as %26, or it would end the search parameter early.
        // The page and per_page values were not set above, so this line also pins the defaults of
        // GroupsQuery.
        QCOMPARE(f.lastRequestLine(), QStringLiteral("GET /groups?search=A%26B&status=active&page=1&per_page=50"));
        QCOMPARE(page.value->total, 2);
        const GroupListItem &full = page.value->items.at(0);
        QCOMPARE(full.group.subjectId, 2);
        QCOMPARE(full.group.roomId, std::optional<qint64>(7));
        // The fee arrives as the string "75.50" and must still be read as a number.
        QCOMPARE(full.group.monthlyFee, 75.5);
        QCOMPARE(full.group.status, GroupStatus::completed);
        QCOMPARE(full.group.startDate, std::optional<QDate>(QDate(2026, 9, 15)));
        QCOMPARE(full.subjectName, "Fizika");
        QCOMPARE(full.teacherName, "Leyla Hüseynova");
        QCOMPARE(full.roomName, std::optional<QString>("101"));
        QCOMPARE(full.studentsCount, 9);
        const GroupListItem &bare = page.value->items.at(1);
        // The row sends an explicit null here, and the reader falls back to 15 just as a default
        // would.
        QCOMPARE(bare.group.maxCapacity, 15);
        QCOMPARE(bare.group.teacherId, 0);
        // The unknown status "archived" does not fail the list; it is read as active.
        QCOMPARE(bare.group.status, GroupStatus::active);
        QCOMPARE(bare.subjectName, "—");
        // The teacher object is present, but its names are "" and " ", so a name made only of
        // blanks has to count as missing and give the dash.
        QCOMPARE(bare.teacherName, "—");
        QVERIFY(!bare.roomName);
        QCOMPARE(bare.studentsCount, 0);
    }

    void groupWriteBodies_data()
    {
        QTest::addColumn<bool>("update");
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("body");
        // On create, unset optional fields and the empty uuid are absent from the body, not sent
        // as null.
        QTest::newRow("new group without room, level, dates or uuid: left out")
            << false << "POST /groups"
            << R"({"max_capacity":12,"monthly_fee":80.5,"name":"Riyaziyyat A-1","status":"paused","subject_id":3,"teacher_id":5})";
        // On update the same unset fields are sent as explicit nulls, so that a value stored
        // earlier is cleared. The raw string comes in pieces that the compiler joins before arg()
        // fills in the uuid.
        QTest::newRow("edited group: emptied room, level, description and dates cleared")
            << true << "PUT /groups/" + kUuid
            << QString(R"({"description":null,"end_date":null,"level":null,"max_capacity":12,"monthly_fee":80.5,)"
                       R"("name":"Riyaziyyat A-1","room_id":null,"start_date":null,"status":"paused","subject_id":3,)"
                       R"("teacher_id":5,"uuid":"%1"})").arg(kUuid);
    }

    void groupWriteBodies()
    {
        QFETCH(bool, update);
        QFETCH(QString, request);
        QFETCH(QString, body);
        Fixture f;
        // The wildcards for method and path let one script answer both POST /groups and PUT
        // /groups/<uuid>; the request line is checked afterwards instead.
        f.server.on("*", "/groups*", dataOf(QJsonObject{{"id", 3}, {"uuid", kUuid}, {"name", "Riyaziyyat A-1"}}));
        const Group g = sampleGroup(update ? kUuid : QString());
        auto saved = await(update ? f.groups.update(g) : f.groups.create(g));
        QVERIFY2(saved.ok(), qPrintable(failureOf(saved)));
        // In the create row the group was sent with an empty uuid, so this value can only have
        // come from the answer.
        QCOMPARE(saved.value->uuid, kUuid);  // the server's record
        QCOMPARE(f.lastRequestLine(), request);
        QCOMPARE(f.lastBody(), body);
    }

    // Counterpart to the create row above: optional fields that are set do reach the body, dates
    // go out as year-month-day, and a uuid chosen before the create is sent along. The answer
    // holds nothing but a uuid, which is enough for the create to succeed.
    void groupWithRoomAndDatesIsSentWhole()
    {
        Fixture f;
        f.server.on("POST", "/groups", dataOf(QJsonObject{{"uuid", kUuid}}, 201));
        Group g = sampleGroup(kUuid);
        g.roomId = 7;
        g.level = QStringLiteral("A1");
        g.startDate = QDate(2026, 9, 1);
        g.endDate = QDate(2027, 5, 31);
        QVERIFY(await(f.groups.create(g)).ok());
        const QJsonObject sent = f.server.lastRequest().json().toObject();
        QCOMPARE(sent.value("room_id").toInteger(), 7);
        QCOMPARE(sent.value("start_date").toString(), "2026-09-01");
        QCOMPARE(sent.value("end_date").toString(), "2027-05-31");
        QCOMPARE(sent.value("uuid").toString(), kUuid);
    }

    void membership()
    {
        Fixture f;
        const QString path = "/groups/" + kUuid + "/members";
        f.server.on("GET", path, dataOf(QJsonArray{QJsonObject{{"id", 42}, {"uuid", "s"}, {"first_name", "Əli"},
                                                               {"last_name", "Məmmədov"}, {"phone", "+994501000021"}}}));
        // The answers to adding and removing carry only a message and no "data", so both calls
        // must succeed without a record to read.
        f.server.on("POST", path, FakeResponse::json(201, QJsonObject{{"message", "ok"}}));
        f.server.on("DELETE", path + "/42", FakeResponse::json(QJsonObject{{"message", "ok"}}));
        auto members = await(f.groups.members(kUuid));
        QVERIFY(members.ok());
        QCOMPARE(members.value->size(), 1);
        QCOMPARE(members.value->at(0).fullName(), "Əli Məmmədov");
        QVERIFY(await(f.groups.addMember(kUuid, 42)).ok());
        QCOMPARE(f.lastRequestLine(), "POST " + path);
        QCOMPARE(f.lastBody(), R"({"student_id":42})");
        // A member is removed by the numeric id 42 in the path, not by the student's uuid "s".
        QVERIFY(await(f.groups.removeMember(kUuid, 42)).ok());
        QCOMPARE(f.lastRequestLine(), "DELETE " + path + "/42");
    }

    void scheduleRows_data()
    {
        QTest::addColumn<QJsonObject>("row");
        QTest::addColumn<QString>("read");  // "day start end" or the failure
        const QJsonObject base{{"uuid", "x"}, {"group_id", 3}, {"day_of_week", 3}, {"start_time", "09:00:00"},
                               {"end_time", "10:30"}};
        // Copies the base row and changes one key, so each case differs from a readable lesson in
        // a single field. Undefined is the signal to remove the key, since a JSON null would be a
        // different case from a missing one.
        auto with = [&](const char *key, const QJsonValue &v) {
            QJsonObject o = base;
            if (v.isUndefined())
                o.remove(key);
            else
                o.insert(key, v);
            return o;
        };
        QTest::newRow("seconds dropped") << base << "3 09:00 10:30";
        // A missing time is read as 00:00, while a time that is present but unreadable fails the
        // whole list, as the later rows show.
        QTest::newRow("missing end time") << with("end_time", QJsonValue::Undefined) << "3 09:00 00:00";
        // 0 and 8 are the values just outside the range 1 to 7; both fall back to day 1 instead of
        // failing.
        QTest::newRow("day 0") << with("day_of_week", 0) << "1 09:00 10:30";
        QTest::newRow("day 8") << with("day_of_week", 8) << "1 09:00 10:30";
        QTest::newRow("unreadable start")
            << with("start_time", "9 saat") << "UnknownFailure: Serverdən gələn cavab düzgün formatda deyil (start_time)";
        // "25:00" has the right shape but no such hour exists, so it is refused, and the message
        // names the field at fault.
        QTest::newRow("hour out of range")
            << with("end_time", "25:00") << "UnknownFailure: Serverdən gələn cavab düzgün formatda deyil (end_time)";
        QTest::newRow("time as a number")
            << with("start_time", 900) << "UnknownFailure: Serverdən gələn cavab düzgün formatda deyil (start_time)";
    }

    void scheduleRows()
    {
        QFETCH(QJsonObject, row);
        QFETCH(QString, read);
        Fixture f;
        f.server.on("GET", "/schedules", dataOf(QJsonArray{row}));
        auto list = await(f.schedules.list({}));
        // Failure rows end here with their text compared. A readable row that fails unexpectedly
        // also lands here and shows its failure against the expected times.
        if (!list.ok()) {
            QCOMPARE(failureOf(list), read);
            return;
        }
        const Schedule &s = list.value->at(0).schedule;
        // The first arg() fills %1 with the day number, then the two-argument arg() fills %2 and
        // %3 together.
        QCOMPARE(QStringLiteral("%1 %2 %3").arg(dayOfWeekNumber(s.dayOfWeek)).arg(s.startTime.formatted(), s.endTime.formatted()),
                 read);
        // None of the rows contain is_active, so a lesson without that key must be read as active.
        QVERIFY(s.isActive);
    }

    void scheduleListRequestAndNames()
    {
        Fixture f;
        // Subject and teacher names sit inside the group object, one level deeper than in the
        // groups list, while the room stays at the top level of the row.
        f.server.on("GET", "/schedules", dataOf(QJsonArray{QJsonObject{
            {"uuid", "x"}, {"group_id", 3}, {"day_of_week", 1}, {"start_time", "16:00"}, {"end_time", "17:30"},
            {"is_active", false},
            {"group", QJsonObject{{"name", "İngilis B1"}, {"subject", QJsonObject{{"name", "İngilis dili"}}},
                                  {"teacher", QJsonObject{{"first_name", "Günay"}, {"last_name", "Abbasova"}}}}},
            {"room", QJsonObject{{"name", "202"}}}}}));
        // The first filter value is the group and the second the teacher, as the request line
        // below confirms. An empty filter, tried at the end of the test, must add no query.
        auto list = await(f.schedules.list(ScheduleFilters{3, 8}));
        QVERIFY2(list.ok(), qPrintable(failureOf(list)));
        QCOMPARE(f.lastRequestLine(), "GET /schedules?group_id=3&teacher_id=8");
        const ScheduleListItem &item = list.value->at(0);
        QCOMPARE(item.groupName, "İngilis B1");
        QCOMPARE(item.subjectName, "İngilis dili");
        QCOMPARE(item.teacherName, "Günay Abbasova");
        QCOMPARE(item.roomName, std::optional<QString>("202"));
        QVERIFY(!item.schedule.isActive);
        QVERIFY(await(f.schedules.list({})).ok());
        QCOMPARE(f.lastRequestLine(), "GET /schedules");
    }

    void scheduleWriteBodies_data()
    {
        QTest::addColumn<bool>("update");
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("body");
        // Room, validity dates and uuid are left out of a create, but is_active is sent even when
        // false.
        QTest::newRow("new lesson without room")
            << false << "POST /schedules"
            << R"({"day_of_week":6,"end_time":"00:15","group_id":3,"is_active":false,"start_time":"22:45"})";
        QTest::newRow("edited lesson: room taken away is cleared, inactive stays inactive")
            << true << "PUT /schedules/" + kUuid
            << QString(R"({"day_of_week":6,"end_time":"00:15","group_id":3,"is_active":false,"room_id":null,)"
                       R"("start_time":"22:45","uuid":"%1","valid_from":null,"valid_until":null})").arg(kUuid);
    }

    void scheduleWriteBodies()
    {
        QFETCH(bool, update);
        QFETCH(QString, request);
        QFETCH(QString, body);
        Fixture f;
        f.server.on("*", "/schedules*", dataOf(QJsonObject{{"uuid", kUuid}, {"group_id", 3}, {"start_time", "22:45"}}));
        Schedule s;
        s.uuid = update ? kUuid : QString();
        s.groupId = 3;
        s.dayOfWeek = DayOfWeek::saturday;
        s.startTime = TimeOfDay{22, 45};
        // The lesson runs past midnight: 22:45 is minute 1365, plus 90 gives 1455, and taking off
        // the 1440 minutes of a day leaves 15, hence the "00:15" in both expected bodies.
        s.endTime = s.startTime.plusMinutes(90);
        s.isActive = false;
        auto saved = await(update ? f.schedules.update(s) : f.schedules.create(s));
        QVERIFY2(saved.ok(), qPrintable(failureOf(saved)));
        // The extra parentheses are needed because the preprocessor does not treat braces as
        // grouping; without them the comma in {22, 45} would split the macro argument.
        QCOMPARE(saved.value->startTime, (TimeOfDay{22, 45}));
        QCOMPARE(f.lastRequestLine(), request);
        QCOMPARE(f.lastBody(), body);
    }

    // The text in the "call" column picks the repository method in failures(), and it must match a
    // branch there exactly, because any other text falls through to the schedules list.
    void failures_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QString>("failure");
        QTest::newRow("groups 401") << "groups list" << FakeResponse::empty(401) << "AuthFailure: İcazə yoxdur";
        QTest::newRow("groups 403 with message") << "groups create" << FakeResponse::error(403, "Yalnız admin")
                                                 << "ForbiddenFailure: Yalnız admin";
        QTest::newRow("groups 404") << "groups members" << FakeResponse::empty(404) << "NotFoundFailure: Tapılmadı";
        QTest::newRow("groups 422 without message") << "groups create" << FakeResponse::json(422, QJsonObject{})
                                                    << "ValidationFailure: Yanlış məlumat";
        // The server's text "boom" is dropped for a fixed one, whereas the 403 and 422 rows that
        // carry a message pass it on unchanged.
        QTest::newRow("groups 500 keeps its own text") << "groups add member" << FakeResponse::error(500, "boom")
                                                       << "ServerFailure: Server xətası";
        // A list may lack "meta" and still be read, but it may not lack "data", as the next row
        // shows.
        QTest::newRow("groups list without meta still reads") << "groups list" << dataOf(QJsonArray{}) << "ok";
        QTest::newRow("groups list without data") << "groups list" << FakeResponse::json(QJsonObject{})
                                                  << "UnknownFailure: Serverdən gələn cavab düzgün formatda deyil (data)";
        QTest::newRow("lesson clash as the server says it")
            << "schedules create" << FakeResponse::error(422, "Otaq 101 bu vaxt məşğuldur (Fizika 9, 16:00–17:30)")
            << "ValidationFailure: Otaq 101 bu vaxt məşğuldur (Fizika 9, 16:00–17:30)";
        QTest::newRow("schedules 404") << "schedules delete" << FakeResponse::empty(404) << "NotFoundFailure: Cədvəl tapılmadı";
        // Schedules map statuses differently from groups: a bare 403 becomes UnknownFailure here,
        // while the 403 row for groups gives ForbiddenFailure.
        QTest::newRow("schedules 403") << "schedules create" << FakeResponse::empty(403) << "UnknownFailure: Xəta";
        QTest::newRow("schedules 503") << "schedules list" << FakeResponse::error(503, "x") << "ServerFailure: Server xətası";
    }

    void failures()
    {
        QFETCH(QString, call);
        QFETCH(FakeResponse, answer);
        QFETCH(QString, failure);
        Fixture f;
        // The same answer is scripted for both families of routes, so a row need not say which
        // path its call uses.
        f.server.on("*", "/groups*", answer);
        f.server.on("*", "/schedules*", answer);
        Schedule s;
        s.uuid = kUuid;
        QString got;
        if (call == "groups list")
            got = failureOf(await(f.groups.list({})));
        else if (call == "groups create")
            got = failureOf(await(f.groups.create(sampleGroup({}))));
        else if (call == "groups members")
            got = failureOf(await(f.groups.members(kUuid)));
        else if (call == "groups add member")
            got = failureOf(await(f.groups.addMember(kUuid, 1)));
        else if (call == "schedules create")
            got = failureOf(await(f.schedules.create(s)));
        else if (call == "schedules delete")
            got = failureOf(await(f.schedules.remove(kUuid)));
        else
            got = failureOf(await(f.schedules.list({})));
        QCOMPARE(got, failure);
    }

    void unreachableServer()
    {
        // Fixture always starts a server, so this test builds its own chain of client, API and
        // repository against a port where nothing listens. No HTTP status ever arrives, and the
        // failed connection itself has to become a NetworkFailure.
        HttpClient client(QUrl(QStringLiteral("http://127.0.0.1:%1/api/v1").arg(FakeServer::closedPort())), nullptr, false);
        GroupsApi api(client);
        GroupsRepositoryImpl groups(api);
        QCOMPARE(failureOf(await(groups.list({}))), "NetworkFailure: Şəbəkə xətası");
    }
};

// The guiless main creates a QCoreApplication, which gives the network code an event loop without
// needing a display. The .moc include after it is required because a Q_OBJECT class is defined in
// this .cpp file.
QTEST_GUILESS_MAIN(TestGroupsRepository)
#include "tst_groups_repository.moc"
