// The cash book on the offscreen platform against the fake server, through the real repository:
// the state holder (the month asked for, a late answer of another month dropped, the totals read
// again after a change), the screen (the totals, the lines as the table shows them, an empty and a
// failed month, the month picker, the month kept for a screen opened again, the deletion of a
// manual line) and the line form (its rules, what it sends, a refusal said in the form).
#include "core/format/formatters.h"
#include "core/utils/uuid.h"
#include "features/finance/finance_controller.h"
#include "features/finance/finance_providers.h"
#include "features/finance/finance_screen.h"
#include "features/finance/finance_summary.h"
#include "features/finance/finance_table_model.h"
#include "features/finance/transaction_form_dialog.h"
#include "groups_fixture.h"
#include "support/app_harness.h"
#include "support/round_trip.h"
#include "ui/lists/async_state_view.h"
#include "ui/lists/list_toolbar.h"
#include "ui/lists/record_table_view.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/segmented_control.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace dersova;
using namespace dersova::test;

namespace {

const QDate kToday = QDate::currentDate();

QJsonObject line(int n, const QString &type, double amount, const QJsonObject &extra = {})
{
    QJsonObject o{{"id", n},
                  {"uuid", ContainerFixture::uuidN(n)},
                  {"type", type},
                  {"category", "Kommunal"},
                  {"amount", amount},
                  {"description", QJsonValue::Null},
                  {"transaction_date", "2025-03-05"},
                  {"payment_id", QJsonValue::Null},
                  {"salary_id", QJsonValue::Null}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        o.insert(it.key(), it.value());
    return o;
}

FakeResponse linesPage(const QJsonArray &lines)
{
    return FakeResponse::json(QJsonObject{
        {"data", lines},
        {"meta", QJsonObject{{"total", lines.size()}, {"current_page", 1}, {"last_page", 1}, {"per_page", 200}}}});
}

FakeResponse report(double income, double expense, double profit)
{
    return FakeResponse::json(QJsonObject{{"data", QJsonObject{{"income", income},
                                                               {"expense", expense},
                                                               {"profit", profit},
                                                               {"breakdown", QJsonArray{}}}}});
}

// An empty month until a test says otherwise.
struct FinanceFixture : GroupsFixture {
    FinanceFixture()
    {
        server.on("GET", "/transactions", linesPage({}));
        server.on("GET", "/reports/income-expense", report(0, 0, 0));
    }
    QList<FakeRequest> lineReads() const { return server.requests("GET", "/transactions"); }
    QList<FakeRequest> reportReads() const { return server.requests("GET", "/reports/income-expense"); }
    // "from..to" of a read.
    static QString periodOf(const FakeRequest &r)
    {
        return r.query.queryItemValue("from") + ".." + r.query.queryItemValue("to");
    }
    static QString periodOf(QDate from, QDate to) { return wireDate(from) + ".." + wireDate(to); }
    // How many reads of the lines of that period the server received (a read of another month
    // may still arrive late over another connection).
    int lineReadsOf(QDate from, QDate to) const
    {
        const auto reads = lineReads();
        return int(std::count_if(reads.begin(), reads.end(), [&](const FakeRequest &r) { return periodOf(r) == periodOf(from, to); }));
    }
    // Both reads of the month holding the day were sent last.
    bool lastReadsAre(QDate from, QDate to) const
    {
        return !lineReads().isEmpty() && !reportReads().isEmpty() && periodOf(lineReads().constLast()) == periodOf(from, to)
               && periodOf(reportReads().constLast()) == periodOf(from, to);
    }
};

const QDate kMonthStart(kToday.year(), kToday.month(), 1);
const QDate kMonthEnd = kMonthStart.addMonths(1).addDays(-1);

FinanceTableModel *modelOf(QWidget *screen)
{
    return static_cast<FinanceTableModel *>(screen->findChild<RecordTableView *>("financeTable")->model());
}

// Picks the day in the open picker of `parent` and presses "Seç"; the picker's title is checked.
bool pickInCalendar(QWidget *parent, const QString &title, QDate day, QDate first, QDate last)
{
    auto *picker = shownChild<QDialog>(parent, "datePicker");
    if (!picker || picker->windowTitle() != title)
        return false;
    auto *calendar = picker->findChild<QCalendarWidget *>("datePickerCalendar");
    if (!calendar || calendar->minimumDate() != first || calendar->maximumDate() != last)
        return false;
    calendar->setSelectedDate(day);
    picker->findChild<QPushButton *>("datePickerOk")->click();
    return true;
}

} // namespace

class TestFinanceScreens : public QObject {
    Q_OBJECT
private slots:
    void init() { SnackBar::clearLastShown(); }

    // The current month first; another month asked for before the first answers arrive: its
    // lines and totals are shown, and the late answers of the first month are dropped.
    void controllerKeepsToTheRequestedMonth()
    {
        FinanceFixture f;
        auto gate = std::make_shared<FakeGate>();
        f.server.enqueue("GET", "/transactions", linesPage({line(1, "income", 500)}).heldBy(gate));
        f.server.enqueue("GET", "/reports/income-expense", report(500, 0, 500).heldBy(gate));
        FinanceController *controller = financeController(*f.container);
        QVERIFY(waitUntil([&] { return gate->heldCount() == 2; }));
        QVERIFY(f.lastReadsAre(kMonthStart, kMonthEnd));
        QCOMPARE(f.lineReads().constFirst().query.queryItemValue("per_page"), "200");
        QCOMPARE(controller->month(), kMonthStart);

        f.server.on("GET", "/transactions", linesPage({line(2, "expense", 40)}));
        f.server.on("GET", "/reports/income-expense", report(0, 40, -40));
        controller->showMonth(QDate(2024, 2, 15));
        QCOMPARE(controller->month(), QDate(2024, 2, 1));
        QVERIFY(waitUntil([&] {
            return controller->loaded() && controller->report()->hasData() && controller->report()->value()->expense == 40;
        }));
        QVERIFY(f.lastReadsAre(QDate(2024, 2, 1), QDate(2024, 2, 29)));
        QCOMPARE(controller->loaded()->items.constFirst().uuid, ContainerFixture::uuidN(2));

        ReplyCounter taken(f.container->apiClient());
        gate->open();
        QVERIFY(waitUntil([&] { return taken.count() == 2; }));
        QCOMPARE(controller->loaded()->items.size(), 1);
        QCOMPARE(controller->loaded()->items.constFirst().uuid, ContainerFixture::uuidN(2));
        QCOMPARE(controller->report()->value()->profit, -40.0);
        QCOMPARE(controller->month(), QDate(2024, 2, 1));

        // A removal reads both again; a refused one answers its failure and leaves the list.
        f.server.on("DELETE", "/transactions/*", FakeResponse::json(QJsonObject{{"message", "ok"}}));
        const int lines = int(f.lineReads().size());
        const int totals = int(f.reportReads().size());
        const auto removed = await(controller->removeLine(ContainerFixture::uuidN(2)));
        QVERIFY(removed.ok() && removed.value->ok());
        QVERIFY(waitUntil([&] { return f.lineReads().size() > lines && f.reportReads().size() > totals; }));
        QVERIFY(f.lastReadsAre(QDate(2024, 2, 1), QDate(2024, 2, 29)));
        f.server.on("DELETE", "/transactions/*", FakeResponse::error(403, "İcazə yoxdur"));
        const auto refused = await(controller->removeLine(ContainerFixture::uuidN(2)));
        QVERIFY(refused.ok() && !refused.value->ok());
        QCOMPARE(refused.value->errorText(), "İcazə yoxdur");
        QCOMPARE(controller->kind(), ListControllerBase::Kind::Loaded);
    }

    // The totals as grouped money; the lines as the table shows them, each case of a line.
    void totalsAndLines()
    {
        FinanceFixture f;
        f.server.on("GET", "/reports/income-expense", report(1234567.5, 1300.25, -1234.5));
        f.server.on("GET", "/transactions",
                    linesPage({line(1, "income", 1234.5, {{"category", QJsonValue::Null}, {"description", "Qəbz Q-2025-000001"},
                                                          {"payment_id", 7}}),
                               line(2, "expense", 300, {{"description", "Mart ayı"}}),
                               line(3, "expense", 950, {{"category", QJsonValue::Null}, {"transaction_date", QJsonValue::Null},
                                                        {"salary_id", 4}}),
                               line(4, "refund", 20, {{"category", QJsonValue::Null}}),
                               line(5, "income", 15, {{"category", "Digər"}, {"transaction_date", "2025-12-25"}})}));
        FinanceScreen screen(*f.container);
        screen.resize(1100, 700);
        screen.show();
        auto *summary = screen.findChild<FinanceSummary *>("financeSummary");
        auto *model = modelOf(&screen);
        QVERIFY(waitUntil([&] { return model->rowCount() == 5 && summary->shown() == FinanceSummary::Shown::totals; }));
        QCOMPARE(summary->incomeText(), "1,234,567.50 AZN");
        QCOMPARE(summary->expenseText(), "1,300.25 AZN");
        // A loss: red, with its "-".
        QCOMPARE(summary->profitText(), "-1,234.50 AZN");
        QVERIFY(summary->profitIsLoss());
        QCOMPARE(screen.findChild<QLabel *>("profitValue")->property("tone").toString(), "danger");

        auto title = [&](int row) { return model->index(row, FinanceTableModel::Line).data().toString(); };
        auto subtitle = [&](int row) { return model->index(row, FinanceTableModel::Line).data(RecordTableModelBase::SecondLineRole).toString(); };
        auto amount = [&](int row) { return model->index(row, FinanceTableModel::Amount).data().toString(); };
        auto tone = [&](int row) { return model->index(row, FinanceTableModel::Amount).data(Qt::ForegroundRole).value<QColor>(); };
        auto canDelete = [&](int row) { return model->actionsAt(row).constFirst().look.enabled; };
        // An automatic income without a category: named by its type, no delete.
        QCOMPARE(title(0), "Gəlir");
        QCOMPARE(subtitle(0), "5.3.2025 • Qəbz Q-2025-000001 • Avtomatik");
        QCOMPARE(amount(0), "+1,234.50 AZN");
        QCOMPARE(tone(0), fixedColor(FixedColors::success));
        QVERIFY(!canDelete(0));
        QVERIFY(model->actionsAt(0).constFirst().look.icon.isEmpty());  // no button at all
        // A manual expense: its category and description, red, deletable.
        QCOMPARE(title(1), "Kommunal");
        QCOMPARE(subtitle(1), "5.3.2025 • Mart ayı");
        QCOMPARE(amount(1), "-300.00 AZN");
        QCOMPARE(tone(1), fixedColor(FixedColors::danger));
        QVERIFY(canDelete(1));
        // No date from the server: "—", never an invented day.
        QCOMPARE(title(2), "Xərc");
        QCOMPARE(subtitle(2), "— • Avtomatik");
        // A type this program does not know: unknown, neutral, unsigned; never an expense.
        QCOMPARE(title(3), "Naməlum");
        QCOMPARE(amount(3), "20.00 AZN");
        QCOMPARE(tone(3), AppTheme::current().tertiaryTextColor);
        QCOMPARE(subtitle(4), "25.12.2025");
        QCOMPARE(amount(4), "+15.00 AZN");
    }

    void emptyAndFailedMonth()
    {
        FinanceFixture f;
        FinanceScreen screen(*f.container);
        screen.show();
        auto *state = screen.findChild<AsyncStateView *>();
        auto *summary = screen.findChild<FinanceSummary *>("financeSummary");
        QVERIFY(waitUntil([&] { return state->page() == AsyncStateView::Page::empty && summary->shown() == FinanceSummary::Shown::totals; }));
        QCOMPARE(state->findChild<QLabel *>("emptyTitle")->text(), "Bu ay üçün qeyd yoxdur");
        QCOMPARE(summary->incomeText(), "0.00 AZN");
        QCOMPARE(summary->expenseText(), "0.00 AZN");
        QCOMPARE(summary->profitText(), "0.00 AZN");
        QVERIFY(!summary->profitIsLoss());
        QCOMPARE(screen.findChild<QLabel *>("profitValue")->property("tone").toString(), "indigo");
        QCOMPARE(screen.shownMonthText(), FinanceScreen::monthText(kMonthStart));
        QCOMPARE(screen.findChild<QToolButton *>("refreshButton")->toolTip(), "Yenilə");

        // Both fail: each says so in its place; each retry reads its own part again.
        f.server.on("GET", "/transactions", FakeResponse::error(422, "Tarix düzgün deyil"));
        f.server.on("GET", "/reports/income-expense", FakeResponse::error(403, "İcazə yoxdur"));
        screen.findChild<QToolButton *>("refreshButton")->click();
        QVERIFY(waitUntil([&] { return state->page() == AsyncStateView::Page::error && summary->shown() == FinanceSummary::Shown::error; }));
        QCOMPARE(state->errorText(), "Tarix düzgün deyil");
        QCOMPARE(screen.findChild<QLabel *>("summaryErrorText")->text(), "İcazə yoxdur");
        f.server.on("GET", "/reports/income-expense", report(10, 0, 10));
        screen.findChild<QPushButton *>("summaryRetry")->click();
        QVERIFY(waitUntil([&] { return summary->shown() == FinanceSummary::Shown::totals; }));
        QCOMPARE(summary->incomeText(), "10.00 AZN");
        QCOMPARE(state->page(), AsyncStateView::Page::error);
        f.server.on("GET", "/transactions", linesPage({line(1, "income", 10)}));
        state->findChild<QPushButton *>("retryButton")->click();
        QVERIFY(waitUntil([&] { return state->page() == AsyncStateView::Page::content; }));
    }

    // "Dəyiş" offers January 2023 to today under "Ay seçin"; any day picked is its whole month.
    void pickedDayIsItsWholeMonth_data()
    {
        QTest::addColumn<QDate>("picked");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("shown");
        QTest::newRow("last day of January") << QDate(2025, 1, 31) << QDate(2025, 1, 1) << QDate(2025, 1, 31) << "Yanvar 2025";
        QTest::newRow("leap February") << QDate(2024, 2, 10) << QDate(2024, 2, 1) << QDate(2024, 2, 29) << "Fevral 2024";
        QTest::newRow("first day offered") << QDate(2023, 1, 1) << QDate(2023, 1, 1) << QDate(2023, 1, 31) << "Yanvar 2023";
    }
    void pickedDayIsItsWholeMonth()
    {
        QFETCH(QDate, picked);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, shown);
        FinanceFixture f;
        FinanceScreen screen(*f.container);
        screen.show();
        QVERIFY(waitUntil([&] { return f.lastReadsAre(kMonthStart, kMonthEnd); }));
        screen.findChild<QPushButton *>("changeMonthButton")->click();
        QVERIFY(pickInCalendar(&screen, "Ay seçin", picked, QDate(2023, 1, 1), kToday));
        QVERIFY(waitUntil([&] { return f.lastReadsAre(from, to); }));
        QCOMPARE(screen.shownMonthText(), shown);
        QCOMPARE(financeController(*f.container)->month(), from);
    }

    // The screen is made again from the menu; the holder kept the month: the new screen names the
    // month of the lines it lists and reads that month again, not today's.
    void screenMadeAgainShowsTheListedMonth()
    {
        FinanceFixture f;
        {
            FinanceScreen first(*f.container);
            first.show();
            first.findChild<QPushButton *>("changeMonthButton")->click();
            QVERIFY(pickInCalendar(&first, "Ay seçin", QDate(2024, 11, 20), QDate(2023, 1, 1), kToday));
            QVERIFY(waitUntil([&] { return f.lastReadsAre(QDate(2024, 11, 1), QDate(2024, 11, 30)); }));
        }
        const QDate from(2024, 11, 1), to(2024, 11, 30);
        FinanceController *held = financeController(*f.container);
        QVERIFY(waitUntil([&] { return held->loaded() && held->loaded()->query.from == from && !held->isBusy(); }));
        const int reads = f.lineReadsOf(from, to);
        FinanceScreen again(*f.container);
        again.show();
        QCOMPARE(again.shownMonthText(), "Noyabr 2024");
        // Coming back reads that month again (lines written elsewhere meanwhile), not today's.
        QVERIFY(waitUntil([&] { return f.lineReadsOf(from, to) == reads + 1 && !held->isBusy(); }));
        // So does its refresh.
        again.findChild<QToolButton *>("refreshButton")->click();
        QVERIFY(waitUntil([&] { return f.lineReadsOf(from, to) == reads + 2; }));
    }

    // "Sil" on a manual line asks first; "Geri" sends nothing; a failure is said in red and the
    // list stays; a removal reads the lines and the totals again.
    void deletingAManualLine()
    {
        FinanceFixture f;
        f.server.on("GET", "/transactions", linesPage({line(1, "expense", 1234.5), line(2, "income", 80, {{"payment_id", 3}})}));
        FinanceScreen screen(*f.container);
        screen.resize(1100, 700);
        screen.show();
        auto *model = modelOf(&screen);
        auto *table = screen.findChild<RecordTableView *>("financeTable");
        QVERIFY(waitUntil([&] { return model->rowCount() == 2; }));

        // An automatic line has no delete to press.
        table->actionTriggered(FinanceTableModel::kDelete, 1);
        table->actionTriggered(FinanceTableModel::kDelete, 0);
        auto *ask = shownChild<QDialog>(&screen, "confirmDialog");
        QVERIFY(ask);
        QCOMPARE(screen.findChildren<QDialog *>("confirmDialog").size(), 1);
        QCOMPARE(ask->windowTitle(), "Sətri sil");
        bool textShown = false;
        for (QLabel *l : ask->findChildren<QLabel *>())
            textShown = textShown || l->text() == "1234.50 AZN sətrini silmək istəyirsən?";
        QVERIFY(textShown);
        QCOMPARE(ask->findChild<QPushButton *>("confirmNo")->text(), "Geri");
        QCOMPARE(ask->findChild<QPushButton *>("confirmYes")->text(), "Sil");
        ask->findChild<QPushButton *>("confirmNo")->click();
        QVERIFY(roundTrip(f.container->apiClient(), "/ping"));
        QVERIFY(f.server.requests("DELETE", "/transactions/*").isEmpty());

        f.server.on("DELETE", "/transactions/*", FakeResponse::error(422, "Bu sətir bağlı aydadır"));
        table->actionTriggered(FinanceTableModel::kDelete, 0);
        QVERIFY(waitUntil([&] { return screen.findChildren<QDialog *>("confirmDialog").size() == 1; }));
        ask = shownChild<QDialog>(&screen, "confirmDialog");
        QVERIFY(ask);
        ask->findChild<QPushButton *>("confirmYes")->click();
        QVERIFY(waitUntil([&] { return snackShown("Bu sətir bağlı aydadır", SnackKind::error); }));
        QCOMPARE(f.server.requests("DELETE", "/transactions/*").constLast().routePath, "/transactions/" + ContainerFixture::uuidN(1));
        QCOMPARE(screen.findChild<AsyncStateView *>()->page(), AsyncStateView::Page::content);
        QCOMPARE(model->rowCount(), 2);

        SnackBar::clearLastShown();
        f.server.on("DELETE", "/transactions/*", FakeResponse::json(QJsonObject{{"message", "ok"}}));
        f.server.on("GET", "/transactions", linesPage({line(2, "income", 80, {{"payment_id", 3}})}));
        f.server.on("GET", "/reports/income-expense", report(80, 0, 80));
        QVERIFY(waitUntil([&] { return screen.findChildren<QDialog *>("confirmDialog").isEmpty(); }));
        table->actionTriggered(FinanceTableModel::kDelete, 0);
        ask = shownChild<QDialog>(&screen, "confirmDialog");
        QVERIFY(ask);
        ask->findChild<QPushButton *>("confirmYes")->click();
        auto *summary = screen.findChild<FinanceSummary *>("financeSummary");
        QVERIFY(waitUntil([&] { return model->rowCount() == 1 && summary->incomeText() == "80.00 AZN"; }));
        QVERIFY(!SnackBar::lastShown());  // the line's going says it
    }

    // The form's rules: nothing is sent while one fails; a decimal comma is a decimal point.
    void formRules_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("error");
        QTest::newRow("empty") << "" << "Məbləğ mütləqdir";
        QTest::newRow("blank") << "  " << "Məbləğ mütləqdir";
        QTest::newRow("not a number") << "abc" << "Düzgün məbləğ daxil edin";
        QTest::newRow("zero") << "0" << "Düzgün məbləğ daxil edin";
        QTest::newRow("below a qəpik") << "0,001" << "Düzgün məbləğ daxil edin";
        QTest::newRow("negative") << "-5" << "Düzgün məbləğ daxil edin";
        QTest::newRow("decimal comma") << "1,5" << "";
        QTest::newRow("whole") << "250" << "";
    }
    void formRules()
    {
        QFETCH(QString, amount);
        QFETCH(QString, error);
        FinanceFixture f;
        f.server.handle("POST", "/transactions", GroupsFixture::echo);
        TransactionFormDialog dialog(*f.container);
        dialog.show();
        auto *field = dialog.findChild<FormField *>("amountField");
        field->setText(amount);
        const auto saved = await(dialog.submit());
        QVERIFY(saved.ok());
        if (!error.isEmpty()) {
            QVERIFY(!*saved.value);
            QCOMPARE(field->error().value_or(QString()), error);
            QVERIFY(roundTrip(f.container->apiClient(), "/ping"));
            QVERIFY(f.server.requests("POST", "/transactions").isEmpty());
            return;
        }
        QVERIFY(*saved.value);
        QCOMPARE(f.lastBody("POST", "/transactions").value("amount").toDouble(), QLocale::c().toDouble(QString(amount).replace(',', '.')));
    }

    // The form as it opens (expense, "İcarə", today, the focus in the amount), what it sends, the
    // day picked, a refusal said in the form (cut at 200) with the next press reaching the same
    // line, then the green bar and the month read again.
    void formSendsWhatItShows()
    {
        FinanceFixture f;
        const QString refusal = QString(250, QLatin1Char('x'));
        f.server.enqueue("POST", "/transactions", FakeResponse::error(422, refusal));
        f.server.handle("POST", "/transactions", GroupsFixture::echo);
        FinanceScreen screen(*f.container);
        screen.show();
        QVERIFY(waitUntil([&] { return f.lastReadsAre(kMonthStart, kMonthEnd); }));
        const int reads = int(f.lineReads().size());
        screen.findChild<QPushButton *>("addButton")->click();
        QPointer<TransactionFormDialog> dialog = shownChild<TransactionFormDialog>(&screen, "transactionFormDialog");
        QVERIFY(dialog);
        QCOMPARE(dialog->title(), "Yeni Kassa Sətri");
        QCOMPARE(dialog->findChild<QPushButton *>("saveButton")->text(), "Əlavə et");
        QCOMPARE(dialog->findChild<QPushButton *>("cancelButton")->text(), "Ləğv et");
        auto *type = dialog->findChild<SegmentedControl *>("typeControl");
        QCOMPARE(type->segment(0)->text(), "Gəlir");
        QCOMPARE(type->segment(1)->text(), "Xərc");
        QCOMPARE(type->currentIndex(), 1);
        auto *amount = dialog->findChild<FormField *>("amountField");
        QCOMPARE(amount->label(), "Məbləğ (AZN) *");
        QVERIFY(waitUntil([&] { return amount->lineEdit()->hasFocus(); }));
        auto *category = dialog->findChild<FormComboField *>("categoryField");
        QCOMPARE(category->label(), "Kateqoriya");
        QCOMPARE(category->count(), 6);
        QCOMPARE(category->currentText(), "İcarə");
        QCOMPARE(dialog->findChild<FormTextArea *>("descriptionField")->label(), "Açıqlama (opsional)");
        QCOMPARE(dialog->findChild<QLabel *>("dateLabel")->text(), "Tarix: " + azPlainDate(kToday));

        type->setCurrentIndex(0);
        category->setCurrentIndex(2);
        dialog->findChild<FormTextArea *>("descriptionField")->setText("  Instagram  ");
        dialog->findChild<QPushButton *>("changeDateButton")->click();
        QVERIFY(pickInCalendar(dialog, "Tarix", QDate(2025, 3, 5), QDate(2020, 1, 1), kToday));
        QVERIFY(waitUntil([&] { return dialog->findChild<QLabel *>("dateLabel")->text() == "Tarix: 5.3.2025"; }));
        AppHarness::type(amount->lineEdit(), "1,5");

        // Enter does what "Əlavə et" does; the refusal stays in the form, cut.
        QTest::keyClick(amount->lineEdit(), Qt::Key_Return);
        QVERIFY(waitUntil([&] { return !dialog->formError().isEmpty(); }));
        QCOMPARE(dialog->formError(), refusal.left(RecordFormDialog::kMaxErrorLength) + "…");
        QVERIFY(dialog->isVisible());
        QVERIFY(!SnackBar::lastShown());
        dialog->findChild<QPushButton *>("saveButton")->click();
        QVERIFY(waitUntil([&] { return snackShown("Sətir əlavə olundu", SnackKind::success); }));
        QVERIFY(waitUntil([&] { return !dialog || !dialog->isVisible(); }));
        const auto sent = f.server.requests("POST", "/transactions");
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(0).json().toObject().value("uuid"), sent.at(1).json().toObject().value("uuid"));
        const QJsonObject body = sent.at(1).json().toObject();
        QVERIFY(isCanonicalUuid(body.value("uuid").toString()));
        QCOMPARE(body.value("type").toString(), "income");
        QCOMPARE(body.value("category").toString(), "Reklam");
        QCOMPARE(body.value("amount").toDouble(), 1.5);
        QCOMPARE(body.value("description").toString(), "Instagram");
        QCOMPARE(body.value("transaction_date").toString(), "2025-03-05");
        // The month on screen is read again, lines and totals.
        QVERIFY(waitUntil([&] { return int(f.lineReads().size()) > reads && f.lastReadsAre(kMonthStart, kMonthEnd); }));
    }
};

QTEST_MAIN(TestFinanceScreens)
#include "tst_finance_screens.moc"
