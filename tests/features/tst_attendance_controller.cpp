// The attendance state holder over the real repository and a scripted server: "Hamısı Var" on a
// sheet of 12, a cleared mark that sends nothing, a refused save that keeps every mark, and a
// save reported as saved although the sheet could not be read again.
#include "data/remote/api_client.h"
#include "data/remote/endpoints/attendance_api.h"
#include "data/repositories/attendance_repository_impl.h"
#include "features/attendance/attendance_controller.h"
#include "support/await.h"
#include "support/fake_server.h"

#include <QJsonArray>
#include <QTest>

using namespace dersova;
using dersova::test::await;
using dersova::test::FakeGate;
using dersova::test::FakeRequest;
using dersova::test::FakeResponse;
using dersova::test::FakeServer;

namespace {

// Builds a sheet answer for group 4 with student ids 1 to the given number. A given status applies
// to every row; without one the rows have no "status" member at all, which stands for students not
// marked yet.
QJsonObject sheetOf(int students, const QString &status = {})
{
    QJsonArray rows;
    for (int i = 1; i <= students; ++i) {
        QJsonObject row{{"student", QJsonObject{{"id", i}, {"first_name", QString("Tələbə %1").arg(i)}, {"last_name", "Həsənli"}}}};
        if (!status.isEmpty())
            row.insert("status", status);
        rows.append(row);
    }
    return QJsonObject{{"data", QJsonObject{{"group", QJsonObject{{"id", 4}, {"name", "Riyaziyyat A1"}}},
                                            {"date", "2025-03-07"}, {"students", rows}}}};
}

// Each member takes a reference to an earlier one, so the declaration order matters: they are
// built from the server up to the controller and destroyed in reverse. Retries are off, so a
// refused or failed request is answered once and its outcome reaches the controller directly.
struct Fixture {
    FakeServer server;
    HttpClient client{server.baseUrl(), nullptr, /*retries=*/false};
    AttendanceApi api{client};
    AttendanceRepositoryImpl repository{api};
    AttendanceController controller{repository};

    // Waits for the first load, so tests start with a sheet in place. This load counts as one GET
    // in the server's records.
    explicit Fixture(int students)
    {
        server.on("GET", "/attendance/sheet", FakeResponse::json(sheetOf(students)));
        await(controller.load(QDate(2025, 3, 7), 4));
    }
    // Counts the entries of the latest save. -1 means that no save was sent, which differs from 0,
    // a save sent with an empty list.
    int entriesSent() const
    {
        const auto saves = server.requests("POST", "/attendance/bulk");
        return saves.isEmpty() ? -1 : int(saves.last().json().toObject().value("entries").toArray().size());
    }
};

} // namespace

class TestAttendanceController : public QObject {
    Q_OBJECT
private slots:
    void allPresentOnTwelveStudentsSavesTwelve()
    {
        Fixture f(12);
        QVERIFY(f.controller.loaded());
        f.controller.markAllPresent();
        QCOMPARE(f.controller.loaded()->pendingStatuses.size(), 12);
        f.server.on("POST", "/attendance/bulk", FakeResponse::json(QJsonObject{{"message", "ok"}}));
        // Set before saving, because a successful save reads the sheet again. This second sheet
        // has every student present, so the status checked at the end can come from the server
        // after the pending marks are gone.
        f.server.on("GET", "/attendance/sheet", FakeResponse::json(sheetOf(12, "present")));
        QCOMPARE(await(f.controller.save()).value, std::optional<bool>(true));
        QCOMPARE(f.entriesSent(), 12);
        const AttendanceLoaded *after = f.controller.loaded();
        QVERIFY(after && !after->hasPending() && !after->isSaving);
        QCOMPARE(after->successMessage, std::optional<QString>("12 tələbə üçün davamiyyət saxlandı"));
        QCOMPARE(after->statusFor(5), std::optional<AttendanceStatus>(AttendanceStatus::present));  // the sheet read again
    }

    // Clearing a mark keeps an entry for the student with no status in it, so the pending size is
    // 1 and not 0. Such an entry gives the save nothing to send: it reports false, and -1 shows
    // that not even an empty list was posted.
    void clearedMarkStaysPendingAndSendsNothing()
    {
        Fixture f(3);
        f.controller.setStatus(2, AttendanceStatus::late);
        f.controller.setStatus(2, std::nullopt);
        QVERIFY(f.controller.loaded()->hasPending());
        QCOMPARE(f.controller.loaded()->pendingStatuses.size(), 1);
        QCOMPARE(await(f.controller.save()).value, std::optional<bool>(false));
        QCOMPARE(f.entriesSent(), -1);
        QVERIFY(f.controller.loaded()->hasPending());
        QVERIFY(!f.controller.loaded()->isSaving);
    }

    // Two of three students are marked and the server refuses with 422. The sheet, both marks and
    // the server's own message must survive, so that the user can try again without marking anew.
    void refusedSaveKeepsSheetAndMarks()
    {
        Fixture f(3);
        f.controller.setStatus(1, AttendanceStatus::absent);
        f.controller.setStatus(3, AttendanceStatus::excused);
        f.server.on("POST", "/attendance/bulk", FakeResponse::error(422, "Tarix bağlanıb"));
        QCOMPARE(await(f.controller.save()).value, std::optional<bool>(false));
        const AttendanceLoaded *after = f.controller.loaded();
        QVERIFY(after);
        QCOMPARE(after->sheet.students.size(), 3);
        QCOMPARE(after->pendingStatuses.size(), 2);
        QCOMPARE(after->statusFor(3), std::optional<AttendanceStatus>(AttendanceStatus::excused));
        QCOMPARE(after->errorMessage, std::optional<QString>("Tarix bağlanıb"));
        QVERIFY(!after->isSaving);
        // The next change drops the one-shot message, not the marks.
        f.controller.setStatus(2, AttendanceStatus::present);
        QVERIFY(!f.controller.loaded()->errorMessage);
        QCOMPARE(f.controller.loaded()->pendingStatuses.size(), 3);
    }

    // The POST succeeds and only the reading after it fails with 503. Reporting false here would
    // make the user save again what is already stored.
    void savedIsSavedEvenWhenTheReloadFails()
    {
        Fixture f(3);
        f.controller.setStatus(2, AttendanceStatus::late);
        f.server.on("POST", "/attendance/bulk", FakeResponse::json(QJsonObject{{"message", "ok"}}));
        f.server.on("GET", "/attendance/sheet", FakeResponse::empty(503));
        QCOMPARE(await(f.controller.save()).value, std::optional<bool>(true));
        const AttendanceLoaded *after = f.controller.loaded();
        QVERIFY(after);
        QCOMPARE(after->successMessage, std::optional<QString>("1 tələbə üçün davamiyyət saxlandı"));
        // No mark is pending any more, yet student 2 must still read as late, so the saved mark
        // has to be carried over into the sheet the controller already holds.
        QVERIFY(!after->hasPending());
        QCOMPARE(after->statusFor(2), std::optional<AttendanceStatus>(AttendanceStatus::late));
    }

    // The first day's sheet (5 students) answers only after the second day's (7) has been shown.
    void laterLoadWins()
    {
        Fixture f(2);
        auto gate = std::make_shared<FakeGate>();
        // Drops the fixed answer from the fixture so that the handler below decides by date.
        f.server.clearRoutes();
        // The handler shares ownership of the gate, so it stays valid for as long as the server
        // may still use it.
        f.server.handle("GET", "/attendance/sheet", [gate](const FakeRequest &request) {
            return request.query.queryItemValue("date") == QLatin1String("2025-03-06")
                ? FakeResponse::json(sheetOf(5)).heldBy(gate) : FakeResponse::json(sheetOf(7));
        });
        // Started but deliberately not awaited: its answer is held, so waiting here would not end
        // before the gate opens.
        auto first = f.controller.load(QDate(2025, 3, 6), 4);
        await(f.controller.load(QDate(2025, 3, 7), 4));
        QVERIFY(f.controller.loaded());
        QCOMPARE(f.controller.loaded()->sheet.students.size(), 7);
        // The first request must have reached the gate before it opens; otherwise its answer would
        // not be the late one this test is about.
        QTRY_COMPARE_WITH_TIMEOUT(gate->heldCount(), 1, 10000);
        gate->open();
        // Waits for the outdated load to finish, so its 5 students have had their chance to
        // replace the 7 before the final check.
        await(std::move(first));
        // One request from the fixture and one for each of the two loads.
        QCOMPARE(f.server.requests("GET", "/attendance/sheet").size(), 3);
        QVERIFY(f.controller.loaded());
        QCOMPARE(f.controller.loaded()->sheet.students.size(), 7);
    }
};

// No widgets are involved, so a QCoreApplication for the event loop is enough.
QTEST_GUILESS_MAIN(TestAttendanceController)
#include "tst_attendance_controller.moc"
