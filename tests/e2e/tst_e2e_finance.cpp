// Salaries and the cash book against the real development server: the month's salaries are
// computed for every teacher, one gets a bonus and is approved, then paid; the cash book then shows
// the automatic expense line of that total and its profit card has moved by exactly that amount.
#include "core/format/formatters.h"
#include "features/finance/finance_table_model.h"
#include "features/salaries/salaries_table_model.h"
#include "support/app_harness.h"
#include "support/await.h"
#include "support/dev_server_process.h"
#include "ui/lists/record_table_view.h"
#include "ui/widgets/form_field.h"

#include <QDate>
#include <QDialog>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <cmath>

using namespace dersova;
using dersova::test::AppHarness;
using dersova::test::clickAction;
using dersova::test::DevServerProcess;
using dersova::test::lastSnack;
using dersova::test::waitClosed;
using dersova::test::waitForDialog;
using dersova::test::waitUntil;

namespace {

// Drives the salary and cash-book screens in one app while separate requests, signed with m_token,
// ask the same server for its own profit figure. Each step works on what the one before it left:
// calculated drafts, then one approved salary, then a paid one. The uuid picked from the drafts
// follows the salary through the table, and the profit read at the start is the base for the
// figure expected at the end. Money is compared in whole qepik, so binary fractions cannot upset
// equality.
const QString kAdmin = QStringLiteral("admin@demo.dersova");

// Rounds instead of truncating: 0.29 * 100 is 28.999999999999996 as a double, which llround turns
// into 29 while a plain cast would give 28.
qint64 qepik(double azn) { return std::llround(azn * 100.0); }

// The row of the record with that uuid, or -1.
template<typename Model, typename Uuid>
int rowOf(Model *model, Uuid uuidOf, const QString &uuid)
{
    // The uuid is read through uuidOf because the record sits inside a wrapping list item. A row
    // number holds only until the list changes, so callers look it up again for each use.
    for (int r = 0; r < model->rowCount(); ++r)
        if (uuidOf(model->recordAt(r)) == uuid)
            return r;
    return -1;
}

} // namespace

class TestE2eFinance : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // QSKIP in initTestCase skips the test below as well; cleanupTestCase then resets an empty
        // pointer, which does nothing.
        if (DevServerProcess::executable().isEmpty())
            QSKIP("DERSOVA_DEVSERVER is not set");
        m_server = std::make_unique<DevServerProcess>();
        QVERIFY2(m_server->start(), qPrintable(m_server->lastError()));
        m_token = m_server->signIn(kAdmin);
        QVERIFY(!m_token.isEmpty());
    }
    void cleanupTestCase() { m_server.reset(); }

    void paidSalaryReachesTheCashBook()
    {
        AppHarness app(m_server->baseUrl());
        QVERIFY(app.signIn(kAdmin, DevServerProcess::demoPassword()));
        const QDate today = QDate::currentDate();
        const QDate from(today.year(), today.month(), 1);
        // Stepping back one day from the first of the next month gives the right end for any month
        // length: 1 February 2027 goes to 1 March, then to 28 February.
        const QDate to = from.addMonths(1).addDays(-1);
        // Bypasses the app, so the screen is checked against an independent figure. A missing key
        // reads as 0, since QJsonValue conversions fall back to defaults.
        auto serverProfit = [&] {
            return qepik(m_server
                             ->request("GET", "/reports/income-expense", m_token, {},
                                       QUrlQuery{{"from", from.toString(Qt::ISODate)}, {"to", to.toString(Qt::ISODate)}})
                             .json()
                             .value("data")
                             .toObject()
                             .value("profit")
                             .toDouble());
        };

        // ---- The cash book's profit card before.
        QVERIFY(app.openSection(QStringLiteral("Xərc-Gəlir")));
        auto *profit = app.section()->findChild<QLabel *>(QStringLiteral("profitValue"));
        QVERIFY(profit);
        const qint64 profitBefore = serverProfit();
        // The card fills in some time after the section opens. Agreement here proves that screen
        // and server start from the same profit, without which the later difference would mean
        // little.
        QVERIFY2(waitUntil([&] { return profit->text() == formatMoneyAzn(profitBefore / 100.0); }), qPrintable(profit->text()));

        // ---- Every teacher's salary of this month.
        QVERIFY(app.openSection(QStringLiteral("Maaşlar")));
        QWidget *screen = app.section();
        QCOMPARE(screen->objectName(), QStringLiteral("salariesScreen"));
        auto *table = screen->findChild<RecordTableView *>(QStringLiteral("salariesTable"));
        QVERIFY(table);
        QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("allButton")), Qt::LeftButton);
        QDialog *question = waitForDialog(QStringLiteral("calculateAllQuestion"));
        QVERIFY(question);
        QTest::mouseClick(question->findChild<QPushButton *>(QStringLiteral("confirmYes")), Qt::LeftButton);
        // Only the ending is compared, so whatever the message says before it does not matter.
        QVERIFY2(waitUntil([] { return lastSnack().endsWith(QStringLiteral(" müəllim üçün maaş hesablandı")); }),
                 qPrintable(lastSnack()));

        // ---- A draft with something to pay: a bonus of 25, approved from its dialog.
        auto *model = static_cast<SalariesTableModel *>(table->model());
        QString uuid;
        double base = 0;
        QVERIFY(waitUntil([&] {
            for (int r = 0; r < model->rowCount(); ++r) {
                const Salary s = model->recordAt(r).salary;
                // A draft can still take a bonus and be approved, and an hourly amount above zero
                // makes the total more than the bonus alone.
                if (s.status == SalaryStatus::draft && s.hourlyAmount > 0 && s.periodMonth == today.month()) {
                    uuid = s.uuid;
                    base = s.hourlyAmount;
                    return true;
                }
            }
            return false;
        }));
        const auto salaryUuid = [](const SalaryListItem &i) { return i.salary.uuid; };
        clickAction(table, rowOf(model, salaryUuid, uuid), 1);
        QDialog *edit = waitForDialog(QStringLiteral("salaryEditDialog"));
        QVERIFY(edit);
        AppHarness::retype(edit->findChild<FormField *>(QStringLiteral("bonusField"))->lineEdit(), QStringLiteral("25"));
        QTest::mouseClick(edit->findChild<QPushButton *>(QStringLiteral("approveButton")), Qt::LeftButton);
        QVERIFY(waitClosed(edit));
        // The bonus of 25 is 2500 qepik. With a base of 180.00 the total is 18000 + 2500 = 20500.
        const qint64 total = qepik(base) + 2500;
        QVERIFY(waitUntil([&] {
            // The row is looked up on every poll, and r >= 0 keeps recordAt from being asked for
            // row -1 while the record is absent from the list.
            const int r = rowOf(model, salaryUuid, uuid);
            return r >= 0 && model->recordAt(r).salary.status == SalaryStatus::approved;
        }));
        QCOMPARE(qepik(model->recordAt(rowOf(model, salaryUuid, uuid)).salary.totalAmount), total);

        // ---- Paid from its row.
        clickAction(table, rowOf(model, salaryUuid, uuid), 2);
        QDialog *pay = waitForDialog(QStringLiteral("payQuestion"));
        QVERIFY(pay);
        QTest::mouseClick(pay->findChild<QPushButton *>(QStringLiteral("confirmYes")), Qt::LeftButton);
        QVERIFY2(waitUntil([] { return lastSnack() == QStringLiteral("Ödənildi"); }), qPrintable(lastSnack()));
        // Read once, without waiting: the expense must already be booked when the app reports the
        // payment. From 500000 qepik a total of 20500 leaves 479500.
        QCOMPARE(serverProfit(), profitBefore - total);

        // ---- The cash book, opened again, shows its automatic line and the profit moved by it.
        QVERIFY(app.openSection(QStringLiteral("Xərc-Gəlir")));
        QWidget *book = app.section();
        auto *lines = static_cast<FinanceTableModel *>(book->findChild<RecordTableView *>(QStringLiteral("financeTable"))->model());
        // The section was opened anew, so its label is looked up again rather than reusing the
        // earlier pointer. The wait below captures the variable by reference and reads the new
        // label.
        profit = book->findChild<QLabel *>(QStringLiteral("profitValue"));
        QVERIFY2(waitUntil([&] { return profit->text() == formatMoneyAzn((profitBefore - total) / 100.0); }),
                 qPrintable(profit->text()));
        int salaryLines = 0;
        QVERIFY(waitUntil([&] {
            salaryLines = 0;
            for (int r = 0; r < lines->rowCount(); ++r) {
                const FinanceTransaction line = lines->recordAt(r);
                // The optional date is tested before it is dereferenced, and the amount is matched
                // in qepik rather than as a double.
                if (line.isAutomatic && line.type == TransactionType::expense && qepik(line.amount) == total
                    && line.category == QStringLiteral("Əmək haqqı") && line.transactionDate
                    && line.transactionDate->date() == today)
                    ++salaryLines;
            }
            return salaryLines > 0;
        }));
        // The wait ends at one or more matches; this demands exactly one, so an expense booked
        // twice would fail here.
        QCOMPARE(salaryLines, 1);
    }

private:
    std::unique_ptr<DevServerProcess> m_server;
    QString m_token;
};

QTEST_MAIN(TestE2eFinance)
#include "tst_e2e_finance.moc"
