// The timetable screen and the lesson form on the offscreen platform against the fake server: the
// week in start-time order, the empty and error views (a time that cannot be read among them), the
// filters, the lesson form's times and rules, what an edit sends (an inactive lesson stays
// inactive, a removed room is cleared), a clash refused by the server, and deletion.
#include "features/schedule/schedule_form_dialog.h"
#include "features/schedule/schedule_screen.h"
#include "features/schedule/schedule_week_view.h"
#include "features/schedule/time_field.h"
#include "groups_fixture.h"
#include "ui/forms/picker_field.h"
#include "ui/lists/async_state_view.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

using namespace dersova;
using namespace dersova::test;

namespace {

// Collects the texts in the order of the object tree, not by position on screen, so a comparison
// with the result checks the order in which the labels stand among the column's children.
QStringList shownTimes(QWidget *column)
{
    QStringList out;
    for (auto *label : column->findChildren<QLabel *>("lessonTime"))
        out << label->text();
    return out;
}

// A stored lesson for the edit form: Wednesday 09:00 to 10:30 in group 10. Its group and subject
// names, weekday and first valid date come back as expected values in editSends.
ScheduleListItem itemOf(int id, bool active, std::optional<qint64> room)
{
    ScheduleListItem item;
    item.schedule.id = id;
    item.schedule.uuid = GroupsFixture::uuidN(id);
    item.schedule.groupId = 10;
    item.schedule.roomId = room;
    item.schedule.dayOfWeek = DayOfWeek::wednesday;
    item.schedule.startTime = {9, 0};
    item.schedule.endTime = {10, 30};
    item.schedule.validFrom = QDate(2026, 9, 1);
    item.schedule.isActive = active;
    item.groupName = QStringLiteral("Köhnə qrup");
    item.subjectName = QStringLiteral("Fizika");
    return item;
}

} // namespace

// Each case builds its own GroupsFixture, so replies and recorded requests do not pass from one to
// the next. The fixture is declared before the screen or dialog that uses it and is therefore
// destroyed after it.
class TestScheduleScreen : public QObject {
    Q_OBJECT
private slots:
    // The last snack bar message outlives a case. Without this reset, a message from an earlier
    // case or data row could satisfy a snackShown check, or break one that expects silence.
    void init() { SnackBar::clearLastShown(); }

    void weekInStartTimeOrder()
    {
        GroupsFixture f;
        // Day 1 arrives out of order, 18:00, 09:30 and 12:00, and one time carries seconds that
        // must not be shown. The lesson on day 5 has a null room and must still get its card.
        f.server.on("GET", "/schedules", GroupsFixture::list({GroupsFixture::lesson(1, 1, "18:00", "19:30"),
                                                              GroupsFixture::lesson(2, 1, "09:30:00", "11:00"),
                                                              GroupsFixture::lesson(3, 1, "12:00", "13:30"),
                                                              GroupsFixture::lesson(4, 5, "16:00", "17:30", {{"room", QJsonValue::Null}})}));
        f.server.on("GET", "/groups", GroupsFixture::page({GroupsFixture::group(10, "Riyaziyyat A-1")}));
        ScheduleScreen screen(*f.container, true);
        screen.resize(1000, 640);
        screen.show();
        // The column is tested for null first because shownTimes dereferences it, and it may not
        // exist until the week has loaded.
        QVERIFY(waitUntil([&] { return screen.findChild<QWidget *>("dayColumn1") != nullptr
                                       && shownTimes(screen.findChild<QWidget *>("dayColumn1")).size() == 3; }));
        QCOMPARE(shownTimes(screen.findChild<QWidget *>("dayColumn1")),
                 (QStringList{"09:30 — 11:00", "12:00 — 13:30", "18:00 — 19:30"}));
        QCOMPARE(screen.findChild<QWidget *>("dayColumn1")->findChild<QLabel *>("dayCount")->text(), "3");
        // A day without lessons keeps its column: day 2 is found here with no cards, and the week
        // has seven columns although only two days are filled.
        QCOMPARE(screen.findChild<QWidget *>("dayColumn2")->findChildren<QWidget *>("lessonCard").size(), 0);
        QCOMPARE(screen.findChild<QWidget *>("dayColumn5")->findChildren<QWidget *>("lessonCard").size(), 1);
        QCOMPARE(screen.findChild<ScheduleWeekView *>()->findChildren<QWidget *>(QRegularExpression("^dayColumn")).size(), 7);

        // A group filter asks the server for that group; a group without lessons shows the empty view.
        auto *filter = screen.findChild<PickerField *>("groupFilter");
        // The group must be in the list before it can be chosen. Index 1 below is that group, as
        // the query checked at the end shows; index 0 stands before it.
        QVERIFY(waitUntil([&] { return filter->entries().size() == 1 && !filter->isLoading(); }));
        // Replaced only after the first week has loaded, so that the request caused by the filter
        // gets the empty list.
        f.server.on("GET", "/schedules", GroupsFixture::list({}));
        filter->combo()->setCurrentIndex(1);
        QVERIFY(waitUntil([&] { return screen.findChild<AsyncStateView *>()->page() == AsyncStateView::Page::empty; }));
        // The whole query is compared, so a further parameter beside the group would fail too.
        QCOMPARE(f.server.requests("GET", "/schedules").constLast().query.toString(), "group_id=10");
    }

    void unreadableTimeShowsTheErrorView()
    {
        GroupsFixture f;
        // One lesson whose start cannot be parsed turns the whole week into the error view, and
        // the message names the field, start_time.
        f.server.on("GET", "/schedules", GroupsFixture::list({GroupsFixture::lesson(1, 1, "9 saat", "10:00")}));
        ScheduleScreen screen(*f.container, true);
        screen.show();
        auto *state = screen.findChild<AsyncStateView *>();
        QVERIFY(waitUntil([&] { return state->page() == AsyncStateView::Page::error; }));
        QCOMPARE(state->errorText(), "Serverdən gələn cavab düzgün formatda deyil (start_time)");
        // The good reply must be in place before the click, since the retry asks the server again.
        f.server.on("GET", "/schedules", GroupsFixture::list({GroupsFixture::lesson(1, 1, "09:00", "10:00")}));
        screen.findChild<QPushButton *>("retryButton")->click();
        QVERIFY(waitUntil([&] { return state->page() == AsyncStateView::Page::content; }));
    }

    void filtersComeBackWithTheWeek()
    {
        // The server was away: the week shows the error and the filters stay quietly empty; the
        // week's retry brings the filters' lists back too.
        GroupsFixture f;
        f.server.on("GET", "/schedules", FakeResponse::error(403, QStringLiteral("İcazə yoxdur")));
        f.server.on("GET", "/groups", FakeResponse::error(403, QStringLiteral("İcazə yoxdur")));
        ScheduleScreen screen(*f.container, true);
        screen.show();
        auto *state = screen.findChild<AsyncStateView *>();
        auto *filter = screen.findChild<PickerField *>("groupFilter");
        // The week and the groups are separate requests that can fail in either order, so the wait
        // covers both.
        QVERIFY(waitUntil([&] { return state->page() == AsyncStateView::Page::error && filter->hasFailed(); }));
        QVERIFY(!filter->findChild<QToolButton *>("pickerRetry")->isVisible());  // quiet in the toolbar

        f.server.on("GET", "/schedules", GroupsFixture::list({}));
        f.server.on("GET", "/groups", GroupsFixture::page({GroupsFixture::group(10, "Riyaziyyat A-1")}));
        // Only the week's button is pressed; the group arriving in the filter shows that this one
        // retry reloads both.
        screen.findChild<QPushButton *>("retryButton")->click();
        QVERIFY(waitUntil([&] { return filter->entries().size() == 1; }));
    }

    void lessonTimes_data()
    {
        QTest::addColumn<QTime>("start");
        QTest::addColumn<QString>("end");
        // 22:45 plus 90 minutes is 24:15, shown as 00:15; 14:00 gives 15:30.
        QTest::newRow("an evening start wraps past midnight") << QTime(22, 45) << "00:15";
        QTest::newRow("an afternoon start") << QTime(14, 0) << "15:30";
    }
    // Choosing a start sets the end 90 minutes later; an end not after the start is refused and
    // nothing is sent.
    void lessonTimes()
    {
        QFETCH(QTime, start);
        QFETCH(QString, end);
        GroupsFixture f;
        // No lesson is passed, so this is the form for a new one, with group 10 and Friday given.
        // Its opening times, 16:00 and 17:30, are the same 90 minutes apart.
        ScheduleFormDialog dialog(*f.container, std::nullopt, 10, DayOfWeek::friday);
        dialog.show();
        QCOMPARE(dialog.startField()->text(), "16:00");
        QCOMPARE(dialog.endField()->text(), "17:30");
        QCOMPARE(dialog.findChild<FormComboField *>("dayField")->currentText(), "Cümə");
        // The picker is returned while still open, which lets the test set a time and press OK
        // itself. The end must have followed by the time the click returns, as nothing waits for
        // it.
        QDialog *picker = dialog.startField()->openPicker();
        QVERIFY(picker);
        picker->findChild<QTimeEdit *>("timePickerEdit")->setTime(start);
        picker->findChild<QPushButton *>("timePickerOk")->click();
        QCOMPARE(dialog.endField()->text(), end);

        f.server.on("GET", "/groups", GroupsFixture::page({GroupsFixture::group(10, "Riyaziyyat A-1")}));
        // An end equal to the start is the boundary case: it must be refused, just as an earlier
        // one would be.
        dialog.endField()->setTime(dialog.startField()->time());
        const auto saved = await(dialog.submit());
        // A refused form is not a failed call: submit finishes with ok() true and the value false.
        // The value is read only after ok() has been checked.
        QVERIFY(saved.ok() && !*saved.value);
        QCOMPARE(errorUnder(&dialog, "endTimeField"), "Bitmə saatı başlama saatından sonra olmalıdır");
        QVERIFY(!snackShown("Bitmə saatı başlama saatından sonra olmalıdır", SnackKind::error));  // said once
        QCOMPARE(f.server.requests("POST", "/schedules").size(), 0);
    }

    // An edit keeps the lesson's identity, validity and active flag; a group no longer active and
    // an inactive room stay offered; a room taken away goes as null.
    void editSends_data()
    {
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("clearRoom");
        QTest::newRow("inactive lesson, room kept") << false << false;
        QTest::newRow("active lesson, room taken away") << true << true;
    }
    void editSends()
    {
        QFETCH(bool, active);
        QFETCH(bool, clearRoom);
        GroupsFixture f;
        f.server.handle("PUT", "/schedules/*", GroupsFixture::echo);
        // Passing a lesson opens the form for editing it, here with room 3.
        ScheduleFormDialog dialog(*f.container, itemOf(7, active, 3));
        dialog.show();
        auto *group = dialog.findChild<PickerField *>("groupPicker");
        auto *room = dialog.findChild<PickerField *>("roomPicker");
        // Both lists must be in before the texts are read and before the room is changed.
        QVERIFY(waitUntil([&] { return !group->isLoading() && !room->isLoading(); }));
        // This text is built from the names carried by the lesson itself, which is how a group
        // stays selectable when the list of groups does not offer it.
        QCOMPARE(group->combo()->currentText(), "Köhnə qrup (Fizika)");
        QCOMPARE(room->combo()->currentText(), "103");
        // Filling the pickers from the server must not count as a change made by the user.
        QVERIFY(!dialog.isDirty());
        // Index 0 in the room picker stands for no room, which the null checked in the body below
        // confirms.
        if (clearRoom)
            room->combo()->setCurrentIndex(0);
        const auto saved = await(dialog.submit());
        QVERIFY(saved.ok() && *saved.value);
        // Apart from the room, the test changes nothing, so these fields must come back as itemOf
        // set them; Wednesday travels as 3.
        const QJsonObject body = f.lastBody("PUT", "/schedules/*");
        QCOMPARE(body.value("is_active").toBool(), active);
        QCOMPARE(body.value("uuid").toString(), GroupsFixture::uuidN(7));
        QCOMPARE(body.value("group_id").toInteger(), 10);
        QCOMPARE(body.value("day_of_week").toInt(), 3);
        QCOMPARE(body.value("valid_from").toString(), "2026-09-01");
        // Null has to be sent explicitly. A missing key would read as undefined, which is not
        // equal to null, so leaving room_id out of the body fails the row where the room is
        // cleared.
        QCOMPARE(body.value("room_id"), clearRoom ? QJsonValue(QJsonValue::Null) : QJsonValue(3));
    }

    void clashStaysOpenWithTheServersWords()
    {
        GroupsFixture f;
        const QString clash = QStringLiteral("Otaq 101 Bazar ertəsi günü 16:00–17:30 \"Riyaziyyat A-1\" qrupu ilə məşğuldur.");
        f.server.on("GET", "/groups", GroupsFixture::page({GroupsFixture::group(10, "Riyaziyyat A-1")}));
        // The refusal carries the same sentence twice, as the general message and as the error of
        // start_time.
        f.server.on("POST", "/schedules", FakeResponse::error(422, clash, {{"start_time", QJsonArray{clash}}}));
        ScheduleScreen screen(*f.container, true);
        screen.resize(1000, 640);
        screen.show();
        auto *state = screen.findChild<AsyncStateView *>();
        // The week is let finish first, so that its empty view can be compared again after the
        // refusal.
        QVERIFY(waitUntil([&] { return state->page() == AsyncStateView::Page::empty; }));
        screen.addLesson(DayOfWeek::monday);
        auto *dialog = shownChild<ScheduleFormDialog>(&screen, "scheduleFormDialog");
        QVERIFY(dialog);
        auto *group = dialog->findChild<PickerField *>("groupPicker");
        // Until the list has loaded there may be no item to select, and setCurrentIndex on an
        // empty combo box selects nothing.
        QVERIFY(waitUntil([&] { return !group->isLoading(); }));
        group->combo()->setCurrentIndex(0);
        const auto saved = await(dialog->submit());
        // A refusal by the server ends like one by the form's own rules: the call is ok, the value
        // is false and the dialog stays open.
        QVERIFY(saved.ok() && !*saved.value);
        QVERIFY(dialog->isVisible());
        // The sentence may stand at the top of the form or under the start time; either place is
        // accepted, as long as the text is the server's own.
        QCOMPARE(dialog->formError().isEmpty() ? errorUnder(dialog, "startTimeField") : dialog->formError(), clash);
        QVERIFY(!snackShown(clash, SnackKind::error));  // said once, in the form
        QCOMPARE(state->page(), AsyncStateView::Page::empty);  // the week stays as it was
        const QJsonObject body = f.lastBody("POST", "/schedules");
        // The Monday passed to addLesson travels as 1, and a new lesson is active by default. A
        // room never chosen is left out of the body, unlike in an edit, where a cleared room is
        // sent as null.
        QCOMPARE(body.value("day_of_week").toInt(), 1);
        QCOMPARE(body.value("is_active").toBool(), true);
        QVERIFY(!body.contains("room_id"));
        dialog->done(QDialog::Rejected);
    }

    void deleteAsksFirst()
    {
        GroupsFixture f;
        f.server.on("GET", "/schedules", GroupsFixture::list({GroupsFixture::lesson(1, 2, "16:00", "17:30")}));
        f.server.on("DELETE", "/schedules/*", FakeResponse::json(QJsonObject{{"message", "ok"}}));
        ScheduleScreen screen(*f.container, true);
        screen.resize(1000, 640);
        screen.show();
        QVERIFY(waitUntil([&] { return screen.findChild<QToolButton *>("deleteLessonButton") != nullptr; }));
        screen.findChild<QToolButton *>("deleteLessonButton")->click();
        // The click returns while the question is still open, so the test can read its text and
        // answer it.
        auto *confirm = shownChild<QDialog>(&screen, "confirmDialog");
        QVERIFY(confirm);
        QCOMPARE(confirm->windowTitle(), "Cədvəli sil");
        // The message is taken as the second label in the dialog's object tree, so adding a label
        // before it breaks this line. Day 2 is written out as Tuesday.
        QCOMPARE(confirm->findChildren<QLabel *>().at(1)->text(), "Çərşənbə axşamı 16:00 — Riyaziyyat A-1 silinsin?");
        confirm->findChild<QPushButton *>("confirmYes")->click();
        // Waiting for the message also makes sure that the DELETE has been recorded before
        // constLast reads it, which must not be called on an empty list. The path carries the
        // lesson's uuid, not its numeric id.
        QVERIFY(waitUntil([&] { return snackShown("Silindi", SnackKind::success); }));
        QCOMPARE(f.server.requests("DELETE", "/schedules/*").constLast().routePath, "/schedules/" + GroupsFixture::uuidN(1));
    }

    void teacherSeesTheWeekWithoutChanges()
    {
        GroupsFixture f;
        f.server.on("GET", "/schedules", GroupsFixture::list({GroupsFixture::lesson(1, 2, "16:00", "17:30")}));
        // The second argument is what differs from the other cases: false gives the week without
        // the means to change it.
        ScheduleScreen screen(*f.container, false);
        screen.show();
        // The cards must be there first, because before loading the missing buttons would prove
        // nothing.
        QVERIFY(waitUntil([&] { return !screen.findChildren<QWidget *>("lessonCard").isEmpty(); }));
        QVERIFY(screen.findChildren<QToolButton *>("deleteLessonButton").isEmpty());
        QVERIFY(screen.findChildren<QToolButton *>("addLessonButton").isEmpty());
        // The toolbar's button exists but is hidden, whereas the delete and add buttons within the
        // week are not created at all.
        QVERIFY(!screen.findChild<QPushButton *>("addButton")->isVisible());
    }
};

QTEST_MAIN(TestScheduleScreen)
#include "tst_schedule_screen.moc"
