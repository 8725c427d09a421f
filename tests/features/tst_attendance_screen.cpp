// The attendance screen on the offscreen platform against the fake server: "Hamısı Var" on twelve
// students and the one save, a cleared mark that sends nothing, an unknown status shown as
// absent, a refused save that keeps the marks, asking before unsaved marks are dropped, a theme
// change that keeps them, and the letter colours of the status buttons.
#include "app/app_container.h"
#include "core/format/formatters.h"
#include "features/attendance/attendance_screen.h"
#include "ui/forms/picker_field.h"
#include "support/await.h"
#include "support/fake_server.h"
#include "support/round_trip.h"
#include "support/screenshots.h"
#include "groups_fixture.h"
#include "ui/lists/async_state_view.h"
#include "ui/theme/stylesheet.h"
#include "ui/widgets/form_field.h"
#include "ui/widgets/snack_bar.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace dersova;
using namespace dersova::test;

namespace {

// The sheet answer for students numbered 1 to n, the number being the id. Only student 1 can carry
// a status, and with an empty firstStatus no row has a "status" key at all, which is how an
// unmarked student looks. sheetOf(3, "sick") gives ids 1, 2 and 3 with "sick" on id 1 alone.
QJsonObject sheetOf(int students, const QString &firstStatus = {}, QDate date = QDate::currentDate())
{
    QJsonArray rows;
    for (int i = 1; i <= students; ++i) {
        // The last phone digit is i % 10, which keeps the number the same length past nine
        // students: 2 and 12 both end in 0002, so the phone does not identify a row.
        QJsonObject row{{"student", QJsonObject{{"id", i}, {"first_name", QString("Tələbə%1").arg(i)}, {"last_name", "Həsənli"},
                                                {"phone", "+99450555000" + QString::number(i % 10)}}}};
        if (i == 1 && !firstStatus.isEmpty())
            row.insert("status", firstStatus);
        rows.append(row);
    }
    return QJsonObject{{"data", QJsonObject{{"group", QJsonObject{{"id", 4}, {"name", "Riyaziyyat A1"}, {"subject_name", "Riyaziyyat"},
                                                                  {"teacher_name", "Elvin Quliyev"}}},
                                            {"date", date.toString(Qt::ISODate)}, {"students", rows}}}};
}

// An open screen over the base's server and container. The screen is a member of the derived
// struct, so it is destroyed before the container it was built on. The standing sheet route is set
// by path alone: it answers with the same group and today's date whatever the query asks, so tests
// check the recorded query or queue another answer.
struct Fixture : GroupsFixture {
    std::unique_ptr<AttendanceScreen> screen;

    // The routes are set before the screen is built, so its first request for groups already finds
    // its answer.
    explicit Fixture(int students = 12, const QString &firstStatus = {})
    {
        server.on("GET", "/groups", page({group(4, "Riyaziyyat A1"),
                                          group(5, "Fizika B2", {{"subject", QJsonObject{{"name", "Fizika"}}}}),
                                          group(6, "Kimya 9", {{"status", "completed"}})}));
        server.on("GET", "/attendance/sheet", FakeResponse::json(sheetOf(students, firstStatus)));
        screen = std::make_unique<AttendanceScreen>(*container);
        screen->resize(1100, 700);
        screen->show();
        // Three entries are the one at index 0 that stands for no group plus the two active
        // groups; the completed one is left out. Choosing before the list has arrived would select
        // nothing.
        waitUntil([&] { return screen->groupPicker()->combo()->count() == 3; });
    }
    // Takes the combo's index, not a group id: 1 is group 4 and 2 is group 5.
    void choose(int index) { screen->groupPicker()->combo()->setCurrentIndex(index); }
    // Waits for the content page and returns false if it does not come in time. It is true at once
    // when an earlier sheet is still showing, so after a second load is triggered the tests wait
    // for the request count first.
    bool sheetShown() const
    {
        return waitUntil([&] { return screen->stateView()->page() == AsyncStateView::Page::content; });
    }
    // Looked up afresh on each call, so no test holds a row pointer across a reload or a theme
    // change.
    QList<QWidget *> rows() const { return screen->findChildren<QWidget *>("attendanceRow"); }
    // The row counts from 0, so row 11 is student 12. The rows must exist already, since at() does
    // not accept an index past the end: call sheetShown() first.
    QAbstractButton *button(int row, const char *status) const
    {
        return rows().at(row)->findChild<QAbstractButton *>(QStringLiteral("statusButton_") + QLatin1String(status));
    }
    // Returns an empty text for a hidden badge, which stands for no pending marks. isVisible() is
    // also false while a parent is hidden, so this works only on a shown screen.
    QString badge() const
    {
        auto *b = screen->findChild<QLabel *>("pendingBadge");
        return b->isVisible() ? b->text() : QString();
    }
    QPushButton *save() const { return screen->findChild<QPushButton *>("saveButton"); }
    // Returns -1 when no save was sent at all, which keeps that apart from a save with 0 entries.
    // With several saves only the last one is counted.
    int entriesSent() const
    {
        const auto saves = server.requests("POST", "/attendance/bulk");
        return saves.isEmpty() ? -1 : int(saves.last().json().toObject().value("entries").toArray().size());
    }
};

bool isSelected(QAbstractButton *b)
{
    // A selected button paints filled and says so in its "selected" property.
    return b->property("selected").toBool();
}

} // namespace

class TestAttendanceScreen : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { loadAppFonts(); }
    // Forgets the snack of the previous test, which could otherwise satisfy a wait for the same
    // text before this test's answer has come.
    void init() { SnackBar::clearLastShown(); }

    void startsEmptyThenLoadsTheChosenGroup()
    {
        Fixture f;
        QCOMPARE(f.screen->stateView()->page(), AsyncStateView::Page::empty);
        QCOMPARE(f.screen->findChild<QLabel *>("emptyTitle")->text(), "Davamiyyəti qeyd etmək üçün");
        QCOMPARE(f.screen->groupPicker()->combo()->comboBox()->itemText(1), "Riyaziyyat A1 (Riyaziyyat)");  // active groups only
        f.choose(1);
        QVERIFY(f.sheetShown());
        const auto asked = f.server.requests("GET", "/attendance/sheet");
        QCOMPARE(asked.size(), 1);
        // The group's id is sent, not its index 1 in the combo.
        QCOMPARE(asked.first().query.queryItemValue("group_id"), "4");
        QCOMPARE(asked.first().query.queryItemValue("date"), QDate::currentDate().toString(Qt::ISODate));
        QCOMPARE(f.rows().size(), 12);
        QCOMPARE(f.screen->findChild<QLabel *>("studentCount")->text(), "12 tələbə");
        QCOMPARE(f.screen->findChild<QLabel *>("sheetSubtitle")->text(), "Riyaziyyat • Elvin Quliyev");
    }

    void allPresentOnTwelveSavesTwelveAndSurvivesATheme()
    {
        Fixture f;
        f.choose(1);
        QVERIFY(f.sheetShown());
        // With nothing marked there is nothing to save, so the button starts disabled.
        QVERIFY(!f.save()->isEnabled());
        f.screen->findChild<QPushButton *>("allPresentButton")->click();
        QCOMPARE(f.badge(), "12 dəyişiklik gözləyir");
        QVERIFY(isSelected(f.button(11, "present")));
        applyTheme(AppTheme::dark());
        QCOMPARE(f.badge(), "12 dəyişiklik gözləyir");
        // The button is looked up again after the theme change, so this checks what the screen
        // shows now and not a widget remembered from before.
        QVERIFY(isSelected(f.button(0, "present")));
        applyTheme(AppTheme::light());

        f.server.on("POST", "/attendance/bulk", FakeResponse::json(QJsonObject{{"message", "ok"}}));
        f.save()->click();
        // The snack is the sign that the answer was handled; the badge is emptied by a successful
        // save, so it is checked only afterwards.
        QVERIFY(waitUntil([&] { return snackShown("12 tələbə üçün davamiyyət saxlandı", SnackKind::success); }));
        QCOMPARE(f.entriesSent(), 12);
        QCOMPARE(f.badge(), QString());
    }

    // Clearing a mark leaves the row pending, so the badge still counts 1 and the button stays
    // enabled, but there is no status to send for it. The save therefore makes no request and the
    // pending change remains.
    void clearedMarkSendsNothing()
    {
        Fixture f;
        f.choose(1);
        QVERIFY(f.sheetShown());
        f.button(2, "late")->click();
        QVERIFY(isSelected(f.button(2, "late")));
        f.button(2, "late")->click();  // again: the mark is cleared here
        QVERIFY(!isSelected(f.button(2, "late")));
        QCOMPARE(f.badge(), "1 dəyişiklik gözləyir");
        QVERIFY(f.save()->isEnabled());
        f.save()->click();
        // A request that must not happen cannot be waited for. Another one is taken through the
        // same client first, which gives a wrongly sent save time to reach the server before the
        // count is read.
        QVERIFY(roundTrip(f.container->apiClient(), QStringLiteral("/groups")));
        QCOMPARE(f.entriesSent(), -1);
        QCOMPARE(f.badge(), "1 dəyişiklik gözləyir");
    }

    void unknownStatusShowsAsAbsent()
    {
        Fixture f(3, "sick");
        f.choose(1);
        QVERIFY(f.sheetShown());
        QVERIFY(isSelected(f.button(0, "absent")));
        // The second student has no status at all and must stay unmarked: absent replaces an
        // unknown status, not a missing one.
        QVERIFY(!isSelected(f.button(1, "absent")));
    }

    void refusedSaveKeepsTheMarks()
    {
        Fixture f(4);
        f.choose(1);
        QVERIFY(f.sheetShown());
        f.button(1, "excused")->click();
        f.server.on("POST", "/attendance/bulk", FakeResponse::error(422, "Bu gün üçün dərs yoxdur"));
        f.save()->click();
        // Waiting for the error comes first, because the checks below would also hold before the
        // server had answered.
        QVERIFY(waitUntil([&] { return snackShown("Bu gün üçün dərs yoxdur", SnackKind::error); }));
        QCOMPARE(f.screen->stateView()->page(), AsyncStateView::Page::content);
        QCOMPARE(f.badge(), "1 dəyişiklik gözləyir");
        QVERIFY(isSelected(f.button(1, "excused")));
        QVERIFY(f.save()->isEnabled());
    }

    // Another group with unsaved marks asks: "Geri" keeps the group and the marks, "Davam et" loads.
    void anotherGroupAsksFirst()
    {
        Fixture f(3);
        f.choose(1);
        QVERIFY(f.sheetShown());
        f.button(0, "present")->click();
        f.choose(2);
        auto *question = f.screen->findChild<QDialog *>("discardMarksQuestion");
        // The dialog may not exist yet when the choice is made, so each poll looks it up again and
        // stores it for the click below.
        QVERIFY(waitUntil([&] { return (question = f.screen->findChild<QDialog *>("discardMarksQuestion")) && question->isVisible(); }));
        question->findChild<QPushButton *>("confirmNo")->click();
        // The combo already stood on group 5, so refusing has to bring it back to 4. The request
        // count of 1 then shows that the sheet was neither left nor fetched again.
        QVERIFY(waitUntil([&] { return f.screen->groupPicker()->selectedId() == std::optional<qint64>(4); }));
        QCOMPARE(f.badge(), "1 dəyişiklik gözləyir");
        QCOMPARE(f.server.requests("GET", "/attendance/sheet").size(), 1);

        f.choose(2);
        // The first question can still be a hidden child of the screen under the same name, so a
        // plain findChild might return it. The visible one is picked instead.
        QVERIFY(waitUntil([&] {
            const auto all = f.screen->findChildren<QDialog *>("discardMarksQuestion");
            for (QDialog *d : all)
                if (d->isVisible()) {
                    question = d;
                    return true;
                }
            return false;
        }));
        question->findChild<QPushButton *>("confirmYes")->click();
        // The second request is awaited before sheetShown(), which the old sheet's content page
        // would satisfy at once.
        QVERIFY(waitUntil([&] { return f.server.requests("GET", "/attendance/sheet").size() == 2; }));
        QCOMPARE(f.server.requests("GET", "/attendance/sheet").last().query.queryItemValue("group_id"), "5");
        QVERIFY(f.sheetShown());
        QCOMPARE(f.badge(), QString());
    }

    // A screen opened again over the kept sheet of another day names that group and day in its
    // toolbar and header, saves to that day, and a confirmed change of day loads that day's sheet.
    void reopenedScreenShowsTheKeptSheetsGroupAndDay_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void reopenedScreenShowsTheKeptSheetsGroupAndDay()
    {
        QFETCH(bool, dark);
        applyTheme(dark ? AppTheme::dark() : AppTheme::light());
        Fixture f(3);
        const QDate yesterday = QDate::currentDate().addDays(-1);
        f.choose(1);
        QVERIFY(f.sheetShown());
        // Queued for the next sheet request only, and before the date changes, because the change
        // itself triggers that request. The standing route would answer with today.
        f.server.enqueue("GET", "/attendance/sheet", FakeResponse::json(sheetOf(3, {}, yesterday)));
        f.screen->dateField()->setDate(yesterday);
        QVERIFY(waitUntil([&] { return f.server.requests("GET", "/attendance/sheet").size() == 2; }));
        QVERIFY(f.sheetShown());
        f.button(0, "late")->click();

        // The new screen is built before the assignment destroys the old one. Both use the same
        // container, which is where the sheet and its unsaved mark outlive the screen.
        f.screen = std::make_unique<AttendanceScreen>(*f.container);
        f.screen->resize(1100, 700);
        f.screen->show();
        QVERIFY(f.sheetShown());
        QCOMPARE(f.screen->groupPicker()->selectedId(), std::optional<qint64>(4));
        // The id is known from the kept sheet, while the name in the combo needs the group list,
        // so the text is waited for.
        QVERIFY(waitUntil([&] { return f.screen->groupPicker()->combo()->currentText() == "Riyaziyyat A1 (Riyaziyyat)"; }));
        QCOMPARE(f.screen->dateField()->date(), std::optional<QDate>(yesterday));
        QCOMPARE(f.screen->dateField()->text(), azDate(yesterday));
        QVERIFY(f.screen->findChild<QLabel *>("sheetDate")->text().startsWith(azDate(yesterday)));
        QCOMPARE(f.badge(), "1 dəyişiklik gözləyir");
        saveScreenshot(f.screen->grab(), QStringLiteral("dialogs-attendance-reopened"), dark);

        f.server.on("POST", "/attendance/bulk", FakeResponse::json(QJsonObject{{"message", "ok"}}));
        // The sheet fetched after the save must again be yesterday's; without this the standing
        // route would put today's sheet under yesterday's toolbar.
        f.server.enqueue("GET", "/attendance/sheet", FakeResponse::json(sheetOf(3, {}, yesterday)));
        f.save()->click();
        QVERIFY(waitUntil([&] { return f.entriesSent() == 1; }));
        QCOMPARE(f.server.requests("POST", "/attendance/bulk").last().json().toObject().value("date").toString(),
                 yesterday.toString(Qt::ISODate));
        QVERIFY(waitUntil([&] { return f.badge().isEmpty() && f.screen->stateView()->page() == AsyncStateView::Page::content; }));

        // A mark, then today: asked first; "Davam et" loads today's sheet under a toolbar saying so.
        f.button(1, "absent")->click();
        // The count so far is remembered, so the check below asks for exactly one more load
        // whatever went before.
        const int asked = int(f.server.requests("GET", "/attendance/sheet").size());
        f.screen->dateField()->setDate(QDate::currentDate());
        QDialog *question = nullptr;
        QVERIFY(waitUntil([&] { return (question = f.screen->findChild<QDialog *>("discardMarksQuestion")) && question->isVisible(); }));
        QCOMPARE(f.badge(), "1 dəyişiklik gözləyir");  // nothing dropped before the answer
        question->findChild<QPushButton *>("confirmYes")->click();
        QVERIFY(waitUntil([&] { return f.server.requests("GET", "/attendance/sheet").size() == asked + 1; }));
        QCOMPARE(f.server.requests("GET", "/attendance/sheet").last().query.queryItemValue("date"),
                 QDate::currentDate().toString(Qt::ISODate));
        QVERIFY(f.sheetShown());
        QVERIFY(f.screen->findChild<QLabel *>("sheetDate")->text().startsWith(azDate(QDate::currentDate())));
        QCOMPARE(f.screen->dateField()->date(), std::optional<QDate>(QDate::currentDate()));
        // The theme is application-wide, so it is set back for the tests that follow.
        applyTheme(AppTheme::light());
    }

    void letterColours_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("white");
        QTest::newRow("present green: dark letter") << "present" << false;
        QTest::newRow("absent red: white letter") << "absent" << true;
        QTest::newRow("late amber: dark letter") << "late" << false;
        QTest::newRow("excused indigo: white letter") << "excused" << true;
    }

    void letterColours()
    {
        QFETCH(QString, status);
        QFETCH(bool, white);
        const QColor letter = statusLetterColor(attendanceStatusColor(attendanceStatusFromString(status)));
        // Both sides are booleans: a row with false only demands that the letter is not white and
        // does not fix which dark colour it is.
        QCOMPARE(letter == fixedColor(FixedColors::white), white);
    }
};

QTEST_MAIN(TestAttendanceScreen)
#include "tst_attendance_screen.moc"
