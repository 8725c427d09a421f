// The cash desk on the offscreen platform against the fake server: the payments table and its
// toolbar (period, search, count and sum, pages), the empty and failed list, the payment form
// (rules, what it sends, the group's fee, the net note, the student's yearly standing), the
// invoice run, the cancellation with its reason and the receipt PDF.
#include "features/payments/invoice_run_dialog.h"
#include "core/format/formatters.h"
#include "features/payments/payment_form_dialog.h"
#include "features/payments/payments_controller.h"
#include "features/payments/payments_providers.h"
#include "features/payments/payments_screen.h"
#include "features/payments/payments_table_model.h"
#include "features/payments/student_balance_panel.h"
#include "features/students/students_controller.h"
#include "features/students/students_providers.h"
#include "groups_fixture.h"
#include "support/app_harness.h"
#include "ui/forms/document_download.h"
#include "ui/forms/picker_field.h"
#include "ui/lists/async_state_view.h"
#include "ui/lists/list_pager.h"
#include "ui/lists/list_toolbar.h"
#include "ui/lists/record_table_view.h"
#include "ui/theme/stylesheet.h"
#include "ui/widgets/segmented_control.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

using namespace dersova;
using namespace dersova::test;

namespace {

// Read once when the program starts. The tests use these two values both to choose periods and to
// check the period the screens and forms pick by default, so a request for the current month is
// expected to carry exactly them.
const int kYear = QDate::currentDate().year();
const int kMonth = QDate::currentDate().month();

// Builds one list row as the server would send it. The values are independent: final_amount is not
// worked out from amount and discount, so a test that sets a discount of 10 must also pass 90 as
// the final amount. The period stays March 2026 whatever the filter asks for, since these canned
// answers do no filtering.
QJsonObject payment(int id, const QString &receipt, const QJsonObject &extra = {})
{
    QJsonObject o{{"id", id},
                  {"uuid", ContainerFixture::uuidN(id)},
                  {"receipt_no", receipt},
                  {"student_id", 1},
                  {"group_id", 10},
                  {"period_year", 2026},
                  {"period_month", 3},
                  {"amount", 100},
                  {"discount", 0},
                  {"final_amount", 100},
                  {"method", "cash"},
                  {"paid_at", "2026-03-05T10:00:00"},
                  {"is_cancelled", false},
                  {"student", QJsonObject{{"first_name", "Aysel"}, {"last_name", "Məmmədova"}}},
                  {"group", QJsonObject{{"name", "Riyaziyyat A-1"}}}};
    // insert() replaces a key that is already there, so an entry of extra wins over the default
    // above. Passing QJsonValue::Null keeps the key with an explicit null, which is how a general
    // payment or a missing date is made; it does not remove the key.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        o.insert(it.key(), it.value());
    return o;
}

// The total and the sum are passed in and not derived from the rows, so a test can tell whether
// the screen shows the server's figures or counts its own rows. per_page stays 50, the same size
// the screen asks for.
FakeResponse paymentsPage(const QJsonArray &rows, int total, double sum, int page = 1, int lastPage = 1)
{
    return FakeResponse::json(QJsonObject{
        {"data", rows},
        {"meta", QJsonObject{{"total", total}, {"sum_amount", sum}, {"current_page", page}, {"last_page", lastPage}, {"per_page", 50}}}});
}

// Groups for the form's picker: fee 80 (id 10) and fee 0 (id 11).
struct PaymentsFixture : GroupsFixture {
    // Registers the answers a payments screen or form needs to load, so they must be in place
    // before a test shows one. A test that needs other rows registers its own answer for the same
    // route afterwards.
    PaymentsFixture()
    {
        // A computed answer, so that a test's own standing answer or handler replaces it.
        server.handle("GET", "/payments", [](const FakeRequest &) { return paymentsPage({}, 0, 0); });
        server.on("GET", "/students", FakeResponse::json(QJsonObject{
                                          {"data", QJsonArray{student(1, "Aysel"), student(2, "Murad")}},
                                          {"meta", QJsonObject{{"total", 2}}}}));
        server.on("GET", "/groups", page({group(10, "Riyaziyyat A-1"), group(11, "Pulsuz dərnək", {{"monthly_fee", 0}})}));
    }
    // One group's standing. The balance shown comes from the distance between expected and paid:
    // 400 against 240 is read as a debt of 160, 400 against 420.5 as 20.50 too much. The fee is
    // fixed at 80, which makes 400 the price of five months.
    static QJsonObject statusOf(int groupId, double expected, double paid, const QJsonArray &months)
    {
        return {{"group", QJsonObject{{"id", groupId}, {"uuid", uuidN(groupId)}, {"name", "Riyaziyyat A-1"}}},
                {"monthly_fee", 80},
                {"total_expected", expected},
                {"total_paid", paid},
                {"months", months}};
    }
    // The answer names kYear even when the form asked for another year; which year was asked is
    // checked on the request instead.
    static FakeResponse status(const QJsonArray &groups)
    {
        return FakeResponse::json(QJsonObject{{"data", QJsonObject{{"year", kYear}, {"groups", groups}}}});
    }
    // Returns the requests received so far as a list of its own, which does not grow later. A wait
    // therefore has to call this again inside its lambda instead of keeping one result.
    QList<FakeRequest> listRequests() const { return server.requests("GET", "/payments"); }
};

// Entries arrive from the server after the dialog is built, so a test must wait before choosing.
// Gives null when there is no such picker, and also when loading ends without entries or does not
// end within the wait; callers check the result before they use it.
PickerField *loadedPicker(QWidget *dialog, const char *name)
{
    auto *picker = dialog->findChild<PickerField *>(QLatin1String(name));
    return picker && waitUntil([&] { return !picker->isLoading() && !picker->entries().isEmpty(); }) ? picker : nullptr;
}

// Chooses the entry with that id as the user does: one change of the drop-down.
void choose(PickerField *picker, qint64 id)
{
    // The combo may hold a leading line that is not an entry, and the difference in counts tells
    // how many. Two groups plus the general payment line give 3 - 2 = 1, so id 11 at entry 1
    // becomes combo index 2. Where the counts are equal the offset is 0. An id that is not offered
    // changes nothing and reports nothing.
    const int offset = picker->combo()->count() - int(picker->entries().size());  // the "none" entry
    for (int i = 0; i < picker->entries().size(); ++i) {
        if (picker->entries().at(i).id == id)
            picker->combo()->setCurrentIndex(i + offset);
    }
}

// The cast is unchecked: it holds only while the table's model is the record model itself. Putting
// a proxy model between the two would make this undefined behaviour rather than a failed test. The
// screen must also have its table already, as the lookup is not tested for null.
RecordTableModel<PaymentListItem> *modelOf(QWidget *screen)
{
    return static_cast<RecordTableModel<PaymentListItem> *>(screen->findChild<RecordTableView *>("paymentsTable")->model());
}

// The text with the receipt count and the sum, as the toolbar currently shows it.
QString pill(QWidget *screen) { return screen->findChild<ListToolbar *>()->totalText(); }

} // namespace

// Qt Test calls the private slots one after another and pairs a slot with the one of the same name
// ending in _data, running it once per row. Each test builds its own fixture before its screens
// and dialogs; locals are destroyed in reverse, so the widgets go before the container they refer
// to.
class TestPaymentsScreens : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function and each data row. The last snack is kept
    // statically, so without the reset a message left by an earlier test could satisfy a wait for
    // the same text or spoil a check that none was shown.
    void init() { SnackBar::clearLastShown(); }

    // Four rows cover the variants: a discounted card payment, a cancelled general one without a
    // date, and two with method words outside the client's own set. After the cells, the same
    // screen is used for the toolbar's wrapping and for what the filters send.
    void tableRowsAndToolbar()
    {
        PaymentsFixture f;
        // The meta deliberately disagrees with the rows: four rows, but a total of 2 and a sum of
        // 190.4. The pill can then only read as expected further down if it takes the server's
        // figures.
        f.server.on("GET", "/payments",
                    paymentsPage({payment(1, "Q-2026-0001", {{"discount", 10}, {"final_amount", 90}, {"method", "card"}}),
                                  payment(2, "Q-2026-0002", {{"group", QJsonValue::Null}, {"group_id", QJsonValue::Null},
                                                             {"method", "transfer"}, {"is_cancelled", true},
                                                             {"cancel_reason", "Səhv məbləğ"}, {"paid_at", QJsonValue::Null}}),
                                  payment(3, "Q-2026-0003", {{"method", "bank_transfer"}}),
                                  payment(4, "Q-2026-0004", {{"method", "mobile"}})},
                                 2, 190.4));
        PaymentsScreen screen(*f.container);
        screen.resize(1100, 640);
        screen.show();
        auto *model = modelOf(&screen);
        // The list arrives asynchronously, so the cells are read only once the rows are in the
        // model.
        QVERIFY(waitUntil([&] { return model->rowCount() == 4; }));
        auto cell = [&](int row, int column) { return model->index(row, column).data().toString(); };
        QCOMPARE(cell(0, PaymentsTableModel::Receipt), "Q-2026-0001");
        // Method words this client has no method for keep their own label.
        auto chip = [&](int row) { return model->index(row, PaymentsTableModel::Method).data(RecordTableModelBase::ChipTextRole).toString(); };
        QCOMPARE(chip(2), "Köçürmə");
        // An unfamiliar method word takes the brand colour, unlike the known card method below,
        // which has a fixed colour of its own.
        QCOMPARE(model->index(2, PaymentsTableModel::Method).data(RecordTableModelBase::ChipColorRole).value<QColor>(),
                 AppTheme::current().brandColor);
        QCOMPARE(chip(3), "Mobil");
        QCOMPARE(cell(0, PaymentsTableModel::Student), "Aysel Məmmədova");
        QCOMPARE(cell(0, PaymentsTableModel::Period), "Mart 2026");
        QCOMPARE(cell(0, PaymentsTableModel::Amount), "100.00");
        QCOMPARE(cell(0, PaymentsTableModel::Discount), "10.00");
        // A real discount is painted in the warning colour. Row 1 has a discount of 0 and must
        // show a dash with no foreground of its own, so the colour marks only amounts that were
        // reduced.
        QCOMPARE(model->index(0, PaymentsTableModel::Discount).data(Qt::ForegroundRole).value<QColor>(), fixedColor(FixedColors::warning));
        QCOMPARE(cell(0, PaymentsTableModel::Final), "90.00");
        // The role holds a combination of flags, so the horizontal one is tested with a mask; the
        // vertical alignment may be anything.
        QVERIFY(model->index(0, PaymentsTableModel::Amount).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight);
        QCOMPARE(model->index(0, PaymentsTableModel::Method).data(RecordTableModelBase::ChipTextRole).toString(), "Kart");
        QCOMPARE(model->index(0, PaymentsTableModel::Method).data(RecordTableModelBase::ChipColorRole).value<QColor>(), fixedColor(FixedColors::indigo));
        QCOMPARE(cell(0, PaymentsTableModel::Date), "05.03.2026");
        // Index 1 in the row's actions is the cancel action. It is enabled here and disabled on
        // the cancelled row, so reordering the actions would make both checks look at the wrong
        // one.
        QVERIFY(model->actionsAt(0).at(1).look.enabled);
        // The general, cancelled payment without a date: "—" for both, muted, reason in view, no cancel.
        QCOMPARE(cell(1, PaymentsTableModel::Group), "—");
        QCOMPARE(cell(1, PaymentsTableModel::Discount), "—");
        QVERIFY(!model->index(1, PaymentsTableModel::Discount).data(Qt::ForegroundRole).isValid());
        QCOMPARE(cell(1, PaymentsTableModel::Date), "—");
        // The row's method is "transfer", yet the chip tells of the cancellation: the cancelled
        // state takes precedence over the method.
        QCOMPARE(model->index(1, PaymentsTableModel::Method).data(RecordTableModelBase::ChipTextRole).toString(), "Ləğv edilib");
        QVERIFY(model->index(1, 0).data(RecordTableModelBase::MutedRole).toBool());
        QVERIFY(!model->index(0, 0).data(RecordTableModelBase::MutedRole).toBool());
        QCOMPARE(model->index(1, PaymentsTableModel::Student).data(RecordTableModelBase::SecondLineRole).toString(), "Səbəb: Səhv məbləğ");
        QVERIFY(!model->actionsAt(1).at(1).look.enabled);
        QCOMPARE(pill(&screen), "2 qəbz • 190.40 AZN");  // no qəpik rounded away
        // Narrow, the period and the pill take a second row rather than overlap the buttons.
        auto *bar = screen.findChild<ListToolbar *>();
        QVERIFY(!bar->isWrapped());
        screen.resize(560, 640);
        // Both conditions are awaited together, because a bar can report that it has wrapped
        // before the layout has given it the height for two rows.
        QVERIFY(waitUntil([&] { return bar->isWrapped() && bar->height() >= bar->sizeHint().height(); }));
        QCOMPARE(bar->width(), 560);
        // Only direct children are measured, as these are what the bar lays out. Hidden ones are
        // skipped since they take no part in the layout. The object name goes into the failure
        // message, because the check alone would not say which part was squeezed.
        for (QWidget *part : bar->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (part->isVisible())
                QVERIFY2(part->height() >= part->minimumSizeHint().height(), qPrintable(part->objectName()));
        }
        screen.resize(1100, 640);
        QVERIFY(waitUntil([&] { return !bar->isWrapped(); }));

        // "Bütün" and the current year ± 2; "Bütün" and the twelve months by name.
        QCOMPARE(screen.findChild<FormComboField *>("yearFilter")->count(), 6);
        // March is at index 3, its own month number, because the "Bütün" line takes index 0.
        QCOMPARE(screen.findChild<FormComboField *>("monthFilter")->comboBox()->itemText(3), "Mart");
        // The first request is the current month; the search goes after typing stops, keeping it.
        QCOMPARE(f.listRequests().constFirst().query.toString(),
                 QStringLiteral("period_year=%1&period_month=%2&page=1&per_page=50").arg(kYear).arg(kMonth));
        // No Return is pressed here, so the request can only come from the typing pause. The wait
        // asks for the complete text, so a request sent for part of it would not end the wait.
        QTest::keyClicks(screen.findChild<ListToolbar *>()->searchField()->lineEdit(), "Q-2026");
        QVERIFY(waitUntil([&] { return f.listRequests().constLast().query.queryItemValue("search") == "Q-2026"; }));
        // "Bütün" months keeps the year and the search.
        screen.findChild<FormComboField *>("monthFilter")->setCurrentIndex(0);
        // Choosing all months must leave the month out of the query altogether rather than send an
        // empty or zero one, while the other two conditions still travel with the request.
        QVERIFY(waitUntil([&] {
            const QUrlQuery q = f.listRequests().constLast().query;
            return !q.hasQueryItem("period_month") && q.queryItemValue("period_year") == QString::number(kYear)
                   && q.queryItemValue("search") == "Q-2026";
        }));
    }

    // More than 50 payments: the pager pages through them; the rows, the range and the pill agree.
    void pagesAgreeWithTheTotal()
    {
        PaymentsFixture f;
        // The answer is computed from the page asked for: pages 1 and 2 have 50 rows and page 3
        // has 23, together the 123 of the total. At 100 each this also gives the sum of 12300.
        f.server.handle("GET", "/payments", [](const FakeRequest &r) {
            const int page = r.query.queryItemValue("page").toInt();
            const int rows = page < 3 ? 50 : 23;
            QJsonArray items;
            for (int i = 0; i < rows; ++i) {
                // Numbers the receipts through all pages. The first row of page 2 is (2 - 1) * 50
                // + 0 + 1 = 51, so the receipt "Q-51" at the top proves that the rows were really
                // replaced and not just the range text.
                const int n = (page - 1) * 50 + i + 1;
                items.append(payment(n, QStringLiteral("Q-%1").arg(n)));
            }
            return paymentsPage(items, 123, 12300, page, 3);
        });
        PaymentsScreen screen(*f.container);
        screen.resize(1100, 640);
        screen.show();
        auto *model = modelOf(&screen);
        auto *pager = screen.findChild<ListPager *>("listPager");
        QVERIFY(waitUntil([&] { return model->rowCount() == 50; }));
        QVERIFY(pager->isVisible());
        QCOMPARE(pager->rangeText(), "1–50 / 123");
        // A whole sum is shown without decimals, while 190.4 in the test above is shown as 190.40.
        // The pill counts all pages, so it must read the same again on page 3.
        QCOMPARE(pill(&screen), "123 qəbz • 12300 AZN");
        auto *previous = pager->findChild<QToolButton *>("pagerPrevious");
        auto *next = pager->findChild<QToolButton *>("pagerNext");
        QVERIFY(!previous->isEnabled());
        next->click();
        // Waiting for the range text before the second click matters: the next step has to start
        // from page 2 as loaded, not from a page still on its way.
        QVERIFY(waitUntil([&] { return pager->rangeText() == "51–100 / 123"; }));
        QCOMPARE(f.listRequests().constLast().query.queryItemValue("page"), "2");
        QCOMPARE(model->recordAt(0).payment.receiptNo, "Q-51");
        next->click();
        QVERIFY(waitUntil([&] { return pager->rangeText() == "101–123 / 123"; }));
        QCOMPARE(model->rowCount(), 23);
        QVERIFY(!next->isEnabled());
        QCOMPARE(pill(&screen), "123 qəbz • 12300 AZN");
        // The month shrank meanwhile to one page: a page past its end gives way to the last one.
        f.server.handle("GET", "/payments", [](const FakeRequest &r) {
            // Page 1 now has the only row and other pages are empty, while the total is 1 and the
            // last page is 1. The screen still stands on page 3 when it refreshes, so it meets an
            // empty page although the list has a payment.
            const int page = r.query.queryItemValue("page").toInt();
            return paymentsPage(page == 1 ? QJsonArray{payment(1, "Q-1")} : QJsonArray{}, 1, 100, page, 1);
        });
        screen.findChild<QToolButton *>("refreshButton")->click();
        // Checks the request as well as the row: the list must have got there by asking for page
        // 1. With one page left there is nothing to turn, so the pager hides.
        QVERIFY(waitUntil([&] { return model->rowCount() == 1 && f.listRequests().constLast().query.queryItemValue("page") == "1"; }));
        QVERIFY(!pager->isVisible());
        QCOMPARE(pill(&screen), "1 qəbz • 100 AZN");
    }

    // The controller outlives the screen: a screen opened again names the listed period and search.
    void reopenedScreenShowsTheListedQuery()
    {
        PaymentsFixture f;
        {
            // The inner block destroys this screen before the second one is built, while the
            // fixture's container lives on. Whatever the second screen knows about the period and
            // the search can therefore only come from the container.
            PaymentsScreen first(*f.container);
            first.show();
            // Lets the opening request go out first, so the changes that follow are made on a
            // screen that has already started its list.
            QVERIFY(waitUntil([&] { return f.listRequests().size() == 1; }));
            first.findChild<FormComboField *>("monthFilter")->setCurrentIndex(0);
            first.findChild<FormComboField *>("yearFilter")->setCurrentData(kYear - 1);
            QLineEdit *search = first.findChild<ListToolbar *>()->searchField()->lineEdit();
            QTest::keyClicks(search, "Aysel");
            // Return sends the search at once, without waiting for the typing pause.
            QTest::keyClick(search, Qt::Key_Return);
            // Quick changes travel over parallel connections: wait for the last change's request,
            // whichever arrives last.
            QVERIFY(waitUntil([&] {
                const auto sent = f.listRequests();
                return std::any_of(sent.begin(), sent.end(), [](const auto &r) {
                    return r.query.queryItemValue("search") == "Aysel"
                        && r.query.queryItemValue("period_year") == QString::number(kYear - 1);
                });
            }));
        }
        PaymentsScreen again(*f.container);
        again.show();
        // Read without a wait: the reopened screen has to name the kept period and search from the
        // start, not fall back to the current month until an answer arrives.
        QCOMPARE(again.findChild<FormComboField *>("monthFilter")->currentIndex(), 0);
        QCOMPARE(again.findChild<FormComboField *>("yearFilter")->currentData().toInt(), kYear - 1);
        QCOMPARE(again.findChild<ListToolbar *>()->searchText(), "Aysel");
        const QUrlQuery last = f.listRequests().constLast().query;
        QCOMPARE(last.queryItemValue("period_year"), QString::number(kYear - 1));
        QVERIFY(!last.hasQueryItem("period_month"));
    }

    // Takes one screen through its states in order: empty, no match for a search, empty again,
    // failed, and loaded after a retry. The fixture's default answer, a page without rows, serves
    // the first three.
    void emptyAndFailedList()
    {
        PaymentsFixture f;
        PaymentsScreen screen(*f.container);
        screen.show();
        auto *state = screen.findChild<AsyncStateView *>();
        QVERIFY(waitUntil([&] { return state->page() == AsyncStateView::Page::empty; }));
        QCOMPARE(state->findChild<QLabel *>("emptyTitle")->text(), "Bu period üçün hələ ödəniş yoxdur");
        QCOMPARE(state->findChild<QLabel *>("emptyText")->text(), "Yuxarıdakı \"Yeni ödəniş\" düyməsinə bas");
        // An empty list is still a loaded one, so the pill shows zeros here. After the failed load
        // below it must be blank, since zero would then be a claim about data that was not read.
        QCOMPARE(pill(&screen), "0 qəbz • 0 AZN");
        // The period is no narrowing; a search is: its empty page offers to clear it, which keeps
        // the period.
        QVERIFY(!state->isShowingNoMatch());
        QLineEdit *search = screen.findChild<ListToolbar *>()->searchField()->lineEdit();
        QTest::keyClicks(search, "yoxdur");
        QTest::keyClick(search, Qt::Key_Return);
        // The request alone is not enough: the no-match page can appear only after the answer is
        // in, so both are awaited before its button is looked up and clicked.
        QVERIFY(waitUntil([&] { return f.listRequests().constLast().query.hasQueryItem("search") && state->isShowingNoMatch(); }));
        state->findChild<QPushButton *>("clearFiltersButton")->click();
        QVERIFY(waitUntil([&] {
            const QUrlQuery q = f.listRequests().constLast().query;
            return !q.hasQueryItem("search") && q.queryItemValue("period_month") == QString::number(kMonth);
        }));
        QCOMPARE(screen.findChild<FormComboField *>("monthFilter")->currentData().toInt(), kMonth);
        // The text sent with a 500 must not reach the user, who sees a general server error
        // instead. Compare the refused cancellation further down, where the text of a 403 is shown
        // as sent.
        f.server.on("GET", "/payments", FakeResponse::error(500, "SQL xətası"));
        screen.findChild<QToolButton *>("refreshButton")->click();
        QVERIFY(waitUntil([&] { return state->page() == AsyncStateView::Page::error; }));
        QCOMPARE(state->errorText(), "Server xətası");
        QCOMPARE(pill(&screen), QString());  // the count belongs to a loaded list only
        // The good answer has to be registered before the retry, which sends its request right
        // away.
        f.server.on("GET", "/payments", paymentsPage({payment(1, "Q-1")}, 1, 100));
        state->findChild<QPushButton *>("retryButton")->click();
        QVERIFY(waitUntil([&] { return state->page() == AsyncStateView::Page::content; }));
    }

    // The form's rules: nothing is sent while one fails; a decimal comma is a decimal point.
    void formRules_data()
    {
        // Each row gives the input, then the field that must carry the error and its text. An
        // empty error means that the form must accept the input and send it.
        QTest::addColumn<bool>("student");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("error");
        QTest::newRow("no student") << false << "50" << "0" << "studentPicker" << "Tələbə seçin";
        QTest::newRow("no amount") << true << "" << "0" << "amountField" << "Məbləğ mütləqdir";
        QTest::newRow("amount not a number") << true << "abc" << "0" << "amountField" << "Məbləğ rəqəm olmalıdır";
        QTest::newRow("amount 0") << true << "0" << "" << "amountField" << "Məbləğ müsbət olmalıdır";
        QTest::newRow("discount not a number") << true << "50" << "on" << "discountField" << "Endirim rəqəm olmalıdır";
        QTest::newRow("discount negative") << true << "50" << "-1" << "discountField" << "Endirim mənfi ola bilməz";
        // 50.51 against 50.5 goes over by a single qəpik, so the rule must compare the decimals as
        // well. A check on whole numbers would let it through.
        QTest::newRow("discount above amount") << true << "50,5" << "50,51" << "discountField" << "Endirim məbləğdən çox ola bilməz";
        QTest::newRow("decimal commas") << true << "12,5" << "2,25" << "" << "";
        // The limit itself is allowed: a discount of 40.00 on 40 leaves nothing to pay and is
        // still accepted.
        QTest::newRow("discount equal to amount") << true << "40" << "40,00" << "" << "";
        QTest::newRow("empty discount") << true << "40" << "" << "" << "";
    }
    void formRules()
    {
        QFETCH(bool, student);
        QFETCH(QString, amount);
        QFETCH(QString, discount);
        QFETCH(QString, field);
        QFETCH(QString, error);
        PaymentsFixture f;
        f.server.handle("POST", "/payments", GroupsFixture::echo);
        PaymentFormDialog dialog(*f.container);
        dialog.show();
        PickerField *students = loadedPicker(&dialog, "studentPicker");
        QVERIFY(students && loadedPicker(&dialog, "groupPicker"));
        // Without this choice the student stays unset, which is the point of the first row. The
        // other rows choose a student, so that only the rule under test can fail.
        if (student)
            choose(students, 2);
        dialog.findChild<FormField *>("amountField")->setText(amount);
        dialog.findChild<FormField *>("discountField")->setText(discount);
        const auto saved = await(dialog.submit());
        // Two levels of result: ok() says that the submission ran to its end, the value inside
        // says whether the payment was stored. A form that breaks a rule ends normally with false,
        // so both are checked.
        QVERIFY(saved.ok());
        if (!error.isEmpty()) {
            QVERIFY(!*saved.value);
            // The student's error sits on the combo inside the picker, so it is reached through
            // the picker; the other fields are looked up by their own name.
            FormFieldBase *failed = field == "studentPicker" ? students->combo() : dialog.findChild<FormFieldBase *>(field);
            QVERIFY(failed);
            QCOMPARE(failed->error().value_or(QString()), error);
            QVERIFY(f.server.requests("POST", "/payments").isEmpty());
            return;
        }
        QVERIFY(*saved.value);
        const QJsonObject body = f.lastBody("POST", "/payments");
        // The expectation goes through the same parser as the interface's amounts: "12,5" must
        // arrive as the number 12.5, not as text.
        QCOMPARE(body.value("amount").toDouble(), parseAmount(amount).value());
        // An empty discount has no parsed value and must be sent as 0.
        QCOMPARE(body.value("discount").toDouble(), parseAmount(discount).value_or(0.0));
        QCOMPARE(body.value("student_id").toInteger(), 2);
        QVERIFY(!body.contains("group_id"));  // a general payment
        QCOMPARE(body.value("period_year").toInt(), kYear);
        QCOMPARE(body.value("period_month").toInt(), kMonth);
        QCOMPARE(body.value("method").toString(), "cash");
        // The record's uuid is the dialog's own and travels with the request. That is what lets a
        // repeated press address the same record.
        QCOMPARE(body.value("uuid").toString(), dialog.recordUuid());
        QVERIFY(dialog.stored().has_value());
    }

    // A group's fee fills the amount (a fee of 0 leaves it); the net note shows only with a
    // discount; the method and a picked day go as chosen; a refusal is said in the form, and the
    // press after it reaches the same record.
    void formSendsWhatItShows()
    {
        PaymentsFixture f;
        // Picking a student makes the form read the yearly standing. An answer without groups
        // serves those reads here, as this test is about the payment itself.
        f.server.on("GET", "/payments/status/*", PaymentsFixture::status({}));
        // The queued refusal is used once, for the first POST; the handler registered below it
        // answers the next. The error names the field "amount", so the form can put the text
        // beside that input.
        f.server.enqueue("POST", "/payments", FakeResponse::error(422, "Yanlış məlumat", {{"amount", QJsonArray{"Məbləğ çox böyükdür"}}}));
        f.server.handle("POST", "/payments", GroupsFixture::echo);
        PaymentFormDialog dialog(*f.container);
        dialog.show();
        PickerField *students = loadedPicker(&dialog, "studentPicker");
        PickerField *groups = loadedPicker(&dialog, "groupPicker");
        QVERIFY(students && groups);
        QCOMPARE(groups->combo()->comboBox()->itemText(0), "— Ümumi ödəniş —");
        QCOMPARE(groups->combo()->comboBox()->itemText(1), "Riyaziyyat A-1 (80 AZN/ay)");
        auto *amount = dialog.findChild<FormField *>("amountField");
        auto *discount = dialog.findChild<FormField *>("discountField");
        choose(students, 1);
        choose(groups, 10);
        QCOMPARE(amount->text(), "80.00");
        // A typed amount replaces the filled one. The next choice has a fee of 0, which must not
        // overwrite it.
        amount->setText("75,5");
        choose(groups, 11);  // no fee: the amount stays
        QCOMPARE(amount->text(), "75,5");
        QCOMPARE(dialog.netNote(), QString());  // discount "0"
        discount->setText("5,5");
        // 75.50 - 5.50 = 70.00: the note does the sum on the values as typed with commas and
        // writes them out with two decimals.
        QCOMPARE(dialog.netNote(), "Yekun: 70.00 AZN (75.50 − 5.50 endirim)");
        discount->setText("");
        QCOMPARE(dialog.netNote(), QString());
        // The method by keyboard: the chosen segment takes the focus, the arrows move the choice.
        auto *method = dialog.findChild<SegmentedControl *>("methodControl");
        method->segment(0)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(method->segment(0), Qt::Key_Right);
        // The second arrow goes to whichever widget has the focus, since the first one has already
        // moved it off segment 0. Two steps to the right end at index 2, which is sent as
        // "transfer".
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QCOMPARE(method->currentIndex(), 2);
        QCOMPARE(QApplication::focusWidget(), method->segment(2));
        dialog.findChild<FormDateField *>("paidAtField")->setDate(QDate(2025, 3, 14));
        // The blanks at both ends are there to be trimmed: the request below must carry the note
        // without them.
        dialog.findChild<FormTextArea *>("noteField")->setText("  Nağd verdi  ");

        // Enter in the amount field presses "Qəbz yarat".
        QTest::keyClick(amount->lineEdit(), Qt::Key_Return);
        QVERIFY(waitUntil([&] { return amount->hasError(); }));
        QCOMPARE(*amount->error(), "Məbləğ çox böyükdür");
        QVERIFY(dialog.isVisible());
        // Submits the unchanged form again. value_or(false) turns a submission that ended without
        // a value into a failed check instead of reading an empty optional.
        QVERIFY(await(dialog.submit()).value.value_or(false));
        const auto sent = f.server.requests("POST", "/payments");
        QCOMPARE(sent.size(), 2);
        // Both attempts must carry one uuid. With a new one for each press, an attempt the server
        // had stored but failed to confirm could be booked twice.
        QCOMPARE(sent.at(0).json().toObject().value("uuid"), sent.at(1).json().toObject().value("uuid"));
        const QJsonObject body = sent.at(1).json().toObject();
        QCOMPARE(body.value("uuid").toString(), dialog.recordUuid());
        QCOMPARE(body.value("group_id").toInteger(), 11);
        QCOMPARE(body.value("amount").toDouble(), 75.5);
        QCOMPARE(body.value("method").toString(), "transfer");
        // The picked day is sent as local midnight, without an offset or a Z that could shift it
        // to a neighbouring day.
        QCOMPARE(body.value("paid_at").toString(), "2025-03-14T00:00:00.000");
        QCOMPARE(body.value("note").toString(), "Nağd verdi");
    }

    // The yearly standing: shown for the chosen group; another student or year clears it until
    // its own answer arrives; a failed read is said in the form.
    void balanceFollowsStudentAndYear()
    {
        PaymentsFixture f;
        QJsonArray months;
        // Indexed by month - 1, so month 1 is "paid" and month 5 "pending". The fifth is also the
        // only one without an invoice, because m < 5 is false for it.
        const char *words[] = {"paid", "paid", "partial", "overdue", "pending"};
        for (int m = 1; m <= 5; ++m)
            months.append(QJsonObject{{"month", m}, {"status", words[m - 1]}, {"has_invoice", m < 5}});
        f.server.on("GET", "/payments/status/" + ContainerFixture::uuidN(1),
                    PaymentsFixture::status({PaymentsFixture::statusOf(10, 400, 420.5, months)}));
        // The gate holds back the second student's answer until the test opens it, so the state
        // between choice and answer can be checked without depending on timing.
        auto gate = std::make_shared<FakeGate>();
        f.server.on("GET", "/payments/status/" + ContainerFixture::uuidN(2),
                    PaymentsFixture::status({PaymentsFixture::statusOf(10, 400, 240, months)}).heldBy(gate));
        PaymentFormDialog dialog(*f.container);
        dialog.show();
        PickerField *students = loadedPicker(&dialog, "studentPicker");
        PickerField *groups = loadedPicker(&dialog, "groupPicker");
        QVERIFY(students && groups);
        auto *panel = dialog.findChild<StudentBalancePanel *>("balancePanel");
        // The group is chosen first, then the student; only with both is there a standing to show.
        // The group's id 10 matches the one in the answer.
        choose(groups, 10);
        choose(students, 1);
        QVERIFY(waitUntil([&] { return panel->isVisible(); }));
        // 420.50 paid against 400 expected leaves 20.50 over, worded as a surplus. The second
        // student, with 240 of 400 paid, is worded as a debt of 160.
        QCOMPARE(panel->debtShown(), "Artıq: 20.50 AZN");
        QCOMPARE(dialog.findChild<QLabel *>("balanceHeading")->text(), QStringLiteral("%1 - cu il ödənişləri").arg(kYear));
        QCOMPARE(StudentBalancePanel::statusColor("pending"), AppTheme::current().tertiaryTextColor);
        QCOMPARE(StudentBalancePanel::statusColor("overdue"), fixedColor(FixedColors::danger));
        QCOMPARE(f.server.requests("GET", "/payments/status/*").constLast().query.queryItemValue("year"), QString::number(kYear));

        // Another student: the first one's grid goes at once and the bar runs until the answer.
        choose(students, 2);
        // Checked directly after the choice, with no wait: the old student's figures must vanish
        // in the same step. A wait here would also accept a form that shows them until the new
        // answer comes.
        QVERIFY(!panel->isVisible());
        QVERIFY(dialog.isLoadingStatus());
        QVERIFY(dialog.findChild<QWidget *>("balanceLoading")->isVisible());
        // Makes sure that the request has reached the gate and is held there, so that opening it
        // releases this very answer.
        QVERIFY(waitUntil([&] { return gate->heldCount() == 1; }));
        gate->open();
        QVERIFY(waitUntil([&] { return panel->isVisible(); }));
        QCOMPARE(panel->debtShown(), "Borc: 160 AZN");

        // Another year whose read fails: said in the form, no grid of another year.
        f.server.on("GET", "/payments/status/" + ContainerFixture::uuidN(2), FakeResponse::error(503, "x"));
        // The change of year starts a new read for the same student, which the answer registered
        // just above lets fail.
        dialog.findChild<FormComboField *>("yearField")->setCurrentData(kYear - 1);
        QVERIFY(!panel->isVisible());
        QVERIFY(waitUntil([&] { return !dialog.statusError().isEmpty(); }));
        // Only the fixed beginning is compared, since the rest is the wording of the error itself.
        // The whole text is printed if the check fails.
        QVERIFY2(dialog.statusError().startsWith("Ödəniş vəziyyəti yüklənmədi: "), qPrintable(dialog.statusError()));
        // Repeated after the failure has arrived: the error must not bring the previous year's
        // grid back.
        QVERIFY(!panel->isVisible());
        QCOMPARE(f.server.requests("GET", "/payments/status/*").constLast().query.queryItemValue("year"), QString::number(kYear - 1));
    }

    // A student added in this run is offered by a form opened afterwards, and by one left open.
    void studentAddedDuringTheRunCanBePaid()
    {
        PaymentsFixture f;
        PaymentFormDialog dialog(*f.container);
        dialog.show();
        PickerField *students = loadedPicker(&dialog, "studentPicker");
        QVERIFY(students);
        QCOMPARE(students->entries().size(), 2);
        // The longer list is registered before the student is created, because the creation is
        // what makes the open picker load again. The other way round it could read the old two
        // entries.
        f.server.on("GET", "/students", FakeResponse::json(QJsonObject{
                                            {"data", QJsonArray{ContainerFixture::student(3, "Nərmin"), ContainerFixture::student(1, "Aysel"),
                                                                ContainerFixture::student(2, "Murad")}},
                                            {"meta", QJsonObject{{"total", 3}}}}));
        // Answers as a server that stores: it returns the record as sent, plus the id it assigned.
        // The id 3 matches the new entry in the list above, so both describe the same student.
        f.server.handle("POST", "/students", [](const FakeRequest &r) {
            QJsonObject stored = r.json().toObject();
            stored.insert("id", 3);
            return FakeResponse::json(201, QJsonObject{{"data", stored}});
        });
        Student added;
        added.uuid = ContainerFixture::uuidN(3);
        added.firstName = "Nərmin";
        added.lastName = "Soy3";
        const auto created = await(studentsController(*f.container)->create(added));
        // The first check is on the wait itself, the second on the outcome of the creation; a
        // refused creation could still end the wait normally.
        QVERIFY(created.ok() && created.value->ok());
        // The dialog left open gets the third entry without being touched. The one built next
        // shows that a fresh form gets it too.
        QVERIFY(waitUntil([&] { return students->entries().size() == 3; }));
        PaymentFormDialog later(*f.container);
        later.show();
        PickerField *fresh = loadedPicker(&later, "studentPicker");
        QVERIFY(fresh);
        QCOMPARE(fresh->entries().size(), 3);
        // Chosen by id, so it does not matter that the new student stands first in the list.
        choose(fresh, 3);
        QCOMPARE(fresh->combo()->currentText(), "Nərmin Soy3");
    }

    // The run answers its count in green (indigo for none); a failure stays in the dialog in red.
    void invoiceRun_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("said");
        QTest::newRow("created") << 200 << 7 << "7 yeni faktura yaradıldı";
        QTest::newRow("none new") << 200 << 0 << "0 yeni faktura yaradıldı";
        // A 422 carries the server's reason and is shown as sent. The next row gets the same text
        // with a 500 and must show the general wording instead.
        QTest::newRow("refused") << 422 << 0 << "Bu ay bağlanıb";
        QTest::newRow("server down") << 500 << 0 << "Server xətası";
    }
    void invoiceRun()
    {
        QFETCH(int, status);
        QFETCH(int, count);
        QFETCH(QString, said);
        PaymentsFixture f;
        f.server.on("GET", "/payments", paymentsPage({payment(1, "Q-1")}, 1, 100));
        f.server.on("POST", "/invoices/generate", status == 200 ? FakeResponse::json(QJsonObject{{"count", count}})
                                                                : FakeResponse::error(status, "Bu ay bağlanıb"));
        PaymentsScreen screen(*f.container);
        screen.show();
        QVERIFY(waitUntil([&] { return modelOf(&screen)->rowCount() == 1; }));
        // Taken before the dialog opens and compared at the end, to prove that the run causes no
        // further list request.
        const int listed = int(f.listRequests().size());
        screen.findChild<QPushButton *>("invoiceButton")->click();
        // A guarded pointer, as the dialog may be deleted once it has closed. It then turns null,
        // which the wait for closing accepts as closed.
        QPointer<InvoiceRunDialog> dialog = shownChild<InvoiceRunDialog>(&screen, "invoiceRunDialog");
        QVERIFY(dialog);
        QCOMPARE(dialog->title(), "Faktura yaradılması");
        QCOMPARE(dialog->findChild<FormComboField *>("invoiceYearField")->count(), 3);
        QCOMPARE(dialog->dueDay(), 10);
        // Days 1 to 28 exist in every month, February included, so the chosen due day is valid
        // whichever month is picked.
        QCOMPARE(dialog->findChild<FormComboField *>("dueDayField")->count(), 28);
        dialog->findChild<FormComboField *>("invoiceMonthField")->setCurrentData(9);
        dialog->findChild<FormComboField *>("dueDayField")->setCurrentData(5);
        QTest::keyClick(dialog->findChild<FormComboField *>("dueDayField")->comboBox(), Qt::Key_Return);
        QVERIFY(waitUntil([&] { return f.server.requests("POST", "/invoices/generate").size() == 1; }));
        const QJsonObject body = f.server.requests("POST", "/invoices/generate").constLast().json().toObject();
        // The whole body is compared, so an extra or missing key fails as well. The inner
        // parentheses keep the commas of the braces from splitting the macro's arguments.
        QCOMPARE(body, (QJsonObject{{"period_year", kYear}, {"period_month", 9}, {"due_day", 5}}));
        if (status == 200) {
            // A run that created nothing is information, not a success: count 0 expects the info
            // kind, count 7 the success kind.
            QVERIFY(waitUntil([&] { return snackShown(said, count < 1 ? SnackKind::info : SnackKind::success); }));
            QVERIFY(waitUntil([&] { return !dialog || !dialog->isVisible(); }));
        } else {
            QVERIFY(waitUntil([&] { return dialog->formError() == said; }));
            QVERIFY(dialog->isVisible());
            // After a failure there may be no snack about invoices at all, since the error belongs
            // in the dialog. Other snacks are let through.
            QVERIFY(!SnackBar::lastShown() || !SnackBar::lastShown()->text.contains("faktura"));
            // The dialog stays open after a failure, so the test closes it itself before the
            // screen goes away.
            dialog->done(QDialog::Rejected);
        }
        // The list is neither reloaded nor replaced by the run's answer.
        QCOMPARE(int(f.listRequests().size()), listed);
        // A failed run must not turn the list behind the dialog into an error page either.
        QCOMPARE(screen.findChild<AsyncStateView *>()->page(), AsyncStateView::Page::content);
    }

    // Covers the way from the row's action through the confirmation to the request, then a second
    // cancellation that the server refuses.
    void cancellationWithReason()
    {
        PaymentsFixture f;
        f.server.on("GET", "/payments", paymentsPage({payment(1, "Q-2026-0001", {{"final_amount", 90.5}})}, 1, 100));
        f.server.on("POST", "/payments/*", FakeResponse::json(QJsonObject{{"message", "ok"}}));
        PaymentsScreen screen(*f.container);
        screen.show();
        auto *model = modelOf(&screen);
        QVERIFY(waitUntil([&] { return model->rowCount() == 1; }));
        // Raises the table's action for row 0 directly, without having to hit the small button
        // with the mouse.
        screen.findChild<RecordTableView *>("paymentsTable")->actionTriggered(PaymentsTableModel::kCancel, 0);
        auto *confirm = shownChild<QDialog>(&screen, "cancelPaymentDialog");
        QVERIFY(confirm);
        QCOMPARE(confirm->windowTitle(), "Ödənişi ləğv et");
        bool lineShown = false;
        // Looks through all labels because only the text matters, not which label holds it. The
        // sum in the line is the final amount, 90.50, and not the full 100.
        for (QLabel *l : confirm->findChildren<QLabel *>())
            lineShown = lineShown || l->text() == "Aysel Məmmədova • Q-2026-0001 • 90.50 AZN";
        QVERIFY(lineShown);
        auto *reason = confirm->findChild<FormTextArea *>("confirmReason");
        auto *yes = confirm->findChild<QPushButton *>("confirmYes");
        QCOMPARE(reason->label(), "Ləğv səbəbi *");
        // The reason field must have the focus on opening, so the user can type straight away; the
        // focus arrives only once the window is active, hence the wait.
        QVERIFY(waitUntil([&] { return reason->textEdit()->hasFocus(); }));
        QVERIFY(!yes->isEnabled());
        // Three blanks are text but no reason: the button must stay off, so the rule has to look
        // at the trimmed text.
        QTest::keyClicks(reason->textEdit(), "   ");
        QTest::keyClick(reason->textEdit(), Qt::Key_Return);  // blank: nothing happens
        QVERIFY(!yes->isEnabled());
        QVERIFY(confirm->isVisible());
        AppHarness::type(reason->textEdit(), "Səhv tələbə ");
        QVERIFY(yes->isEnabled());
        QTest::keyClick(reason->textEdit(), Qt::Key_Return);
        QVERIFY(waitUntil([&] { return snackShown("Ləğv edildi", SnackKind::success); }));
        const FakeRequest sent = f.server.requests("POST", "/payments/*").constLast();
        QCOMPARE(sent.routePath, "/payments/" + ContainerFixture::uuidN(1) + "/cancel");
        // The typed reason ends in a blank, and the request carries it trimmed. The route above
        // names the payment by its uuid, not by its number.
        QCOMPARE(sent.json().toObject().value("reason").toString(), "Səhv tələbə");

        // A refused cancellation shows in place of the list, with its retry.
        f.server.on("POST", "/payments/*", FakeResponse::error(403, "İcazə yoxdur"));
        // Opens the confirmation through the screen's own method this time, with the record from
        // the model.
        screen.cancelPayment(model->recordAt(0));
        auto *again = shownChild<QDialog>(&screen, "cancelPaymentDialog");
        QVERIFY(again);
        AppHarness::type(again->findChild<FormTextArea *>("confirmReason")->textEdit(), "Təkrar");
        again->findChild<QPushButton *>("confirmYes")->click();
        auto *state = screen.findChild<AsyncStateView *>();
        QVERIFY(waitUntil([&] { return state->page() == AsyncStateView::Page::error; }));
        QCOMPARE(state->errorText(), "İcazə yoxdur");
    }

    void receiptDocument()
    {
        // The receipt is fetched by uuid, so an item with nothing but a uuid is enough, and no
        // list row is needed.
        PaymentsFixture f;
        f.server.on("GET", "/pdf/receipt/*", FakeResponse::raw(200, "%PDF-1.4 test", "application/pdf"));
        PaymentsScreen screen(*f.container);
        screen.show();
        PaymentListItem item;
        item.payment.uuid = ContainerFixture::uuidN(1);
        QString opened;
        // The replaced opener takes the file instead of a PDF viewer starting, and its true
        // reports success. It is a program-wide setting and refers to a local variable, so it is
        // put back at the end of the test.
        setFileOpener([&](const QString &file) { opened = file; return true; });
        screen.downloadReceipt(item);
        QVERIFY(waitUntil([&] { return !opened.isEmpty(); }));
        // Only the end of the path is compared, as the folder depends on the machine.
        QVERIFY(opened.endsWith("qebz-" + ContainerFixture::uuidN(1) + ".pdf"));
        f.server.on("GET", "/pdf/receipt/*", FakeResponse::error(404, "Ödəniş tapılmadı"));
        screen.downloadReceipt(item);
        // A 404's own text is shown behind the fixed beginning, so the user learns why the
        // document could not be fetched.
        QVERIFY(waitUntil([&] { return snackShown("PDF endirilə bilmədi: Ödəniş tapılmadı", SnackKind::error); }));
        setFileOpener({});
    }

    // Drop-downs take the wheel only with the focus; a theme change keeps what was typed.
    void wheelAndThemeChange()
    {
        PaymentsFixture f;
        PaymentFormDialog dialog(*f.container);
        dialog.show();
        // The mouse position below is mapped to the screen, which needs a window that is really
        // there.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QComboBox *year = dialog.findChild<FormComboField *>("yearField")->comboBox();
        QCOMPARE(year->count(), 5);  // the current year ± 2
        QCOMPARE(year->itemText(0), QString::number(kYear - 2));
        const int before = year->currentIndex();
        // A delta of -120 is one notch downwards, which would move a plain drop-down to the next
        // entry. The current year is the third of five, so there is room to move and an unchanged
        // index means that the wheel was ignored.
        QWheelEvent wheel(QPointF(5, 5), year->mapToGlobal(QPointF(5, 5)), {}, QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        // sendEvent() delivers the event before it returns, so the index can be compared at once.
        QCoreApplication::sendEvent(year, &wheel);
        QCOMPARE(year->currentIndex(), before);
        dialog.findChild<FormField *>("amountField")->setText("55,5");
        dialog.findChild<FormTextArea *>("noteField")->setText("Qeyd mətni");
        applyTheme(AppTheme::dark());
        QCoreApplication::processEvents();
        // The result is kept rather than checked on the spot: a failing QVERIFY leaves the
        // function, and the dark theme would then stay set for the whole application.
        const bool kept = dialog.findChild<FormField *>("amountField")->text() == "55,5"
                          && dialog.findChild<FormTextArea *>("noteField")->text() == "Qeyd mətni";
        applyTheme(AppTheme::light());
        QVERIFY(kept);
    }
};

// Supplies main() with the application object that widgets need. The moc output is included after
// it because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestPaymentsScreens)
#include "tst_payments_screens.moc"
