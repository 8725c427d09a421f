// Pictures of the students and settings screens and the student form, light and dark, for the
// documentation. The screens are shown inside the program's own shell (sign-in, sidebar, top bar)
// against the development server started in this process, at 1280×800 and at 960×600; the
// state views and the forms on their own. Written only when DERSOVA_SCREENSHOT_DIR names a
// folder; otherwise each case still builds, shows and checks its screen.
#include "features/dashboard/dashboard_screen.h"
#include "features/settings/settings_screen.h"
#include "features/students/student_form_dialog.h"
#include "features/students/students_providers.h"
#include "features/students/students_screen.h"
#include "domain/repositories/students_repository.h"
#include "support/app_harness.h"
#include "support/await.h"
#include "support/in_process_server.h"
#include "support/screenshots.h"
#include "tst_students_fixture.h"
#include "ui/lists/async_state_view.h"
#include "ui/lists/list_toolbar.h"
#include "ui/lists/record_table_view.h"
#include "ui/theme/stylesheet.h"
#include "ui/theme/theme_controller.h"
#include "ui/widgets/form_field.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QPainter>
#include <QScrollBar>
#include <QTest>

using namespace dersova;
using namespace dersova::test;

namespace {

// A believable first page for the pictures: 8 rows of 120, which makes 15 pages. The same server
// answer serves both form pictures.
QJsonObject richPage()
{
    // The two lists are paired by index, so they must stay the same length: the loop counts the
    // first names and reads last[i].
    const QStringList first{"Aysel", "Murad", "Nigar", "Elvin", "Ləman", "Tural", "Səbinə", "Orxan"};
    const QStringList last{"Məmmədova", "Həsənov", "Quliyeva", "Əliyev", "Kərimova", "İsmayılov", "Rzayeva", "Babayev"};
    QJsonArray items;
    for (int i = 0; i < first.size(); ++i)
        items.append(ContainerFixture::student(i + 1, first[i], {{"last_name", last[i]}}));
    return {{"data", items}, {"meta", QJsonObject{{"total", 120}, {"current_page", 1}, {"last_page", 15}}}};
}

} // namespace

// One server process state is shared by the in-shell cases: initTestCase() starts it and adds a
// student, each case signs in with a harness of its own, and cleanupTestCase() stops it. The
// standalone cases use a fake server instead and do not depend on that data.
class TestStudentsScreenshots : public QObject {
    Q_OBJECT
private:
    InProcessServer m_server;

    QUrl baseUrl() const { return m_server.baseUrl(); }

private slots:
    void initTestCase()
    {
        // Fonts are loaded before any widget is shown, so that the text in the pictures is
        // measured and drawn with them.
        loadAppFonts();
        // A failure here ends the run before the cases, with the server's own error as the
        // message.
        QVERIFY2(m_server.start(), qPrintable(m_server.error()));

        // The newest student has a name longer than its column.
        AppHarness app(baseUrl());
        // The student is created through the program's own repository, so the harness has to be
        // signed in first. It goes away with this function, but the student stays on the server
        // for the cases that follow.
        QVERIFY(app.signIn(QStringLiteral("admin@demo.dersova"), QStringLiteral("demo12345")));
        Student s;
        // A fixed identifier, so the record is the same in each run.
        s.uuid = QStringLiteral("5f0c2b6e-8d7a-4c3b-9e1f-2a4b6c8d0e1f");
        s.firstName = QStringLiteral("Məhəmmədəli Nəsrəddin");
        s.lastName = QStringLiteral("Şəmsəddinzadə-Əlibəyli");
        s.fatherName = QStringLiteral("Rəşad");
        s.phone = QStringLiteral("+994501112233");
        s.parentName = QStringLiteral("Rəşad Şəmsəddinzadə-Əlibəyli");
        s.parentPhone = QStringLiteral("+994552223344");
        s.schoolName = QStringLiteral("Bakı şəhəri 132 nömrəli tam orta məktəb");
        s.schoolGrade = QStringLiteral("11");
        s.birthDate = QDate(2009, 3, 7);
        QVERIFY(await(studentsRepository(app.container())->create(s)).ok());
    }

    void cleanupTestCase() { m_server.stop(); }

    // One row per theme. The other data functions of this class call this one, so a row added here
    // runs in each of those cases too.
    void inShell_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void inShell()
    {
        QFETCH(bool, dark);
        AppHarness app(baseUrl());
        // The mode is set before sign-in, so the shell and its sections are first shown in the
        // theme of the picture.
        app.container().themeController()->setMode(dark ? ThemeMode::dark : ThemeMode::light);
        app.window().resize(1280, 800);
        QVERIFY(app.signIn(QStringLiteral("admin@demo.dersova"), QStringLiteral("demo12345")));
        QVERIFY(app.openSection(QStringLiteral("Tələbələr")));
        auto *table = app.section()->findChild<RecordTableView *>(QStringLiteral("studentsTable"));
        // Waiting for more than ten rows keeps an empty or partly filled table out of the picture.
        QVERIFY(waitUntil([&] { return table->isVisible() && table->model()->rowCount() > 10; }));
        QVERIFY(settled(&app.window()));
        // The shell gives the section its margin; the screen adds none.
        auto *area = app.dashboard()->findChild<QWidget *>(QStringLiteral("sectionArea"));
        // The toolbar's top left corner, measured inside the shell's section area, must be at (24,
        // 24). A margin added by the screen as well would push it further in.
        QCOMPARE(app.section()->findChild<ListToolbar *>()->mapTo(area, QPoint(0, 0)), QPoint(24, 24));
        saveScreenshot(app.window().grab(), QStringLiteral("students-loaded"), dark);

        // The form of the newest student with its birth-date picker open.
        const QRect actions = table->visualRect(table->model()->index(0, 5));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, RecordTableDelegate::actionRect(actions, 2).center());
        QDialog *form = nullptr;
        // The form opens some time after the click, so it is searched for until it exists and is
        // visible.
        QVERIFY(waitUntil([&] { return (form = app.find<QDialog>(QStringLiteral("studentFormDialog"))) && form->isVisible(); }));
        QDialog *picker = form->findChild<FormDateField *>(QStringLiteral("birthDateField"))->openPicker();
        QVERIFY(picker && settled(picker));
        // The dialogs are windows of their own, which a grab of the main window does not include,
        // so the picture is put together from the window, the form and the picker.
        saveScreenshot(withDialogs(&app.window(), {form, picker}), QStringLiteral("students-datepicker"), dark);
        // The picker was opened from the form, so it is closed first.
        picker->reject();
        form->reject();
        // The form must be gone before the window is resized and pictured again.
        QVERIFY(waitUntil([&] { return !form->isVisible(); }));

        // The smallest window: the toolbar's parts keep apart.
        app.window().resize(960, 600);
        // A resize may take effect later than the call, so the new size is awaited before the
        // layout is checked.
        QVERIFY(waitUntil([&] { return app.window().size() == QSize(960, 600); }));
        QVERIFY(settled(&app.window()));
        QString why;
        // partsApart() fills in why when two parts are too close, and that text becomes the
        // failure message.
        QVERIFY2(partsApart(app.section()->findChild<ListToolbar *>(), &why), qPrintable(why));
        saveScreenshot(app.window().grab(), QStringLiteral("students-narrow"), dark);

        // The settings page, tall enough to show all of it.
        app.window().resize(1280, 1500);
        QVERIFY(app.openSection(QStringLiteral("Tənzimləmələr")));
        // The settings load separately; the picture waits until their content has replaced the
        // loading view.
        QVERIFY(waitUntil([&] { return app.section()->findChild<AsyncStateView *>()->page() == AsyncStateView::Page::content; }));
        QVERIFY(settled(&app.window()));
        saveScreenshot(app.window().grab(), QStringLiteral("settings"), dark);
    }

    // In the smallest window every column of every table can be brought into view by scrolling
    // sideways, and the row actions stay in view meanwhile; the students table scrolled halfway.
    void smallWindowReachesEveryColumn_data() { inShell_data(); }
    // Goes through three sections. For each column it scrolls the table, then checks that the cell
    // is fully visible and that the actions are too.
    void smallWindowReachesEveryColumn()
    {
        QFETCH(bool, dark);
        AppHarness app(baseUrl());
        app.container().themeController()->setMode(dark ? ThemeMode::dark : ThemeMode::light);
        app.window().resize(960, 600);
        QVERIFY(app.signIn(QStringLiteral("admin@demo.dersova"), QStringLiteral("demo12345")));
        for (const QString &section : {QStringLiteral("Tələbələr"), QStringLiteral("Müəllimlər"), QStringLiteral("Qruplar")}) {
            QVERIFY2(app.openSection(section), qPrintable(section));
            // Found by type alone, so the same code works for the tables of all three sections.
            auto *table = app.section()->findChild<RecordTableView *>();
            QVERIFY(table);
            QVERIFY2(waitUntil([&] { return table->isVisible() && table->model()->rowCount() > 0; }), qPrintable(section));
            auto *model = qobject_cast<RecordTableModelBase *>(table->model());
            // The model says which column holds the actions, since its index need not be the same
            // in each table.
            const int actions = model->actionsColumn();
            const QRect viewport = table->viewport()->rect();
            for (int c = 0; c < model->columnCount(); ++c) {
                // Names the section and the column, so a failure inside the two loops can be
                // placed.
                const QString where = section + QStringLiteral(", ") + model->headerData(c, Qt::Horizontal).toString();
                QVERIFY2(!table->isColumnHidden(c), qPrintable(where));
                table->scrollTo(model->index(0, c));
                // The actions column is not measured as a scrolled cell: its visibility is checked
                // below, while each of the other columns is scrolled to.
                if (c == actions)
                    continue;
                const QRect cell = table->visualRect(model->index(0, c));
                // Pinned actions cover the right edge of the viewport, so the cell must end before
                // them. With a viewport 700 wide and 120 pinned, cell.right() may be at most 579,
                // as QRect counts its last pixel.
                QVERIFY2(cell.left() >= 0 && cell.right() < viewport.width() - table->pinnedWidth(), qPrintable(where));
                // The actions are in view wherever the table is scrolled.
                const QRect shownActions = table->actionsPinned()
                    ? table->pinnedActionsStrip()->geometry().translated(-table->viewport()->geometry().topLeft())
                    : table->visualRect(model->index(0, actions));
                // The strip is shown exactly when the actions are pinned. Its geometry was moved
                // by the viewport's origin above, so that both ways of finding the actions give
                // viewport coordinates.
                QVERIFY2(table->pinnedActionsStrip()->isVisible() == table->actionsPinned(), qPrintable(where));
                // Being inside the viewport is not enough: the width must also equal the column's,
                // so no button is cut off.
                QVERIFY2(shownActions.left() >= 0 && shownActions.right() <= viewport.right()
                             && shownActions.width() == table->columnWidth(actions),
                         qPrintable(where));
            }
            if (section == QStringLiteral("Tələbələr")) {
                QVERIFY(table->actionsPinned());  // at this size the students' columns overflow
                // Halfway along, columns are cut on the left while the strip keeps the actions on
                // the right, which is what this picture is meant to show.
                table->horizontalScrollBar()->setValue(table->horizontalScrollBar()->maximum() / 2);
                QVERIFY(settled(&app.window()));
                saveScreenshot(app.window().grab(), QStringLiteral("parts-students-scrolled"), dark);
            }
        }
    }

    void standalone_data() { inShell_data(); }
    void standalone()
    {
        QFETCH(bool, dark);
        // There is no shell here to follow a theme mode, so the theme is applied directly before
        // the widgets are built.
        applyTheme(dark ? AppTheme::dark() : AppTheme::light());

        // Each entry pairs a picture name with the list answer that brings up that state.
        const QList<QPair<const char *, FakeResponse>> states{{"students-empty", FakeResponse::json(ContainerFixture::page(0, 0))},
                                                              {"students-error", FakeResponse::json(403, QJsonObject{})}};
        for (const auto &[name, answer] : states) {
            // A new container for each state, so the empty list cannot affect the error case.
            ContainerFixture f;
            f.server.enqueue("GET", "/students", answer);
            StudentsScreen screen(*f.container);
            screen.resize(991, 640);
            screen.show();
            // Leaving the loading page is enough for both entries: one ends on the empty view, the
            // other on the error view.
            QVERIFY(waitUntil([&] { return screen.findChild<AsyncStateView *>()->page() != AsyncStateView::Page::loading; }));
            QVERIFY(settled(&screen));
            saveScreenshot(screen.grab(), QLatin1String(name), dark);
        }
        {
            ContainerFixture f;
            f.server.on("GET", "/students", FakeResponse::json(richPage()));
            // No student is passed, so this is the form for a new one.
            StudentFormDialog form(*f.container, std::nullopt);
            form.resize(720, 720);
            // The qualified call picks QWidget's own show(), whatever the dialog classes declare
            // under that name. It returns at once, so the steps below can go on.
            form.QWidget::show();
            // A first name of one space, submitted on the next line, so the picture shows how the
            // form responds to a blank name.
            form.findChild<FormField *>("firstNameField")->setText(" ");
            // ok() says that submit() finished; it does not mean that a student was saved.
            QVERIFY(await(form.submit()).ok());
            QVERIFY(settled(&form));
            saveScreenshot(form.grab(), QStringLiteral("form-new"), dark);
        }
        {
            ContainerFixture f;
            f.server.on("GET", "/students", FakeResponse::json(richPage()));
            // A record with most fields filled in, passed to the same dialog to get its edit form.
            Student s;
            s.uuid = ContainerFixture::uuidN(3);
            s.firstName = "Aysel";
            s.lastName = "Məmmədova";
            s.fatherName = "Rəşad";
            s.birthDate = QDate(2011, 4, 17);
            s.gender = Gender::female;
            s.phone = "+994501234567";
            s.address = "Bakı, Nizami küç. 10, mənzil 25";
            s.schoolName = "20 saylı məktəb";
            s.schoolGrade = "8";
            s.hasCallmebotApikey = true;
            StudentFormDialog form(*f.container, s);
            form.resize(720, 720);
            form.QWidget::show();
            QVERIFY(settled(&form));
            // Nothing is submitted in this case: the picture shows the form as it opens on the
            // record.
            saveScreenshot(form.grab(), QStringLiteral("form-edit"), dark);
        }
    }
};

QTEST_MAIN(TestStudentsScreenshots)
#include "tst_students_screenshots.moc"
