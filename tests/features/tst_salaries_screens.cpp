// Teacher salaries on the offscreen platform against the fake server: the state holder's verbs
// (which failures replace the list), the table and its toolbar (period and status, count and sums,
// pages), one teacher's and every teacher's calculation, the teacher choice while its list loads,
// fails or is empty, payment, removal, the slip PDF, the edit dialog by status (buttons, the
// steps, the preview, what it sends, a refused save said in the dialog) and the filters of a screen
// opened again.
#include "features/salaries/salaries_controller.h"
#include "features/salaries/salaries_providers.h"
#include "features/salaries/salaries_screen.h"
#include "features/salaries/salaries_table_model.h"
#include "features/salaries/salary_edit_dialog.h"
#include "features/salaries/teacher_choice_dialog.h"
#include "salaries_fixture.h"
#include "ui/forms/document_download.h"
#include "ui/forms/picker_field.h"
#include "ui/lists/async_state_view.h"
#include "ui/lists/list_pager.h"
#include "ui/lists/list_toolbar.h"
#include "ui/lists/record_table_view.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace dersova;
using namespace dersova::test;

namespace {

// The period a fresh controller asks for: tableRowsAndToolbar checks that the first request
// carries exactly these two values.
const int kYear = SalariesFixture::kYear;
const int kMonth = SalariesFixture::kMonth;

// The cast is unchecked: the screen must have a "salariesTable" whose model is a
// SalariesTableModel. Tests keep the returned pointer across reloads, so a screen has to keep one
// model and refill it.
SalariesTableModel *modelOf(QWidget *screen)
{
    return static_cast<SalariesTableModel *>(screen->findChild<RecordTableView *>("salariesTable")->model());
}

// The toolbar's text with the count and sums. It is empty while the list shows an error, as
// emptyAndFailedList checks.
QString pill(QWidget *screen) { return screen->findChild<ListToolbar *>()->totalText(); }

// Searches the whole widget tree for a label with exactly this text. Hidden labels count too, so a
// match proves that the wording exists, not that it can be seen.
bool hasLabel(QWidget *root, const QString &text)
{
    for (QLabel *l : root->findChildren<QLabel *>()) {
        if (l->text() == text)
            return true;
    }
    return false;
}

// The visible push buttons of a dialog's footer, by text, left to right.
QStringList footerTexts(QDialog *dialog)
{
    // A button that is missing and one that is hidden are treated alike: neither gets into the
    // list.
    QList<QPushButton *> shown;
    for (const char *name : {"cancelButton", "approveButton", "saveButton"}) {
        auto *b = dialog->findChild<QPushButton *>(QLatin1String(name));
        if (b && b->isVisible())
            shown << b;
    }
    // The position on screen decides the order, not the order of the names above: the approve
    // button is gathered before the save button but is expected to the right of it. The x values
    // mean something only after the dialog has been laid out, so callers show it and wait first.
    std::sort(shown.begin(), shown.end(), [](QPushButton *a, QPushButton *b) { return a->x() < b->x(); });
    QStringList texts;
    for (QPushButton *b : shown)
        texts << b->text();
    return texts;
}

// A record built without the server, for tests that open a dialog or ask for a slip directly. The
// amounts fit together: 12.5 hours at a rate of 20 make the base of 250, and a bonus of 5 without
// a deduction gives a total of 255.
SalaryListItem itemOf(const char *status, double bonus = 0, double deduction = 0)
{
    SalaryListItem item;
    item.salary.uuid = ContainerFixture::uuidN(1);
    // The period is fixed and not taken from kYear and kMonth, because the dialog test compares
    // the literal text "Dekabr 2026".
    item.salary.periodYear = 2026;
    item.salary.periodMonth = 12;
    item.salary.totalHours = 12.5;
    item.salary.hourlyAmount = 250;
    item.salary.bonus = bonus;
    item.salary.deduction = deduction;
    item.salary.totalAmount = 250 + bonus - deduction;
    item.salary.status = salaryStatusFromString(QString::fromLatin1(status));
    item.teacherName = QStringLiteral("Kamran Əlizadə");
    item.teacherHourlyRate = 20;
    return item;
}

} // namespace

// Lets a SalaryStatus be held in a QVariant. The macro has to stand outside any namespace, so it
// comes after the anonymous one is closed.
Q_DECLARE_METATYPE(SalaryStatus)

class TestSalariesScreens : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before every test function and every data row. The last bar is static
    // state: left over from an earlier case, it could satisfy snackShown() too early or break a
    // check that no bar was shown.
    void init() { SnackBar::clearLastShown(); }

    // A refused calculation, payment or removal replaces the list by its error (the retry keeps the
    // query); a refused edit leaves the list on screen for its dialog to say.
    void failuresShownInPlaceOfTheListOrNot_data()
    {
        QTest::addColumn<QString>("verb");
        QTest::addColumn<bool>("replacesList");
        QTest::newRow("calculate") << "calculate" << true;
        QTest::newRow("calculate all") << "calculateAll" << true;
        QTest::newRow("pay") << "pay" << true;
        QTest::newRow("remove") << "remove" << true;
        QTest::newRow("update") << "update" << false;
    }
    // Each row runs one verb against the same 422 answer and then looks at what the controller
    // holds: an error with the server's text, or the list as it was.
    void failuresShownInPlaceOfTheListOrNot()
    {
        QFETCH(QString, verb);
        QFETCH(bool, replacesList);
        SalariesFixture f;
        // Listing is never refused here, so the list can load at the start and again after the
        // retry.
        f.server.on("GET", "/salaries", SalariesFixture::salariesPage({SalariesFixture::salary(1)}, 1, 250, 0));
        const auto refusal = FakeResponse::error(422, "Bu ay bağlanıb");
        f.server.on("POST", "/salaries/calculate", refusal);
        f.server.on("POST", "/salaries/calculate-all", refusal);
        // The wildcard also covers longer paths: a payment is posted to /salaries/<uuid>/pay and
        // is answered by this route.
        f.server.on("POST", "/salaries/*", refusal);
        f.server.on("PUT", "/salaries/*", refusal);
        f.server.on("DELETE", "/salaries/*", refusal);
        SalariesController *controller = salariesController(*f.container);
        // The first load has to finish before the verb runs. Otherwise the update row could not
        // show that a loaded list survives, and a late first answer could mix with the refusal.
        QVERIFY(waitUntil([&] { return controller->loaded() != nullptr; }));
        const QString uuid = ContainerFixture::uuidN(1);
        // Starts as true, so the check below passes only if the chosen verb really came back with
        // a failure.
        bool ok = true;
        if (verb == "calculate")
            ok = await(controller->calculate(5, kYear, kMonth)).value->ok();
        else if (verb == "calculateAll")
            ok = await(controller->calculateAll(kYear, kMonth)).value->ok();
        else if (verb == "pay")
            ok = await(controller->pay(uuid)).value->ok();
        else if (verb == "remove")
            ok = await(controller->remove(uuid)).value->ok();
        else
            ok = await(controller->update(SalaryUpdate{uuid, "x", std::nullopt, 1, 0})).value->ok();
        QVERIFY(!ok);
        if (replacesList) {
            QCOMPARE(controller->kind(), ListControllerBase::Kind::Error);
            QCOMPARE(controller->errorText(), "Bu ay bağlanıb");
            // The retry asks for the same month.
            controller->retry();
            QVERIFY(waitUntil([&] { return controller->loaded() != nullptr; }));
            // The refused verb must not have changed the query: after the retry it is still the
            // default one that the first load used.
            QCOMPARE(controller->loaded()->query, SalariesController::defaultQuery());
        } else {
            // The refused update leaves the loaded state and its single record in place.
            QVERIFY(controller->loaded());
            QCOMPARE(controller->loaded()->items.size(), 1);
        }
    }

    // Three records cover the display cases: a draft with bonus and deduction, an approved one
    // without either, and a paid one without a teacher. The filters are then changed to see which
    // parameters each request carries.
    void tableRowsAndToolbar()
    {
        SalariesFixture f;
        // The key is first set to null and then removed, so the record arrives with no "teacher"
        // key at all.
        QJsonObject noTeacher = SalariesFixture::salary(3, "paid", {{"teacher", QJsonValue::Null}, {"total_amount", 300}});
        noTeacher.remove("teacher");
        f.server.on("GET", "/salaries",
                    SalariesFixture::salariesPage({SalariesFixture::salary(1, "draft", {{"bonus", 30.5}, {"deduction", 10},
                                                                                        {"total_amount", 270.5}}),
                                                   SalariesFixture::salary(2, "approved"), noTeacher},
                                                  3, 1820.6, 300.4));
        SalariesScreen screen(*f.container);
        screen.resize(1200, 640);
        screen.show();
        auto *model = modelOf(&screen);
        QVERIFY(waitUntil([&] { return model->rowCount() == 3; }));
        auto cell = [&](int row, int column) { return model->index(row, column).data().toString(); };
        // Reads the text colour of a cell. Where the model sets none, the role's variant is
        // invalid, and the check on the second row looks at exactly that.
        auto tone = [&](int row, int column) { return model->index(row, column).data(Qt::ForegroundRole).value<QColor>(); };
        QCOMPARE(cell(0, SalariesTableModel::Teacher), "Kamran Əlizadə");
        QCOMPARE(SalariesTableModel::badgeLetter(model->recordAt(0).teacherName), "K");
        QCOMPARE(cell(0, SalariesTableModel::Period), "Dekabr 2026");
        QCOMPARE(cell(0, SalariesTableModel::Hours), "12.5");
        QCOMPARE(cell(0, SalariesTableModel::Base), "250.00");
        // The sign is part of the text: a bonus of 30.5 becomes "+30.50" in the success colour, a
        // deduction of 10 becomes "-10.00" in the danger colour. An amount of zero shows a dash
        // and gets no colour of its own.
        QCOMPARE(cell(0, SalariesTableModel::Bonus), "+30.50");
        QCOMPARE(tone(0, SalariesTableModel::Bonus), fixedColor(FixedColors::success));
        QCOMPARE(cell(0, SalariesTableModel::Deduction), "-10.00");
        QCOMPARE(tone(0, SalariesTableModel::Deduction), fixedColor(FixedColors::danger));
        QCOMPARE(cell(0, SalariesTableModel::Total), "270.50");
        QCOMPARE(cell(1, SalariesTableModel::Bonus), "—");
        QCOMPARE(cell(1, SalariesTableModel::Deduction), "—");
        QVERIFY(!model->index(1, SalariesTableModel::Bonus).data(Qt::ForegroundRole).isValid());
        // No teacher: "—" for the name and "?" in the badge.
        QCOMPARE(cell(2, SalariesTableModel::Teacher), "—");
        QCOMPARE(SalariesTableModel::badgeLetter(model->recordAt(2).teacherName), "?");
        // Text and colour of the status chip come from two separate roles. They are compared as a
        // pair, so a right label with a wrong colour fails too.
        auto chip = [&](int row) {
            return std::make_pair(model->index(row, SalariesTableModel::Status).data(RecordTableModelBase::ChipTextRole).toString(),
                                  model->index(row, SalariesTableModel::Status).data(RecordTableModelBase::ChipColorRole).value<QColor>());
        };
        QCOMPARE(chip(0), std::make_pair(QStringLiteral("Layihə"), AppTheme::current().tertiaryTextColor));
        QCOMPARE(chip(1), std::make_pair(QStringLiteral("Təsdiqlənib"), fixedColor(FixedColors::indigo)));
        QCOMPARE(chip(2), std::make_pair(QStringLiteral("Ödənilib"), fixedColor(FixedColors::success)));
        // Actions: slip, edit, pay (not once paid), delete (a draft only).
        auto usable = [&](int row) {
            // Collects the ids of the enabled actions in the model's order. A disabled action is
            // left out just like one that is not offered, so these checks do not tell the two
            // apart.
            QStringList ids;
            for (const RowActionState &a : model->actionsAt(row)) {
                if (a.look.enabled)
                    ids << a.id;
            }
            return ids;
        };
        QCOMPARE(usable(0), (QStringList{"slipButton", "editButton", "payButton", "deleteButton"}));
        QCOMPARE(usable(1), (QStringList{"slipButton", "editButton", "payButton"}));
        // A paid row keeps its edit action because the dialog still opens for it, read-only, as
        // editDialogByStatus shows.
        QCOMPARE(usable(2), (QStringList{"slipButton", "editButton"}));
        QCOMPARE(model->actionsAt(0).at(0).look.toolTip, "Maaş bordrosu PDF");
        // The sums are the totals sent with the page, rounded to whole AZN: 1820.6 becomes 1821
        // and the paid 300.4 becomes 300.
        QCOMPARE(pill(&screen), "3 qeyd • 1821 AZN (ödənmiş: 300)");

        // "Bütün" and the twelve months; "Bütün" and the current year ± 2; "Hamısı" and the statuses.
        auto *month = screen.findChild<FormComboField *>("monthFilter");
        auto *year = screen.findChild<FormComboField *>("yearFilter");
        auto *status = screen.findChild<FormComboField *>("statusFilter");
        // Index 0 is the "all" entry in each filter. That makes 1 + 12 = 13 months with December
        // at index 12, and 1 + 5 = 6 years with the earliest, kYear - 2, at index 1.
        QCOMPARE(month->count(), 13);
        QCOMPARE(month->comboBox()->itemText(12), "Dekabr");
        QCOMPARE(year->count(), 6);
        QCOMPARE(year->comboBox()->itemText(1), QString::number(kYear - 2));
        QCOMPARE(status->comboBox()->itemText(0), "Hamısı");
        QCOMPARE(status->comboBox()->itemText(2), "Təsdiqlənib");
        // The whole query string is compared, which fixes the order of the parameters and shows
        // that no status is sent while all are listed.
        QCOMPARE(f.listRequests().constFirst().query.toString(),
                 QStringLiteral("period_year=%1&period_month=%2&page=1&per_page=50").arg(kYear).arg(kMonth));
        // The status keeps the period; "Bütün" years keeps the month and the status.
        status->setCurrentIndex(2);
        // The request goes out after the filter changes, so the newest recorded one is polled
        // until it carries the status. The month is checked with it, since a new filter must not
        // drop the others.
        QVERIFY(waitUntil([&] {
            const QUrlQuery q = f.listRequests().constLast().query;
            return q.queryItemValue("status") == "approved" && q.queryItemValue("period_month") == QString::number(kMonth);
        }));
        year->setCurrentIndex(0);
        // Choosing all years leaves the parameter out of the request instead of sending it empty;
        // month and status stay as they were.
        QVERIFY(waitUntil([&] {
            const QUrlQuery q = f.listRequests().constLast().query;
            return !q.hasQueryItem("period_year") && q.queryItemValue("status") == "approved"
                   && q.queryItemValue("period_month") == QString::number(kMonth);
        }));
    }

    // More than 50 records: the pager pages through them; the rows, the range and the pill agree.
    void pagesAgreeWithTheTotal()
    {
        SalariesFixture f;
        // Answers by the page asked for: page 1 holds records 1 to 50, page 2 the remaining 7. On
        // page 2 the first number is (2 - 1) * 50 + 0 + 1 = 51.
        f.server.handle("GET", "/salaries", [](const FakeRequest &r) {
            const int page = r.query.queryItemValue("page").toInt();
            QJsonArray items;
            for (int i = 0; i < (page == 1 ? 50 : 7); ++i)
                items.append(SalariesFixture::salary((page - 1) * 50 + i + 1));
            // The totals describe the whole list and not the page: 57 records of 250 each make
            // 14250. The last two arguments are the page and the number of pages.
            return SalariesFixture::salariesPage(items, 57, 14250, 0, page, 2);
        });
        SalariesScreen screen(*f.container);
        screen.resize(1200, 640);
        screen.show();
        auto *model = modelOf(&screen);
        auto *pager = screen.findChild<ListPager *>("listPager");
        QVERIFY(waitUntil([&] { return model->rowCount() == 50; }));
        QVERIFY(pager->isVisible());
        pager->findChild<QToolButton *>("pagerNext")->click();
        // The range text changes only once page 2 has arrived, so the row count is read after this
        // wait. The total text must still speak of 57 records although only 7 are in the table.
        QVERIFY(waitUntil([&] { return pager->rangeText() == "51–57 / 57"; }));
        QCOMPARE(model->rowCount(), 7);
        QCOMPARE(f.listRequests().constLast().query.queryItemValue("page"), "2");
        QCOMPARE(pill(&screen), "57 qeyd • 14250 AZN (ödənmiş: 0)");
    }

    // The controller outlives the screen: a screen opened again names the listed period and status.
    void reopenedScreenShowsTheListedQuery()
    {
        // The fixture's container lives through the whole test, while the first screen is
        // destroyed at the end of the inner block. Whatever the second screen shows at once must
        // therefore come from the controller that the container holds.
        SalariesFixture f;
        {
            SalariesScreen first(*f.container);
            first.show();
            // The first listing has to be under way before the filters change, so that the three
            // changes below are made on a screen in normal use.
            QVERIFY(waitUntil([&] { return f.listRequests().size() == 1; }));
            first.findChild<FormComboField *>("monthFilter")->setCurrentIndex(0);
            first.findChild<FormComboField *>("yearFilter")->setCurrentData(kYear - 1);
            first.findChild<FormComboField *>("statusFilter")->setCurrentIndex(3);
            // Three quick changes go out on parallel connections: they may arrive in any order.
            QVERIFY(waitUntil([&] {
                // All recorded requests are searched, not just the last one. One of them must
                // carry all three choices together: paid, the year before, and no month.
                const auto sent = f.listRequests();
                return std::any_of(sent.begin(), sent.end(), [](const FakeRequest &r) {
                    return r.query.queryItemValue("status") == "paid" && !r.query.hasQueryItem("period_month")
                           && r.query.queryItemValue("period_year") == QString::number(kYear - 1);
                });
            }));
        }
        SalariesScreen again(*f.container);
        again.show();
        // Read straight after show() without waiting for an answer: the filters must be right from
        // the start, not only after a reload.
        QCOMPARE(again.findChild<FormComboField *>("monthFilter")->currentIndex(), 0);
        QCOMPARE(again.findChild<FormComboField *>("yearFilter")->currentData().toInt(), kYear - 1);
        QCOMPARE(again.findChild<FormComboField *>("statusFilter")->currentText(), "Ödənilib");
        // Without a month, one teacher's calculation cannot start and says why.
        auto *single = again.findChild<QPushButton *>("singleButton");
        QVERIFY(!single->isEnabled());
        // Without a size set for this screen the button may show its text or only its icon.
        // Without text, the tooltip has to name the button first and then give the reason; with
        // text, the reason alone is enough.
        QCOMPARE(single->toolTip(), single->text().isEmpty() ? "Tək müəllim\nƏvvəlcə il və ay seçin" : "Əvvəlcə il və ay seçin");
        QCOMPARE(salariesController(*f.container)->requestedQuery().status, std::optional<SalaryStatus>(SalaryStatus::paid));
    }

    void emptyAndFailedList()
    {
        SalariesFixture f;
        SalariesScreen screen(*f.container);
        screen.show();
        auto *state = screen.findChild<AsyncStateView *>();
        // No list was set up for this test: the fixture's own answer has no records, which leads
        // to the empty page.
        QVERIFY(waitUntil([&] { return state->page() == AsyncStateView::Page::empty; }));
        QCOMPARE(state->findChild<QLabel *>("emptyTitle")->text(), "Bu period üçün hələ maaş yoxdur");
        QCOMPARE(state->findChild<QPushButton *>("emptyAction")->text(), "Hesablamağı başlat");
        // An empty list still has a total, with zeros. Only the failed list further down leaves
        // the text blank.
        QCOMPARE(pill(&screen), "0 qeyd • 0 AZN (ödənmiş: 0)");
        f.server.on("GET", "/salaries", FakeResponse::error(500, "SQL xətası"));
        screen.findChild<QToolButton *>("refreshButton")->click();
        QVERIFY(waitUntil([&] { return state->page() == AsyncStateView::Page::error; }));
        // The text sent with a 500 is not shown; a general message stands in for it. For the 403
        // and 422 answers in the other tests the server's own words appear.
        QCOMPARE(state->errorText(), "Server xətası");
        QCOMPARE(pill(&screen), QString());
    }

    // "Tək müəllim" for the chosen month: the dialog starts on the first active teacher with an id;
    // the green bar tells the lessons, hours and total, or the total alone without a calculation.
    void oneTeacher_data()
    {
        QTest::addColumn<bool>("withCalculation");
        QTest::addColumn<QString>("said");
        // Both rows get the same total of 430.6, shown as 431. The hours keep one decimal: 21.46
        // becomes 21.5.
        QTest::newRow("calculation") << true << "14 dərs • 21.5 saat • 431 AZN";
        QTest::newRow("no calculation") << false << "Maaş hesablandı: 431 AZN";
    }
    // Goes from the toolbar button through the dialog to the request, the green bar and the
    // reload. The teacher is never touched, so the id that is sent proves which one was chosen at
    // the start.
    void oneTeacher()
    {
        QFETCH(bool, withCalculation);
        QFETCH(QString, said);
        SalariesFixture f;
        // The two teachers that must not be offered come first: one who has left and an active one
        // without an id. Simply taking the first record of the answer would therefore pick the
        // wrong one.
        f.server.on("GET", "/teachers",
                    FakeResponse::json(QJsonObject{
                        {"data", QJsonArray{GroupsFixture::teacher(8, "Aytən", "Rzayeva", "left"),
                                            QJsonObject{{"uuid", uuidOf(9)}, {"first_name", "Nəsir"}, {"last_name", "İdsiz"}, {"status", "active"}},
                                            GroupsFixture::teacher(5, "Kamran", "Əlizadə", "active"),
                                            GroupsFixture::teacher(6, "Leyla", "Həsənova", "active")}},
                        {"meta", QJsonObject{{"total", 4}}}}));
        f.server.on("POST", "/salaries/calculate",
                    FakeResponse::json(QJsonObject{
                        {"data", SalariesFixture::salary(7, "draft", {{"total_amount", 430.6}})},
                        {"calculation", withCalculation ? QJsonValue(QJsonObject{{"lessons_count", 14}, {"total_hours", 21.46}})
                                                        : QJsonValue(QJsonValue::Null)}}));
        SalariesScreen screen(*f.container);
        screen.resize(1200, 640);
        screen.show();
        // The first listing is counted before anything is clicked, so that a count of two at the
        // end can only mean the reload after the calculation.
        QVERIFY(waitUntil([&] { return f.listRequests().size() == 1; }));
        auto *single = screen.findChild<QPushButton *>("singleButton");
        QVERIFY(single->isEnabled());
        QCOMPARE(single->text(), "Tək müəllim");
        single->click();
        auto *dialog = shownChild<TeacherChoiceDialog>(&screen, "teacherChoiceDialog");
        QVERIFY(dialog);
        QCOMPARE(dialog->title(), "Müəllim seç");
        PickerField *picker = dialog->picker();
        // The dialog is shown before its teachers have arrived; entries and the preselected name
        // can be read only after loading.
        QVERIFY(waitUntil([&] { return !picker->isLoading(); }));
        QCOMPARE(picker->combo()->label(), "Müəllim");
        QCOMPARE(picker->entries().size(), 2);  // no former teacher, none without an id
        QCOMPARE(picker->combo()->currentText(), "Kamran Əlizadə");
        QCOMPARE(dialog->findChild<QPushButton *>("cancelButton")->text(), "Bağla");
        auto *calculate = dialog->findChild<QPushButton *>("saveButton");
        QCOMPARE(calculate->text(), "Hesabla");
        QVERIFY(calculate->isEnabled());
        // Enter in the drop-down must do the same as the calculate button, which is never clicked
        // here.
        QTest::keyClick(picker->combo()->comboBox(), Qt::Key_Return);
        QVERIFY(waitUntil([&] { return snackShown(said, SnackKind::success); }));
        const QJsonObject body = f.lastBody("POST", "/salaries/calculate");
        // The whole body is compared, so an extra key would fail as well. The period is the one
        // from the screen's filters.
        QCOMPARE(body, (QJsonObject{{"teacher_id", 5}, {"period_year", kYear}, {"period_month", kMonth}}));
        // The list reloads behind it.
        QVERIFY(waitUntil([&] { return f.listRequests().size() == 2; }));
    }

    // The teacher choice while its list loads, after it failed (its retry) and when it offers no
    // teacher: the field says why and "Hesabla" has nothing to compute.
    void teacherChoiceSaysWhyItOffersNone()
    {
        SalariesFixture f;
        // The gate holds the answer back until it is opened. Without it the loading state could be
        // over before the checks get to see it.
        auto gate = std::make_shared<FakeGate>();
        f.server.on("GET", "/teachers", FakeResponse::error(500, "x").heldBy(gate));
        TeacherChoiceDialog dialog(*f.container);
        dialog.show();
        auto *calculate = dialog.findChild<QPushButton *>("saveButton");
        // A held count of one means the request has reached the server, so the picker is waiting
        // for the answer at this point.
        QVERIFY(waitUntil([&] { return gate->heldCount() == 1; }));
        QVERIFY(dialog.picker()->isLoading());
        QVERIFY(!calculate->isEnabled());
        gate->open();
        QVERIFY(waitUntil([&] { return dialog.picker()->hasFailed(); }));
        QVERIFY(dialog.picker()->errorText().startsWith("Müəllimlər yüklənmədi: "));
        QVERIFY(!calculate->isEnabled());
        // Enter must not get round the disabled button: the dialog stays open while there is
        // nobody to calculate for.
        QTest::keyClick(&dialog, Qt::Key_Return);
        QVERIFY(dialog.isVisible());
        // Only former teachers: nothing to offer, said in place of the drop-down.
        f.server.on("GET", "/teachers", GroupsFixture::page({GroupsFixture::teacher(8, "Aytən", "Rzayeva", "left")}));
        dialog.findChild<QToolButton *>("pickerRetry")->click();
        // Both flags are needed: while the retry is loading, the earlier failure may already be
        // cleared although no answer is there yet.
        QVERIFY(waitUntil([&] { return !dialog.picker()->isLoading() && !dialog.picker()->hasFailed(); }));
        QCOMPARE(dialog.picker()->emptyText(), "Aktiv müəllim yoxdur");
        QVERIFY(!calculate->isEnabled());
        // submit() is called directly, past the disabled button. A missing result is turned into
        // true, so the check passes only if submit() finished and itself returned false.
        QVERIFY(!await(dialog.submit()).value.value_or(true));
        QVERIFY(f.server.requests("POST", "/salaries/calculate").isEmpty());
    }

    // Every teacher: a period first (amber bar), then the question; the count in green.
    void everyTeacher()
    {
        SalariesFixture f;
        f.server.on("POST", "/salaries/calculate-all", FakeResponse::json(QJsonObject{{"count", 6}}));
        SalariesScreen screen(*f.container);
        screen.show();
        auto *state = screen.findChild<AsyncStateView *>();
        QVERIFY(waitUntil([&] { return state->page() == AsyncStateView::Page::empty; }));
        auto *month = screen.findChild<FormComboField *>("monthFilter");
        month->setCurrentIndex(0);
        auto *all = screen.findChild<QPushButton *>("allButton");
        QCOMPARE(all->text(), "Hamısı üçün hesabla");
        // Unlike the button for one teacher, which is disabled without a month, this one can be
        // clicked and answers with a warning bar.
        all->click();
        QVERIFY(snackShown("Əvvəlcə il və ay seçin", SnackKind::warning));
        month->setCurrentData(3);
        // The empty page's button asks the same question.
        state->findChild<QPushButton *>("emptyAction")->click();
        auto *question = shownChild<QDialog>(&screen, "calculateAllQuestion");
        QVERIFY(question);
        QCOMPARE(question->windowTitle(), "Maaşları hesabla");
        // The question names the period now chosen in the filters, March, and not the month the
        // screen started with.
        QVERIFY(hasLabel(question, QStringLiteral("Mart %1 ayı üçün bütün aktiv müəllimlərə maaş hesablanacaq. Mövcud DRAFT "
                                                  "statuslu maaşlar yenilənəcək, təsdiqlənmiş və ödənilmişlər toxunulmayacaq.")
                                       .arg(kYear)));
        QCOMPARE(question->findChild<QPushButton *>("confirmNo")->text(), "Geri");
        QCOMPARE(question->findChild<QPushButton *>("confirmYes")->text(), "Hesabla");
        question->findChild<QPushButton *>("confirmYes")->click();
        QVERIFY(waitUntil([&] { return snackShown("6 müəllim üçün maaş hesablandı", SnackKind::success); }));
        QCOMPARE(f.lastBody("POST", "/salaries/calculate-all"), (QJsonObject{{"period_year", kYear}, {"period_month", 3}}));
        // The button must be usable again once the run has ended, so that a second run can be
        // started.
        QVERIFY(all->isEnabled());
    }

    void payAndRemove()
    {
        SalariesFixture f;
        // This route keeps answering with the same draft. After the payment the reloaded list
        // therefore still has a row 0 that can be deleted, and after the deletion one that can be
        // paid again.
        f.server.on("GET", "/salaries", SalariesFixture::salariesPage({SalariesFixture::salary(1, "draft", {{"total_amount", 1234.5}})},
                                                                      1, 1234.5, 0));
        f.server.handle("POST", "/salaries/*", [](const FakeRequest &) {
            return FakeResponse::json(QJsonObject{{"data", SalariesFixture::salary(1, "paid")}});
        });
        f.server.on("DELETE", "/salaries/*", FakeResponse::json(QJsonObject{{"message", "ok"}}));
        SalariesScreen screen(*f.container);
        screen.show();
        auto *model = modelOf(&screen);
        auto *table = screen.findChild<RecordTableView *>("salariesTable");
        QVERIFY(waitUntil([&] { return model->rowCount() == 1; }));
        // The table's signal is raised directly, so this tests what the screen does with an
        // action, not the drawing or clicking of the button.
        table->actionTriggered(SalariesTableModel::kPay, 0);
        auto *question = shownChild<QDialog>(&screen, "payQuestion");
        QVERIFY(question);
        QCOMPARE(question->windowTitle(), "Maaşı ödə");
        QVERIFY(hasLabel(question, "Kamran Əlizadə üçün 1234.50 AZN ödənilsin?"));
        QCOMPARE(question->findChild<QPushButton *>("confirmNo")->text(), "Xeyr");
        QCOMPARE(question->findChild<QPushButton *>("confirmYes")->text(), "Ödə");
        question->findChild<QPushButton *>("confirmYes")->click();
        QVERIFY(waitUntil([&] { return snackShown("Ödənildi", SnackKind::success); }));
        QCOMPARE(SnackBar::lastShown()->durationMs, 4000);
        // The wildcard would accept any path below /salaries/, so the exact path with the uuid and
        // /pay is checked on its own.
        QCOMPARE(f.server.requests("POST", "/salaries/*").constLast().routePath, "/salaries/" + ContainerFixture::uuidN(1) + "/pay");

        // Removes the bar left by the payment; otherwise the later check that a removal shows none
        // would find it.
        SnackBar::clearLastShown();
        table->actionTriggered(SalariesTableModel::kDelete, 0);
        auto *removal = shownChild<QDialog>(&screen, "confirmDialog");
        QVERIFY(removal);
        QCOMPARE(removal->windowTitle(), "Maaş qeydini sil");
        QVERIFY(hasLabel(removal, "Bu maaş qeydi silinsin?"));
        QCOMPARE(removal->findChild<QPushButton *>("confirmNo")->text(), "Xeyr");
        QCOMPARE(removal->findChild<QPushButton *>("confirmYes")->text(), "Sil");
        // Counted before the confirmation. The payment has already caused listings, so only a
        // number above this one shows a reload after the removal.
        const int listed = int(f.listRequests().size());
        removal->findChild<QPushButton *>("confirmYes")->click();
        QVERIFY(waitUntil([&] { return f.server.requests("DELETE", "/salaries/*").size() == 1; }));
        QCOMPARE(f.server.requests("DELETE", "/salaries/*").constLast().routePath, "/salaries/" + ContainerFixture::uuidN(1));
        QVERIFY(waitUntil([&] { return int(f.listRequests().size()) > listed; }));  // the list reloads
        QVERIFY(!SnackBar::lastShown());  // no bar follows a removal

        // A refused payment shows in place of the list, with its retry.
        f.server.handle("POST", "/salaries/*", [](const FakeRequest &) { return FakeResponse::error(403, "İcazə yoxdur"); });
        // pay() is called with the record itself and opens the same question as the row's action.
        screen.pay(model->recordAt(0));
        shownChild<QDialog>(&screen, "payQuestion")->findChild<QPushButton *>("confirmYes")->click();
        auto *state = screen.findChild<AsyncStateView *>();
        QVERIFY(waitUntil([&] { return state->page() == AsyncStateView::Page::error; }));
        QCOMPARE(state->errorText(), "İcazə yoxdur");
    }

    void slipDocument()
    {
        SalariesFixture f;
        f.server.on("GET", "/pdf/salary/*", FakeResponse::raw(200, "%PDF-1.4 test", "application/pdf"));
        SalariesScreen screen(*f.container);
        screen.show();
        SalaryListItem item = itemOf("paid");
        QString opened;
        // The opener replaces the real opening of files for the whole process and notes the path
        // instead. It refers to the local variable above, so it has to be reset before this
        // function returns.
        setFileOpener([&](const QString &file) { opened = file; return true; });
        screen.downloadSlip(item);
        QVERIFY(waitUntil([&] { return !opened.isEmpty(); }));
        // Only the end of the path is compared, since the folder the file is saved in does not
        // matter here.
        QVERIFY(opened.endsWith("maas-bordrosu-" + ContainerFixture::uuidN(1) + ".pdf"));
        f.server.on("GET", "/pdf/salary/*", FakeResponse::error(404, "Maaş tapılmadı"));
        screen.downloadSlip(item);
        QVERIFY(waitUntil([&] { return snackShown("PDF endirilə bilmədi: Maaş tapılmadı", SnackKind::error); }));
        // A uuid that is not one never reaches a path or a file name: refused before any request.
        const int asked = int(f.server.requests("GET", "/pdf/salary/*").size());
        // The text ends in a valid uuid, so looking for one somewhere inside would accept it: the
        // whole string has to be checked.
        item.salary.uuid = "../../" + ContainerFixture::uuidN(1);
        screen.downloadSlip(item);
        QVERIFY(waitUntil([&] {
            return snackShown("PDF endirilə bilmədi: Serverdən gələn cavab düzgün formatda deyil (uuid)", SnackKind::error);
        }));
        // The count is the same as before the call, which shows that the refusal came without a
        // request.
        QCOMPARE(int(f.server.requests("GET", "/pdf/salary/*").size()), asked);
        // Puts an empty function back, so that no later test calls the lambda after its local
        // variable is gone.
        setFileOpener({});
    }

    // The dialog by status: its buttons, read-only when paid, the steps and the preview.
    void editDialogByStatus_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("buttons");
        QTest::newRow("draft") << "draft" << QStringList{"Bağla", "Saxla", "Təsdiqlə"};
        QTest::newRow("approved") << "approved" << QStringList{"Bağla", "Saxla"};
        QTest::newRow("paid") << "paid" << QStringList{"Bağla"};
    }
    // The first part checks what all statuses share. A paid record then leaves early, after
    // showing that nothing can be changed; the draft and the approved one go on to the steps and
    // the total.
    void editDialogByStatus()
    {
        QFETCH(QString, status);
        QFETCH(QStringList, buttons);
        SalariesFixture f;
        SalaryEditDialog dialog(salariesController(*f.container), itemOf(qPrintable(status), 5));
        dialog.show();
        // The footer check depends on visible buttons in their final positions, so the window must
        // be on screen first.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.title(), "Maaş redaktə");
        QVERIFY(dialog.width() <= 520);
        QCOMPARE(dialog.findChild<QLabel *>("teacherName")->text(), "Kamran Əlizadə");
        QCOMPARE(dialog.findChild<QLabel *>("teacherPeriod")->text(), "Dekabr 2026 • Saatlıq");
        QCOMPARE(dialog.findChild<QLabel *>("hoursValue")->text(), "12.5 saat");
        QCOMPARE(dialog.findChild<QLabel *>("rateValue")->text(), "20 AZN");
        QCOMPARE(dialog.findChild<QLabel *>("baseValue")->text(), "250.00 AZN");
        QCOMPARE(footerTexts(&dialog), buttons);
        auto *bonus = dialog.findChild<FormField *>("bonusField");
        auto *deduction = dialog.findChild<FormField *>("deductionField");
        auto *minus = dialog.findChild<QPushButton *>("bonusMinus");
        QCOMPARE(bonus->text(), "5.00");
        // The button's label uses the real minus sign, not the hyphen that amounts such as
        // "-10.00" start with. A search for the hyphen would not find it.
        QCOMPARE(minus->text(), "−10");
        const bool paid = status == "paid";
        // The box is built only for a paid record; for the others it does not exist at all, not
        // even hidden.
        QCOMPARE(dialog.findChild<QFrame *>("paidLockBox") != nullptr, paid);
        if (paid) {
            QVERIFY(hasLabel(&dialog, "Bu maaş artıq ödənilib və dəyişdirilə bilməz. Yalnız baxış üçündür."));
            QVERIFY(!minus->isEnabled());
            QVERIFY(bonus->isReadOnly());
            QVERIFY(dialog.findChild<FormTextArea *>("noteField")->textEdit()->isReadOnly());
            // The key goes to a read-only field, yet Enter still reaches the dialog. With nothing
            // to save it closes, and the next check confirms that no request was sent.
            QTest::keyClick(bonus->lineEdit(), Qt::Key_Return);  // Enter closes
            QVERIFY(waitUntil([&] { return !dialog.isVisible(); }));
            QVERIFY(f.server.requests("PUT", "/salaries/*").isEmpty());
            return;
        }
        // 5.00 − 10 stops at 0.00; +10 twice; a deduction over base and bonus gives a negative total.
        minus->click();
        QCOMPARE(bonus->text(), "0.00");
        dialog.findChild<QPushButton *>("bonusPlus")->click();
        dialog.findChild<QPushButton *>("bonusPlus")->click();
        QCOMPARE(bonus->text(), "20.00");
        // A comma works as the decimal sign. With the bonus now at 20.00 the total is 250 + 20 -
        // 300.5 = -30.50, and it is not cut off at zero.
        deduction->setText("300,5");
        QCOMPARE(dialog.findChild<QLabel *>("totalValue")->text(), "-30.50 AZN");
        dialog.findChild<QPushButton *>("deductionPlus")->click();
        // The step starts from the typed text, 300.5 + 10, and writes the result back with a point
        // and two decimals.
        QCOMPARE(deduction->text(), "310.50");
        deduction->setText("abc");
        dialog.findChild<QPushButton *>("deductionPlus")->click();  // no number counts as 0
        QCOMPARE(deduction->text(), "10.00");
        // The preview follows the steps as well as typing: 250 + 20 - 10 = 260.00.
        QCOMPARE(dialog.findChild<QLabel *>("totalValue")->text(), "260.00 AZN");
    }

    // "Saxla" (also Enter) sends the amounts and the trimmed note; "Təsdiqlə" approves as well. A
    // refused save stays in the dialog with what was typed, and the list behind it stays.
    void editSends()
    {
        SalariesFixture f;
        f.server.on("GET", "/salaries", SalariesFixture::salariesPage({SalariesFixture::salary(1)}, 1, 250, 0));
        // The queued answer is used up by the first request; from the second on, the handler below
        // replies. That gives one refusal followed by a success on the same route.
        f.server.enqueue("PUT", "/salaries/*", FakeResponse::error(422, "Bu maaş artıq təsdiqlənib"));
        f.server.handle("PUT", "/salaries/*", [](const FakeRequest &r) {
            QJsonObject stored = SalariesFixture::salary(1);
            const QJsonObject sent = r.json().toObject();
            // The sent fields are laid over the stored record, so the reply reflects what the
            // dialog sent.
            for (auto it = sent.begin(); it != sent.end(); ++it)
                stored.insert(it.key(), it.value());
            return FakeResponse::json(QJsonObject{{"data", stored}});
        });
        SalariesScreen screen(*f.container);
        screen.show();
        auto *model = modelOf(&screen);
        QVERIFY(waitUntil([&] { return model->rowCount() == 1; }));
        screen.findChild<RecordTableView *>("salariesTable")->actionTriggered(SalariesTableModel::kEdit, 0);
        // A QPointer, because the dialog may be deleted once it closes; the wait after approving
        // accepts a null pointer as well as a hidden dialog.
        QPointer<SalaryEditDialog> dialog = shownChild<SalaryEditDialog>(&screen, "salaryEditDialog");
        QVERIFY(dialog);
        auto *bonus = dialog->findChild<FormField *>("bonusField");
        auto *deduction = dialog->findChild<FormField *>("deductionField");
        // A typed amount that is no number, or negative, is refused under its field; nothing is sent.
        bonus->setText("on beş");
        deduction->setText("-2");
        QTest::keyClick(bonus->lineEdit(), Qt::Key_Return);
        QVERIFY(waitUntil([&] { return bonus->hasError(); }));
        QCOMPARE(*bonus->error(), "Bonus rəqəm olmalıdır");
        // Both fields are checked in the same attempt, so the second error is there as soon as the
        // first one is.
        QCOMPARE(errorUnder(dialog, "deductionField"), "Tutulma mənfi ola bilməz");
        QVERIFY(f.server.requests("PUT", "/salaries/*").isEmpty());

        bonus->setText("12,5");
        // Left empty on purpose of the later check: an empty deduction is valid and is sent as 0.
        deduction->setText("");
        dialog->findChild<FormTextArea *>("noteField")->setText("  Əlavə dərslər  ");
        QTest::keyClick(bonus->lineEdit(), Qt::Key_Return);
        QVERIFY(waitUntil([&] { return dialog->formError() == "Bu maaş artıq təsdiqlənib"; }));
        QVERIFY(dialog->isVisible());
        // The text stays as it was typed and is not rewritten to "12.50", although the amount has
        // already been sent once as 12.5.
        QCOMPARE(bonus->text(), "12,5");
        QCOMPARE(screen.findChild<AsyncStateView *>()->page(), AsyncStateView::Page::content);
        QVERIFY(!SnackBar::lastShown());
        // Taken after the refusal, so the higher count at the end belongs to the approved save.
        const int listed = int(f.listRequests().size());

        dialog->findChild<QPushButton *>("approveButton")->click();
        QVERIFY(waitUntil([&] { return !dialog || !dialog->isVisible(); }));
        const auto sent = f.server.requests("PUT", "/salaries/*");
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(0).routePath, "/salaries/" + ContainerFixture::uuidN(1));
        // Both requests must carry the same values: the refused save lost nothing, and approving
        // sends the amounts and the note too. The note arrives without its outer spaces.
        for (int i : {0, 1}) {
            const QJsonObject body = sent.at(i).json().toObject();
            QCOMPARE(body.value("bonus").toDouble(), 12.5);
            QCOMPARE(body.value("deduction").toDouble(), 0.0);
            QCOMPARE(body.value("note").toString(), "Əlavə dərslər");
        }
        // Plain saving leaves the key out instead of repeating the present status; only the
        // approve button adds it.
        QVERIFY(!sent.at(0).json().toObject().contains("status"));
        QCOMPARE(sent.at(1).json().toObject().value("status").toString(), "approved");
        QVERIFY(waitUntil([&] { return int(f.listRequests().size()) > listed; }));
    }

private:
    static QString uuidOf(int n) { return ContainerFixture::uuidN(n); }
};

QTEST_MAIN(TestSalariesScreens)
#include "tst_salaries_screens.moc"
