// Pictures of the groups and timetable sections and their dialogs, light and dark, for the
// documentation: inside the program's own shell against the development server started in this
// process, at 1280×800 (and the sections at 960×600). Written only when DERSOVA_SCREENSHOT_DIR
// names a folder; otherwise each case still builds, shows and checks its screens.
#include "app/app_container.h"
#include "features/groups/group_form_dialog.h"
#include "features/groups/group_members_dialog.h"
#include "features/groups/groups_screen.h"
#include "features/schedule/schedule_form_dialog.h"
#include "features/schedule/schedule_screen.h"
#include "features/schedule/schedule_week_view.h"
#include "support/app_harness.h"
#include "support/await.h"
#include "support/in_process_server.h"
#include "support/screenshots.h"
#include "ui/forms/picker_field.h"
#include "ui/lists/list_toolbar.h"
#include "ui/lists/record_table_model.h"
#include "ui/lists/record_table_view.h"
#include "ui/theme/stylesheet.h"
#include "ui/theme/theme_controller.h"

#include <QApplication>
#include <algorithm>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QTest>

using namespace dersova;
using namespace dersova::test;

namespace {

// Waits for a widget of that type and name to exist and be visible. The lookup is repeated on each
// poll, because dialogs are created after the call that asks for them; the result is nullptr when
// none was found.
template<typename T>
T *shown(AppHarness &app, const QString &name)
{
    T *found = nullptr;
    waitUntil([&] { return (found = app.find<T>(name)) && found->isVisible(); });
    return found;
}

// The list row of the group of that name.
std::optional<GroupListItem> rowNamed(RecordTableView *table, const QString &name)
{
    // The cast is not checked at run time: the table passed in must be one whose model holds
    // GroupListItem records, as the groups table does.
    auto *model = static_cast<RecordTableModel<GroupListItem> *>(table->model());
    for (const GroupListItem &item : model->records()) {
        // The first match wins when a name occurs twice; without a match the caller gets nullopt
        // and has to test for it.
        if (item.group.name == name)
            return item;
    }
    return std::nullopt;
}

} // namespace

// One server serves all rows of both cases, while every row gets an AppHarness of its own and
// signs in again. The light and the dark run therefore see the same data, so the dialogs are
// closed as rejected, and the two saves that are clicked are ones expected to be refused.
class TestGroupsScreenshots : public QObject {
    Q_OBJECT
private:
    InProcessServer m_server;

    QUrl baseUrl() const { return m_server.baseUrl(); }

private slots:
    void initTestCase()
    {
        // The fonts are loaded before the first window is built, so that the texts are laid out
        // and drawn with them.
        loadAppFonts();
        // When this check fails, Qt Test skips the cases, which would have no server to sign in
        // to.
        QVERIFY2(m_server.start(), qPrintable(m_server.error()));
    }
    void cleanupTestCase() { m_server.stop(); }

    void groups_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    // Takes its pictures in one pass through a single window: the list, the form of an old group,
    // a new form with errors, the members and the narrow window. Each dialog is closed before the
    // next is opened, so it does not appear in later pictures.
    void groups()
    {
        QFETCH(bool, dark);
        AppHarness app(baseUrl());
        // The mode is set before the sign-in, so the section is already built in the wanted theme.
        app.container().themeController()->setMode(dark ? ThemeMode::dark : ThemeMode::light);
        app.window().resize(1280, 800);
        QVERIFY(app.signIn(QStringLiteral("admin@demo.dersova"), QStringLiteral("demo12345")));
        QVERIFY(app.openSection(QStringLiteral("Qruplar")));
        auto *screen = qobject_cast<GroupsScreen *>(app.section());
        QVERIFY(screen);
        auto *table = screen->findChild<RecordTableView *>(QStringLiteral("groupsTable"));
        // A lower bound, so the picture is not taken of an empty or half-filled table, while
        // further groups on the server do no harm.
        QVERIFY(waitUntil([&] { return table->isVisible() && table->model()->rowCount() >= 11; }));
        QVERIFY(settled(&app.window()));
        saveScreenshot(app.window().grab(), QStringLiteral("groups-loaded"), dark);

        // The finished group whose teacher has left and whose room is inactive, in its form.
        const std::optional<GroupListItem> old = rowNamed(table, QStringLiteral("Rus dili 8"));
        QVERIFY(old);
        screen->editGroup(*old);
        auto *form = shown<QDialog>(app, QStringLiteral("groupFormDialog"));
        QVERIFY(form);
        auto *teacher = form->findChild<PickerField *>(QStringLiteral("teacherPicker"));
        // The two lists arrive independently; waiting for one could leave the other loading in the
        // picture.
        QVERIFY(waitUntil([&] { return !teacher->isLoading() && !form->findChild<PickerField *>(QStringLiteral("roomPicker"))->isLoading(); }));
        QCOMPARE(teacher->combo()->currentText(), QStringLiteral("Aytən Rzayeva"));
        QVERIFY(settled(form));
        // A dialog is a window of its own, so a grab of the main window alone would not contain
        // it.
        saveScreenshot(withDialogs(&app.window(), {form}, true), QStringLiteral("groups-form"), dark);
        form->done(QDialog::Rejected);

        // A new group with the rules said under their fields.
        QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("addButton")), Qt::LeftButton);
        // The rejected form may still exist under the same object name, so the wait asks for a
        // visible dialog that is a different object.
        QVERIFY(waitUntil([&] {
            auto *d = app.find<QDialog>(QStringLiteral("groupFormDialog"));
            return d && d->isVisible() && d != form;
        }));
        auto *fresh = app.find<GroupFormDialog>(QStringLiteral("groupFormDialog"));
        // Lookup by name can return either form. The new one is told apart by being visible and
        // not editing a record.
        for (auto *d : app.window().findChildren<GroupFormDialog *>()) {
            if (d->isVisible() && !d->isEditing())
                fresh = d;
        }
        // Breaks two rules at once: a fee of 0, and an end on 1 September before the start on 15
        // September.
        fresh->findChild<FormField *>(QStringLiteral("feeField"))->setText(QStringLiteral("0"));
        fresh->findChild<FormDateField *>(QStringLiteral("startDateField"))->setDate(QDate(2026, 9, 15));
        fresh->findChild<FormDateField *>(QStringLiteral("endDateField"))->setDate(QDate(2026, 9, 1));
        QTest::mouseClick(fresh->findChild<QPushButton *>(QStringLiteral("saveButton")), Qt::LeftButton);
        // The messages appear after the click; one field with an error is enough to end the wait.
        QVERIFY(waitUntil([&] {
            const auto fields = fresh->findChildren<FormFieldBase *>();
            return std::any_of(fields.begin(), fields.end(), [](FormFieldBase *f) { return f->hasError(); });
        }));
        QVERIFY(settled(fresh));
        saveScreenshot(withDialogs(&app.window(), {fresh}, true), QStringLiteral("groups-form-rules"), dark);
        fresh->done(QDialog::Rejected);

        // The members of the first group.
        const std::optional<GroupListItem> maths = rowNamed(table, QStringLiteral("Riyaziyyat A-1"));
        QVERIFY(maths);
        screen->showMembers(*maths);
        auto *members = shown<GroupMembersDialog>(app, QStringLiteral("groupMembersDialog"));
        QVERIFY(members);
        // Both sides of the dialog have to be filled: loading must be over and there must be at
        // least one candidate to show.
        QVERIFY(waitUntil([&] { return !members->isLoading() && !members->candidates().isEmpty(); }));
        QVERIFY(settled(members));
        saveScreenshot(withDialogs(&app.window(), {members}, true), QStringLiteral("groups-members"), dark);
        members->done(QDialog::Rejected);

        app.window().resize(960, 600);
        // A resize can take effect later than the call, so the new size is awaited before the
        // grab.
        QVERIFY(waitUntil([&] { return app.window().size() == QSize(960, 600); }));
        QVERIFY(settled(&app.window()));
        saveScreenshot(app.window().grab(), QStringLiteral("groups-narrow"), dark);
    }

    // Borrows the light and dark rows, so the two cases cover the same themes.
    void schedule_data() { groups_data(); }
    // Follows the same course as groups for the timetable: the week, a form with a refused lesson,
    // then the narrow window.
    void schedule()
    {
        QFETCH(bool, dark);
        AppHarness app(baseUrl());
        app.container().themeController()->setMode(dark ? ThemeMode::dark : ThemeMode::light);
        app.window().resize(1280, 800);
        QVERIFY(app.signIn(QStringLiteral("admin@demo.dersova"), QStringLiteral("demo12345")));
        QVERIFY(app.openSection(QStringLiteral("Cədvəl")));
        auto *screen = qobject_cast<ScheduleScreen *>(app.section());
        QVERIFY(screen);
        // The items are counted in the view itself, so the lessons have reached what is about to
        // be drawn.
        QVERIFY(waitUntil([&] { return screen->weekView()->items().size() >= 15; }));
        QVERIFY(settled(&app.window()));
        saveScreenshot(app.window().grab(), QStringLiteral("schedule-week"), dark);

        // A lesson in a room another group has then: the server's words in the form.
        screen->addLesson(DayOfWeek::monday);
        auto *form = shown<ScheduleFormDialog>(app, QStringLiteral("scheduleFormDialog"));
        QVERIFY(form);
        auto *group = form->findChild<PickerField *>(QStringLiteral("groupPicker"));
        auto *room = form->findChild<PickerField *>(QStringLiteral("roomPicker"));
        QVERIFY(waitUntil([&] { return !group->isLoading() && !room->isLoading(); }));
        // The rows are looked up by their text, so the order of the server's lists does not
        // matter. findText gives -1 for a text that is not there, which would leave no group
        // chosen.
        group->combo()->setCurrentIndex(group->combo()->comboBox()->findText(QStringLiteral("Kimya 11 (Kimya)")));
        room->combo()->setCurrentIndex(room->combo()->comboBox()->findText(QStringLiteral("101")));
        QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("saveButton")), Qt::LeftButton);
        // The refusal may be shown for the form as a whole or under the start time; either one
        // ends the wait.
        QVERIFY(waitUntil([&] { return !form->formError().isEmpty() || form->findChild<FormFieldBase *>(QStringLiteral("startTimeField"))->hasError(); }));
        QVERIFY(settled(form));
        saveScreenshot(withDialogs(&app.window(), {form}, true), QStringLiteral("schedule-form"), dark);
        // Closes the form without another attempt to save, so the last picture shows the section
        // alone.
        form->done(QDialog::Rejected);

        app.window().resize(960, 600);
        QVERIFY(waitUntil([&] { return app.window().size() == QSize(960, 600); }));
        QVERIFY(settled(&app.window()));
        saveScreenshot(app.window().grab(), QStringLiteral("schedule-narrow"), dark);
    }
};

// As the class is declared in this source file, the moc code included below is needed for its
// slots to be found and run.
QTEST_MAIN(TestGroupsScreenshots)
#include "tst_groups_screenshots.moc"
