// Pictures of the cash book and its dialogs, light and dark, for the documentation: inside the
// program's own shell against the development server started in this process, at 1280×800 (and
// the screen at 960×600). Written only when DERSOVA_SCREENSHOT_DIR names a folder; otherwise each
// case still builds, shows and checks its screens.
#include "app/app_container.h"
#include "features/finance/finance_screen.h"
#include "features/finance/finance_summary.h"
#include "features/finance/finance_table_model.h"
#include "features/finance/transaction_form_dialog.h"
#include "support/app_harness.h"
#include "support/await.h"
#include "support/in_process_server.h"
#include "support/screenshots.h"
#include "ui/lists/async_state_view.h"
#include "ui/lists/list_toolbar.h"
#include "ui/lists/record_table_view.h"
#include "ui/theme/stylesheet.h"
#include "ui/theme/theme_controller.h"
#include "ui/widgets/form_field.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace dersova;
using namespace dersova::test;

namespace {

// Looks the widget up again on each poll, because a dialog may not exist yet when the wait begins.
// The result is the last lookup, null when nothing of that name and type was found, so callers
// check it before using it.
template<typename T>
T *shown(AppHarness &app, const QString &name)
{
    T *found = nullptr;
    waitUntil([&] { return (found = app.find<T>(name)) && found->isVisible(); });
    return found;
}

} // namespace

// Each data row walks the whole path in one go: sign in, pick a month, add a line, delete it,
// shrink the window. Every step relies on the state the step before it left behind.
class TestFinanceScreenshots : public QObject {
    Q_OBJECT
private:
    // One server serves both rows, so a line saved in the light row would still be there in the
    // dark one unless it were deleted.
    InProcessServer m_server;

private slots:
    void initTestCase()
    {
        loadAppFonts();
        QVERIFY2(m_server.start(), qPrintable(m_server.error()));
    }
    void cleanupTestCase() { m_server.stop(); }

    void finance_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void finance()
    {
        QFETCH(bool, dark);
        AppHarness app(m_server.baseUrl());
        // Set before the section is opened, so the screen is built under the theme its pictures
        // are filed under.
        app.container().themeController()->setMode(dark ? ThemeMode::dark : ThemeMode::light);
        app.window().resize(1280, 800);
        QVERIFY(app.signIn(QStringLiteral("admin@demo.dersova"), QStringLiteral("demo12345")));
        QVERIFY(app.openSection(QStringLiteral("Xərc-Gəlir")));
        auto *screen = qobject_cast<FinanceScreen *>(app.section());
        QVERIFY(screen);
        auto *table = screen->findChild<RecordTableView *>(QStringLiteral("financeTable"));
        auto *model = static_cast<FinanceTableModel *>(table->model());
        auto *summary = screen->findChild<FinanceSummary *>(QStringLiteral("financeSummary"));

        // This month shown first; then the month before it, picked as the user does: its
        // payments' automatic lines.
        auto *state = screen->findChild<AsyncStateView *>();
        // Any page but loading will do, since the current month may hold no lines yet; the totals
        // must have arrived.
        QVERIFY(waitUntil([&] {
            return state->page() != AsyncStateView::Page::loading && summary->shown() == FinanceSummary::Shown::totals;
        }));
        // addMonths keeps the day within the shorter month: 31 March gives 28 or 29 February, so
        // the result stays in the month before.
        const QDate last = QDate::currentDate().addMonths(-1);
        screen->findChild<QPushButton *>(QStringLiteral("changeMonthButton"))->click();
        auto *picker = shown<QDialog>(app, QStringLiteral("datePicker"));
        QVERIFY(picker);
        QVERIFY(settled(picker));
        saveScreenshot(withDialogs(&app.window(), {picker}, true), QStringLiteral("finance-month"), dark);
        picker->findChild<QCalendarWidget *>(QStringLiteral("datePickerCalendar"))->setSelectedDate(last);
        picker->findChild<QPushButton *>(QStringLiteral("datePickerOk"))->click();
        // The month's name alone does not prove that its lines have arrived, so a visible table
        // with at least one row and the totals are awaited too.
        QVERIFY(waitUntil([&] {
            return screen->shownMonthText() == FinanceScreen::monthText(last) && table->isVisible() && model->rowCount() >= 1
                   && summary->shown() == FinanceSummary::Shown::totals;
        }));

        // A manual line: the rent of that month.
        screen->addLine();
        auto *form = shown<TransactionFormDialog>(app, QStringLiteral("transactionFormDialog"));
        QVERIFY(form);
        AppHarness::type(form->findChild<FormField *>(QStringLiteral("amountField"))->lineEdit(), QStringLiteral("1200"));
        form->findChild<FormTextArea *>(QStringLiteral("descriptionField"))->setText(QStringLiteral("Bina icarəsi"));
        // The form opens on today's date. Dated the first of the picked month, the line falls in
        // the month on screen; otherwise the row count awaited below would not grow.
        form->setDate(QDate(last.year(), last.month(), 1));
        QVERIFY(settled(form));
        saveScreenshot(withDialogs(&app.window(), {form}, true), QStringLiteral("finance-form"), dark);
        // Taken before saving, this count is the mark for both changes: with 4 rows, the save must
        // give 5 and the removal 4 again.
        const int before = model->rowCount();
        form->findChild<QPushButton *>(QStringLiteral("saveButton"))->click();
        QVERIFY(waitUntil([&] { return model->rowCount() == before + 1 && summary->shown() == FinanceSummary::Shown::totals; }));
        QVERIFY(settled(&app.window()));
        QString why;
        QVERIFY2(partsApart(screen->findChild<ListToolbar *>(), &why), qPrintable(why));
        saveScreenshot(app.window().grab(), QStringLiteral("finance-loaded"), dark);

        // The question before the line just added goes.
        int manual = -1;
        // The row is found by its description, so the test does not depend on where the table
        // sorts the new line. The search stops at the first match, and -1 means there was none.
        for (int row = 0; row < model->rowCount() && manual < 0; ++row) {
            if (model->recordAt(row).description == QStringLiteral("Bina icarəsi"))
                manual = row;
        }
        QVERIFY(manual >= 0);
        table->actionTriggered(FinanceTableModel::kDelete, manual);
        auto *ask = shown<QDialog>(app, QStringLiteral("confirmDialog"));
        QVERIFY(ask);
        QVERIFY(settled(ask));
        saveScreenshot(withDialogs(&app.window(), {ask}, true), QStringLiteral("finance-delete"), dark);
        // Removed, so the next run's month looks the same.
        ask->findChild<QPushButton *>(QStringLiteral("confirmYes"))->click();
        QVERIFY(waitUntil([&] { return model->rowCount() == before; }));

        app.window().resize(960, 600);
        auto *bar = screen->findChild<ListToolbar *>();
        // The layout follows a resize with a delay; measuring before the toolbar has its full
        // height would judge the old geometry.
        QVERIFY(waitUntil([&] { return app.window().size() == QSize(960, 600) && bar->height() >= bar->sizeHint().height(); }));
        QVERIFY(settled(&app.window()));
        QVERIFY2(partsApart(bar, &why), qPrintable(why));
        // A label narrower than its size hint would cut its amount off. Only labels marked
        // summaryValue are measured, and a failure gives the label's object name.
        for (QLabel *value : summary->findChildren<QLabel *>()) {
            if (value->property("summaryValue").toBool())
                QVERIFY2(value->width() >= value->sizeHint().width(), qPrintable(value->objectName()));
        }
        saveScreenshot(app.window().grab(), QStringLiteral("finance-narrow"), dark);
    }
};

QTEST_MAIN(TestFinanceScreenshots)
#include "tst_finance_screenshots.moc"
