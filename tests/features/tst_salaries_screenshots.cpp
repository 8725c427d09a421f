// Pictures of the teacher salaries screen and its dialogs, light and dark, for the documentation:
// inside the program's own shell against the development server started in this process, at
// 1280×800 (and the screen at 960×600). Written only when DERSOVA_SCREENSHOT_DIR names a folder;
// otherwise each case still builds, shows and checks its screens.
#include "app/app_container.h"
#include "features/salaries/salaries_screen.h"
#include "features/salaries/salary_edit_dialog.h"
#include "features/salaries/teacher_choice_dialog.h"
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
#include "ui/widgets/form_field.h"

#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace dersova;
using namespace dersova::test;

namespace {

// Waits for a named child of the app to be on screen. The lookup runs again at each poll, so a
// dialog created after the call is still picked up, and the result is null when the last poll
// found nothing by that name. Callers check it before use.
template<typename T>
T *shown(AppHarness &app, const QString &name)
{
    T *found = nullptr;
    waitUntil([&] { return (found = app.find<T>(name)) && found->isVisible(); });
    return found;
}

} // namespace

class TestSalariesScreenshots : public QObject {
    Q_OBJECT
private:
    // Shared by both data rows: it starts before the first and stops after the last, while each
    // row signs in with an AppHarness of its own.
    InProcessServer m_server;

private slots:
    // A failed check here makes Qt Test skip the test functions, so no row runs without a server.
    void initTestCase()
    {
        loadAppFonts();
        QVERIFY2(m_server.start(), qPrintable(m_server.error()));
    }
    void cleanupTestCase() { m_server.stop(); }

    void salaries_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void salaries()
    {
        QFETCH(bool, dark);
        AppHarness app(m_server.baseUrl());
        // Set before signing in, so that every picture of the row is taken in one theme.
        app.container().themeController()->setMode(dark ? ThemeMode::dark : ThemeMode::light);
        app.window().resize(1280, 800);
        QVERIFY(app.signIn(QStringLiteral("admin@demo.dersova"), QStringLiteral("demo12345")));
        QVERIFY(app.openSection(QStringLiteral("Maaşlar")));
        auto *screen = qobject_cast<SalariesScreen *>(app.section());
        QVERIFY(screen);
        auto *table = screen->findChild<RecordTableView *>(QStringLiteral("salariesTable"));
        // The cast is unchecked: it holds only while the table's model is a RecordTableModel of
        // SalaryListItem, so the two must change together.
        auto *model = static_cast<RecordTableModel<SalaryListItem> *>(table->model());
        // Last month: its salaries in every status.
        const QDate last = QDate::currentDate().addMonths(-1);
        // Both filters come from the same shifted date. In January 2026 it lies in December 2025,
        // so the year has to move along with the month.
        screen->findChild<FormComboField *>(QStringLiteral("yearFilter"))->setCurrentData(last.year());
        screen->findChild<FormComboField *>(QStringLiteral("monthFilter"))->setCurrentData(last.month());
        // The row count alone could be met by rows loaded before the filters changed; the first
        // record's month shows that the filtered list has arrived.
        QVERIFY(waitUntil([&] {
            return table->isVisible() && model->rowCount() >= 5 && model->recordAt(0).salary.periodMonth == last.month();
        }));
        QVERIFY(settled(&app.window()));
        QString why;
        QVERIFY2(partsApart(screen->findChild<ListToolbar *>(), &why), qPrintable(why));
        saveScreenshot(app.window().grab(), QStringLiteral("salaries-loaded"), dark);

        // A draft in its dialog, with a bonus stepped up and a note.
        SalaryListItem draft;
        // Takes a copy of the first draft. A uuid still empty after the loop means that the month
        // holds no draft, and the case stops there.
        for (const SalaryListItem &item : model->records()) {
            if (item.salary.status == SalaryStatus::draft) {
                draft = item;
                break;
            }
        }
        QVERIFY(!draft.salary.uuid.isEmpty());
        screen->edit(draft);
        auto *edit = shown<SalaryEditDialog>(app, QStringLiteral("salaryEditDialog"));
        QVERIFY(edit);
        edit->findChild<QPushButton *>(QStringLiteral("bonusPlus"))->click();
        edit->findChild<FormTextArea *>(QStringLiteral("noteField"))->setText(QStringLiteral("Açıq dərs üçün bonus"));
        QVERIFY(settled(edit));
        saveScreenshot(withDialogs(&app.window(), {edit}, true), QStringLiteral("salaries-edit"), dark);
        // The bonus and note were entered for the picture only, so the dialog is marked clean and
        // rejected without a submit.
        edit->markClean();
        edit->done(QDialog::Rejected);

        // A paid one, read-only.
        for (const SalaryListItem &item : model->records()) {
            if (item.salary.status == SalaryStatus::paid) {
                screen->edit(item);
                break;
            }
        }
        // The draft's dialog may still be a child of the window after its rejection, so the wait
        // goes through all dialogs of this class and accepts a visible one with the lock box. With
        // no paid salary in the list nothing opens, and the case fails here.
        QVERIFY(waitUntil([&] {
            for (auto *d : app.window().findChildren<SalaryEditDialog *>())
                if (d->isVisible() && d->findChild<QFrame *>(QStringLiteral("paidLockBox")))
                    return true;
            return false;
        }));
        // The wait above has seen a visible dialog, so this search has one to find.
        SalaryEditDialog *paid = nullptr;
        for (auto *d : app.window().findChildren<SalaryEditDialog *>())
            if (d->isVisible())
                paid = d;
        QVERIFY(settled(paid));
        saveScreenshot(withDialogs(&app.window(), {paid}, true), QStringLiteral("salaries-paid"), dark);
        paid->done(QDialog::Rejected);

        // One teacher's calculation: the choice of the teacher.
        screen->calculateOne();
        auto *choice = shown<TeacherChoiceDialog>(app, QStringLiteral("teacherChoiceDialog"));
        QVERIFY(choice);
        // A picker that is not loading may still have no entries, hence both conditions.
        QVERIFY(waitUntil([&] { return !choice->picker()->isLoading() && !choice->picker()->entries().isEmpty(); }));
        QVERIFY(settled(choice));
        saveScreenshot(withDialogs(&app.window(), {choice}, true), QStringLiteral("salaries-teacher"), dark);
        choice->done(QDialog::Rejected);

        app.window().resize(960, 600);
        auto *bar = screen->findChild<ListToolbar *>();
        // The new window size and the toolbar's new layout can arrive at different moments;
        // measuring the parts earlier could read heights from the wide layout.
        QVERIFY(waitUntil([&] {
            return app.window().size() == QSize(960, 600) && bar->height() >= bar->sizeHint().height();
        }));
        QVERIFY(settled(&app.window()));
        // Only the toolbar's own parts are measured, and hidden ones are skipped. A part needing
        // 32 pixels but given 28 fails under its object name.
        for (QWidget *part : bar->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (part->isVisible())
                QVERIFY2(part->height() >= part->minimumSizeHint().height(), qPrintable(part->objectName()));
        }
        QVERIFY2(partsApart(bar, &why), qPrintable(why));
        saveScreenshot(app.window().grab(), QStringLiteral("salaries-narrow"), dark);
    }
};

QTEST_MAIN(TestSalariesScreenshots)
#include "tst_salaries_screenshots.moc"
