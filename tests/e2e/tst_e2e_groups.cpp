// The administrator's groups and timetable against the real development server: a new group with
// a decimal-comma fee, an edit that empties its room and level, a member added, then a lesson
// for it that the server refuses for a room clash (said in the form as the server wrote it) and
// accepts without the room; the server's records are read back after every step. A member found
// by a search among more active students than one request brings.
#include "app/app_container.h"
#include "features/groups/group_form_dialog.h"
#include "features/groups/group_members_dialog.h"
#include "features/groups/groups_screen.h"
#include "features/schedule/schedule_form_dialog.h"
#include "features/schedule/schedule_screen.h"
#include "features/schedule/schedule_week_view.h"
#include "support/app_harness.h"
#include "support/await.h"
#include "support/dev_server_process.h"
#include "ui/forms/picker_field.h"
#include "ui/lists/record_table_model.h"
#include "ui/lists/record_table_view.h"
#include "ui/widgets/form_field.h"
#include "ui/widgets/snack_bar.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace dersova;
using dersova::test::AppHarness;
using dersova::test::choose;
using dersova::test::DevServerProcess;
using dersova::test::saveAndClose;
using dersova::test::waitUntil;

namespace {

// Fills in the group, member and lesson forms of the app and reads the resulting records back
// through direct requests signed with m_token. Both tests use the one server started in
// initTestCase, so records stored by the first are still there for the second. The first test is a
// chain: the group it creates is edited, given a member and then a lesson, and none of these steps
// works without the group. findGroup shows that group as the server holds it, rowNamed as the
// table shows it, and waiting for the two to catch up paces the steps.
const QString kAdmin = QStringLiteral("admin@demo.dersova");
// findGroup and rowNamed both take the first group with exactly this name, so no other group on
// the server may carry it.
const QString kName = QStringLiteral("Kimya qəbul 2027");

// Repeats the lookup until the widget exists and is visible, since a dialog need not be there as
// soon as the call that opens it returns. The result is null if no such widget turned up, so
// callers check it before use.
template<typename T>
T *shown(AppHarness &app, const QString &name)
{
    T *found = nullptr;
    // The assignment inside the condition makes a fresh lookup on each poll, and && stops before
    // isVisible is called on a null pointer.
    waitUntil([&] { return (found = app.find<T>(name)) && found->isVisible(); });
    return found;
}

} // namespace

class TestE2eGroups : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Without a server program to run, QSKIP here skips both tests instead of failing them.
        if (DevServerProcess::executable().isEmpty())
            QSKIP("DERSOVA_DEVSERVER is not set");
        m_server = std::make_unique<DevServerProcess>();
        QVERIFY2(m_server->start(), qPrintable(m_server->lastError()));
        m_token = m_server->signIn(kAdmin);
        QVERIFY(!m_token.isEmpty());
    }
    void cleanupTestCase() { m_server.reset(); }

    void groupMembersAndLesson()
    {
        AppHarness app(m_server->baseUrl());
        app.window().resize(1280, 800);
        QVERIFY(app.signIn(kAdmin, DevServerProcess::demoPassword()));
        QVERIFY(app.openSection(QStringLiteral("Qruplar")));
        // qobject_cast gives null for any other kind of section, so the check below also proves
        // that the right screen opened.
        auto *screen = qobject_cast<GroupsScreen *>(app.section());
        QVERIFY(screen);
        auto *table = screen->findChild<RecordTableView *>(QStringLiteral("groupsTable"));
        // The rows arrive after the screen does; the test goes on only once the list has filled.
        QVERIFY(waitUntil([&] { return table->model()->rowCount() >= 11; }));

        // A new group.
        QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("addButton")), Qt::LeftButton);
        auto *form = shown<GroupFormDialog>(app, QStringLiteral("groupFormDialog"));
        QVERIFY(form);
        AppHarness::type(form->findChild<FormField *>(QStringLiteral("nameField"))->lineEdit(), kName);
        QVERIFY(choose(form, "subjectPicker", QStringLiteral("Kimya")));
        QVERIFY(choose(form, "teacherPicker", QStringLiteral("Günay Abbasova")));
        // The picker is matched by its display text, which carries the number of seats; the stored
        // room name, checked further down, is just "Laboratoriya".
        QVERIFY(choose(form, "roomPicker", QStringLiteral("Laboratoriya (14 yer)")));
        // Checked after a teacher was chosen from the same picker, so its list is known to be
        // filled. On an empty list findText would also give -1 and prove nothing.
        QVERIFY(form->findChild<PickerField *>(QStringLiteral("teacherPicker"))->combo()->comboBox()->findText(
                    QStringLiteral("Aytən Rzayeva")) < 0);  // she has left
        AppHarness::type(form->findChild<FormField *>(QStringLiteral("levelField"))->lineEdit(), QStringLiteral("Qəbul"));
        QLineEdit *fee = form->findChild<FormField *>(QStringLiteral("feeField"))->lineEdit();
        // Emptied first so that text already in the field cannot run together with what is typed.
        fee->clear();
        AppHarness::type(fee, QStringLiteral("65,50"));
        // An empty text stands for a save that went through; otherwise QCOMPARE prints the text
        // that came back.
        QCOMPARE(saveAndClose(form), QString());
        QVERIFY(waitUntil([&] { return SnackBar::lastShown() && SnackBar::lastShown()->text == QStringLiteral("Qrup yaradıldı"); }));
        QJsonObject stored = findGroup();
        QCOMPARE(stored.value("monthly_fee").toDouble(), 65.5);
        QCOMPARE(stored.value("level").toString(), QStringLiteral("Qəbul"));
        QCOMPARE(stored.value("room").toObject().value("name").toString(), QStringLiteral("Laboratoriya"));

        // Its room and level emptied.
        std::optional<GroupListItem> row;
        // The table follows the save with a delay. The optional keeps its own copy of the item,
        // which stays usable when the model reloads.
        QVERIFY(waitUntil([&] { return (row = rowNamed(table)).has_value(); }));
        screen->editGroup(*row);
        form = shown<GroupFormDialog>(app, QStringLiteral("groupFormDialog"));
        // The create form had the same object name, so isEditing confirms that this is the form
        // opened for the existing group.
        QVERIFY(form && form->isEditing());
        QVERIFY(choose(form, "roomPicker", QStringLiteral("— Seçilməyib")));
        form->findChild<FormField *>(QStringLiteral("levelField"))->lineEdit()->clear();
        QCOMPARE(saveAndClose(form), QString());
        // Only an explicit JSON null passes. If the group or the key were missing, value() would
        // give an undefined QJsonValue, for which isNull() is false.
        QVERIFY(waitUntil([&] { return findGroup().value("room_id").isNull(); }));
        stored = findGroup();
        QVERIFY(stored.value("level").isNull());
        // The fee was not touched in this edit, so it must come back unchanged.
        QCOMPARE(stored.value("monthly_fee").toDouble(), 65.5);

        // A member.
        screen->showMembers(*row);
        auto *members = shown<GroupMembersDialog>(app, QStringLiteral("groupMembersDialog"));
        QVERIFY(members);
        // Both conditions matter: the dialog must have finished loading and must offer at least
        // one student to add, because first() below needs a non-empty list.
        QVERIFY(waitUntil([&] { return !members->isLoading() && !members->findChildren<QToolButton *>(QStringLiteral("addMemberButton")).isEmpty(); }));
        QVERIFY(members->members().isEmpty());
        members->findChildren<QToolButton *>(QStringLiteral("addMemberButton")).first()->click();
        QVERIFY(waitUntil([&] { return members->members().size() == 1; }));
        const QString path = QStringLiteral("/groups/") + stored.value("uuid").toString() + QStringLiteral("/members");
        QCOMPARE(m_server->request("GET", path, m_token).dataArray().size(), 1);
        // Closing with Rejected undoes nothing: the member was stored when the button was pressed,
        // as the request above has just shown.
        members->done(QDialog::Rejected);
        // The first call guards the second, because dereferencing an empty optional is undefined
        // behaviour.
        QVERIFY(waitUntil([&] { return rowNamed(table) && rowNamed(table)->studentsCount == 1; }));

        // A lesson: refused in room 101 (taken on Monday at 16:00), stored without a room.
        QVERIFY(app.openSection(QStringLiteral("Cədvəl")));
        auto *week = qobject_cast<ScheduleScreen *>(app.section());
        QVERIFY(week);
        QVERIFY(waitUntil([&] { return !week->weekView()->items().isEmpty(); }));
        // The test enters no times. Monday comes from this argument, and 16:00 to 17:30 must be
        // what the form offers by itself; the refusal and the stored lesson both confirm it.
        week->addLesson(DayOfWeek::monday);
        auto *lesson = shown<ScheduleFormDialog>(app, QStringLiteral("scheduleFormDialog"));
        QVERIFY(lesson);
        QVERIFY(choose(lesson, "groupPicker", kName + QStringLiteral(" (Kimya)")));
        QVERIFY(choose(lesson, "roomPicker", QStringLiteral("101")));
        // A plain click, because the form is expected to stay open with the refusal in it.
        QTest::mouseClick(lesson->findChild<QPushButton *>(QStringLiteral("saveButton")), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !lesson->formError().isEmpty(); }));
        QCOMPARE(lesson->formError(), QStringLiteral("Otaq 101 Bazar ertəsi günü 16:00–17:30 \"Riyaziyyat A-1\" qrupu ilə məşğuldur."));
        // The same form is used again with only the room changed, so the clash must have come from
        // the room and the earlier entries must have survived the refusal.
        QVERIFY(choose(lesson, "roomPicker", QStringLiteral("— Seçilməyib")));
        QCOMPARE(saveAndClose(lesson), QString());
        // This filter takes the numeric id of the group, while the members path above takes its
        // uuid.
        const QJsonArray lessons = m_server->request("GET", QStringLiteral("/schedules"), m_token, {},
                                                     QUrlQuery{{"group_id", QString::number(stored.value("id").toInteger())}})
                                       .dataArray();
        QCOMPARE(lessons.size(), 1);
        const QJsonObject saved = lessons.first().toObject();
        QCOMPARE(saved.value("start_time").toString(), QStringLiteral("16:00"));
        QCOMPARE(saved.value("end_time").toString(), QStringLiteral("17:30"));
        QCOMPARE(saved.value("day_of_week").toInt(), 1);
        QVERIFY(saved.value("room_id").isNull());
        // The items are held in a local so that begin and end belong to the same list.
        QVERIFY(waitUntil([&] {
            const auto items = week->weekView()->items();
            return std::any_of(items.begin(), items.end(), [](const ScheduleListItem &i) { return i.groupName == kName; });
        }));
    }

    // With more active students than one request brings (200), the search still reaches the
    // oldest of them, and she can be added.
    void memberFoundAmongManyActiveStudents()
    {
        QString oldest;
        for (int i = 0; i < 250; ++i) {
            // Student 0 is created first and so is the oldest. The others run from Sınaq1 to
            // Sınaq249 and share another last name, so a search for hers can single her out.
            const QJsonObject body{{"first_name", i == 0 ? QStringLiteral("Zümrüd") : QStringLiteral("Sınaq%1").arg(i)},
                                   {"last_name", i == 0 ? QStringLiteral("Köhnəqala") : QStringLiteral("Çoxluq")},
                                   {"status", "active"}};
            const DevServerProcess::Response created = m_server->request("POST", QStringLiteral("/students"), m_token, body);
            QCOMPARE(created.status, 201);
            if (i == 0)
                oldest = created.dataObject().value("uuid").toString();
        }
        QVERIFY(!oldest.isEmpty());

        AppHarness app(m_server->baseUrl());
        app.window().resize(1280, 800);
        QVERIFY(app.signIn(kAdmin, DevServerProcess::demoPassword()));
        QVERIFY(app.openSection(QStringLiteral("Qruplar")));
        auto *screen = qobject_cast<GroupsScreen *>(app.section());
        QVERIFY(screen);
        auto *table = screen->findChild<RecordTableView *>(QStringLiteral("groupsTable"));
        QVERIFY(waitUntil([&] { return table->model()->rowCount() > 0; }));
        // Any group will do here, so the first row is taken, as a copy that does not depend on
        // later changes to the table.
        const GroupListItem group = static_cast<RecordTableModel<GroupListItem> *>(table->model())->recordAt(0);
        screen->showMembers(group);
        auto *members = shown<GroupMembersDialog>(app, QStringLiteral("groupMembersDialog"));
        QVERIFY(members);
        QVERIFY(waitUntil([&] { return !members->isLoading() && !members->candidates().isEmpty(); }));
        auto isOldest = [&](const Student &s) { return s.uuid == oldest; };
        // Not among what the dialog offers without a search: only a search can reach her.
        QVERIFY(std::none_of(members->candidates().begin(), members->candidates().end(), isOldest));

        // Typed in lower case although stored as "Köhnəqala": the search has to ignore case.
        AppHarness::type(members->findChild<FormField *>(QStringLiteral("candidateSearch"))->lineEdit(), QStringLiteral("köhnəqala"));
        QVERIFY(waitUntil([&] {
            const QList<Student> shown = members->shownCandidates();
            return shown.size() == 1 && isOldest(shown.first());
        }));
        QToolButton *add = nullptr;
        // Buttons are looked up on every poll and accepted only when exactly one is left. While
        // the list is being rebuilt, buttons of other students may remain, and pressing one of
        // those would add the wrong person.
        QVERIFY(waitUntil([&] {
            const auto buttons = members->findChildren<QToolButton *>(QStringLiteral("addMemberButton"));
            add = buttons.size() == 1 ? buttons.first() : nullptr;
            return add && add->isVisible();
        }));
        add->click();
        QVERIFY(waitUntil([&] { return std::any_of(members->members().begin(), members->members().end(), isOldest); }));
        const QJsonArray stored = m_server->request("GET", QStringLiteral("/groups/") + group.group.uuid + QStringLiteral("/members"), m_token)
                                      .dataArray();
        QVERIFY(std::any_of(stored.begin(), stored.end(), [&](const QJsonValue &v) { return v.toObject().value("uuid").toString() == oldest; }));
        members->done(QDialog::Rejected);
    }

private:
    QJsonObject findGroup()
    {
        // The search may also bring groups that merely resemble the name, so it is compared in
        // full. With no match the caller gets an empty object, whose values are all undefined.
        for (const QJsonValue &g : m_server->request("GET", QStringLiteral("/groups"), m_token, {}, QUrlQuery{{"search", kName}}).dataArray()) {
            if (g.toObject().value("name").toString() == kName)
                return g.toObject();
        }
        return {};
    }
    // Returns a copy, or nullopt while the table has no such row; callers poll it until the row
    // appears.
    static std::optional<GroupListItem> rowNamed(RecordTableView *table)
    {
        for (const GroupListItem &item : static_cast<RecordTableModel<GroupListItem> *>(table->model())->records()) {
            if (item.group.name == kName)
                return item;
        }
        return std::nullopt;
    }

    std::unique_ptr<DevServerProcess> m_server;
    QString m_token;
};

QTEST_MAIN(TestE2eGroups)
#include "tst_e2e_groups.moc"
