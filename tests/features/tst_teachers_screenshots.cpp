// Pictures of the teachers screen and the teacher form (new and edit, with the subject chips and
// the CV panel) inside the program's own shell against the development server started in this
// process, light and dark, at 1280×800 and 960×600. Written only when DERSOVA_SCREENSHOT_DIR
// names a folder; otherwise each case still builds, shows and checks its screen.
#include "app/app_container.h"
#include "dev_server.h"
#include "domain/repositories/teachers_repository.h"
#include "features/teachers/cv_upload_widget.h"
#include "features/teachers/teachers_providers.h"
#include "support/app_harness.h"
#include "support/await.h"
#include "support/screenshots.h"
#include "ui/lists/list_toolbar.h"
#include "ui/lists/record_table_delegate.h"
#include "ui/lists/record_table_view.h"
#include "ui/theme/stylesheet.h"
#include "ui/theme/theme_controller.h"
#include "ui/widgets/form_field.h"

#include <QDialog>
#include <QDir>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>

using namespace dersova;
using namespace dersova::test;
using devserver::DevServer;
using devserver::DevServerOptions;

namespace {

// Walks the real shell through the teachers list, the edit form, a refused new form and the narrow
// window, taking a picture at each stop. One development server, with its database in a temporary
// folder, is started before the first case and serves both themes, while each case signs in
// through its own AppHarness. The CV uploaded during the setup is needed later, because the edit
// form is expected to show one. An unset variable reads as an empty string here, and save() then
// checks the picture without writing it.
QString shotDir() { return qEnvironmentVariable("DERSOVA_SCREENSHOT_DIR"); }

// The file name gets the theme as its ending, as in teachers-loaded-dark.png. QVERIFY returns from
// this function only: a failure is recorded, but the calling test goes on to its next step.
void save(const QPixmap &pm, const QString &name, bool dark)
{
    QVERIFY(!pm.isNull());
    if (!shotDir().isEmpty())
        QVERIFY(pm.save(QDir(shotDir()).filePath(name + (dark ? "-dark.png" : "-light.png"))));
}

// grab() draws one widget and its children, and the dialog is a window of its own, so it is
// painted over the shell's picture by hand. Subtracting the corners turns screen coordinates into
// the shell's: a dialog at (400, 150) over a window at (100, 50) is drawn at (300, 100).
QPixmap composite(QWidget *window, QWidget *dialog)
{
    QPixmap pm = window->grab();
    QPainter p(&pm);
    p.drawPixmap(dialog->frameGeometry().topLeft() - window->geometry().topLeft(), dialog->grab());
    return pm;
}

} // namespace

class TestTeachersScreenshots : public QObject {
    Q_OBJECT
private:
    // Declared before the server, so it is destroyed after it and the database's folder outlasts
    // its user.
    QTemporaryDir m_dir;
    std::unique_ptr<DevServer> m_server;

    // Valid only once the server has started, since the port is not known before that.
    QUrl baseUrl() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/api/v1").arg(m_server->port())); }

    // Opens the edit form from the first row, or an empty form from the toolbar. If the wait runs
    // out the result may be null, so callers check it before use.
    QDialog *openForm(AppHarness &app, bool fromRow)
    {
        if (fromRow) {
            auto *table = app.section()->findChild<RecordTableView *>(QStringLiteral("teachersTable"));
            const QRect actions = table->visualRect(table->model()->index(0, 5));
            // The row's actions are areas in a cell and not buttons to be found by name. The click
            // therefore goes to the viewport, whose coordinates visualRect() uses, at the centre
            // of action 1 in column 5.
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, RecordTableDelegate::actionRect(actions, 1).center());
        } else {
            app.section()->findChild<ListToolbar *>()->addButton()->click();
        }
        QDialog *form = nullptr;
        waitUntil([&] { return (form = app.find<QDialog>(QStringLiteral("teacherFormDialog"))) && form->isVisible(); });
        return form;
    }

private slots:
    void initTestCase()
    {
        loadAppFonts();
        DevServerOptions o;
        // Port 0 lets the system choose a free one, so the test does not collide with a server
        // already running.
        o.port = 0;
        o.dbPath = m_dir.filePath(QStringLiteral("dev.sqlite"));
        o.passwordIterations = 5000;
        o.logRequests = false;
        m_server = std::make_unique<DevServer>(o);
        QString error;
        QVERIFY2(m_server->start(&error), qPrintable(error));

        // The newest teacher has a CV.
        AppHarness app(baseUrl());
        QVERIFY(app.signIn(QStringLiteral("admin@demo.dersova"), QStringLiteral("demo12345")));
        TeachersRepository *repo = teachersRepository(app.container());
        auto page = await(repo->list(TeachersQuery{}));
        QVERIFY(page.ok() && !page.value->items.isEmpty());
        QFile cv(m_dir.filePath(QStringLiteral("cv.pdf")));
        QVERIFY(cv.open(QIODevice::WriteOnly));
        cv.write("%PDF-1.4\n%%EOF\n");
        // Closed before the upload, so that the file is complete on disk when it is read.
        cv.close();
        QVERIFY(await(repo->uploadCv(page.value->items.first().uuid, cv.fileName(), {})).ok());
    }

    // Stops the server while its folder still exists; the folder goes later, with the test object.
    void cleanupTestCase() { m_server.reset(); }

    void inShell_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    // The order matters: the edit form must be gone before the new one is opened, and the window
    // shrinks only after both are closed, so the last picture shows the list alone.
    void inShell()
    {
        QFETCH(bool, dark);
        AppHarness app(baseUrl());
        app.container().themeController()->setMode(dark ? ThemeMode::dark : ThemeMode::light);
        app.window().resize(1280, 800);
        QVERIFY(app.signIn(QStringLiteral("admin@demo.dersova"), QStringLiteral("demo12345")));
        QVERIFY(app.openSection(QStringLiteral("Müəllimlər")));
        auto *table = app.section()->findChild<RecordTableView *>(QStringLiteral("teachersTable"));
        // The rows are awaited before row 0 is read or clicked.
        QVERIFY(waitUntil([&] { return table->isVisible() && table->model()->rowCount() >= 8; }));
        // Subject names arrive with the subjects list.
        QVERIFY(waitUntil([&] { return !table->model()->index(0, 2).data().toString().startsWith(QStringLiteral("—")); }));
        QVERIFY(settled(&app.window()));
        save(app.window().grab(), QStringLiteral("teachers-loaded"), dark);

        // The newest teacher's form: its top, then its subjects, salary and CV.
        QDialog *form = openForm(app, true);
        QVERIFY(form);
        QVERIFY(waitUntil([&] { return form->findChild<QPushButton *>(QStringLiteral("subjectChip1")) != nullptr; }));
        QVERIFY(settled(form));
        save(composite(&app.window(), form), QStringLiteral("teachers-form-edit"), dark);
        auto *cv = form->findChild<CvUploadWidget *>();
        QVERIFY(cv->hasCv());
        form->findChild<QScrollArea *>()->ensureWidgetVisible(cv, 0, 0);
        QVERIFY(settled(form));
        save(composite(&app.window(), form), QStringLiteral("teachers-form-edit-lower"), dark);
        // Nothing was changed in this form, so it is expected to close without asking.
        form->reject();
        QVERIFY(waitUntil([&] { return !form->isVisible(); }));

        // A new teacher with a refused save: the messages stand under their fields.
        form = openForm(app, false);
        QVERIFY(form);
        // The names stay blank, so the save is refused for them as well as for the rate, and the
        // picture shows several messages.
        form->findChild<FormField *>(QStringLiteral("hourlyRateField"))->setText(QStringLiteral("on iki"));
        form->findChild<QPushButton *>(QStringLiteral("saveButton"))->click();
        QVERIFY(waitUntil([&] { return form->findChild<FormField *>(QStringLiteral("firstNameField"))->hasError(); }));
        QVERIFY(settled(form));
        save(composite(&app.window(), form), QStringLiteral("teachers-form-new"), dark);
        form->findChild<FormField *>(QStringLiteral("hourlyRateField"))->setText(QStringLiteral("0.00"));
        form->reject();
        // The question is answered only if it appears. Either way the form has to be hidden before
        // the test goes on.
        if (QDialog *question = app.find<QDialog>(QStringLiteral("discardQuestion")))
            question->findChild<QPushButton *>(QStringLiteral("confirmYes"))->click();
        QVERIFY(waitUntil([&] { return !form->isVisible(); }));

        // The smallest window.
        app.window().resize(960, 600);
        // A resize may take effect later than the call, so the new size is awaited before the
        // picture.
        QVERIFY(waitUntil([&] { return app.window().size() == QSize(960, 600); }));
        QVERIFY(settled(&app.window()));
        save(app.window().grab(), QStringLiteral("teachers-narrow"), dark);
    }
};

QTEST_MAIN(TestTeachersScreenshots)
#include "tst_teachers_screenshots.moc"
