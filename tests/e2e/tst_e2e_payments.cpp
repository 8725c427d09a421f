// The cash desk against the real development server: a payment whose answers are all lost on the
// way back is taken once, and pressing "Qəbz yarat" again answers that same payment; the list and
// its chip follow; the payment is cancelled with a reason and keeps its receipt number.
#include "features/payments/payment_form_dialog.h"
#include "features/payments/payments_table_model.h"
#include "support/answer_drop_proxy.h"
#include "support/app_harness.h"
#include "support/await.h"
#include "support/dev_server_process.h"
#include "ui/forms/confirm_dialog.h"
#include "ui/lists/record_table_view.h"
#include "ui/widgets/form_field.h"

#include <QDate>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QtTest>

using namespace dersova;
using dersova::test::AnswerDropProxy;
using dersova::test::AppHarness;
using dersova::test::choose;
using dersova::test::clickAction;
using dersova::test::DevServerProcess;
using dersova::test::lastSnack;
using dersova::test::waitClosed;
using dersova::test::waitForDialog;
using dersova::test::waitUntil;

namespace {

// Sends the app's traffic through AnswerDropProxy while the test's own requests go straight to the
// server, so what was stored can be read even when the app hears nothing. The uuid that the form
// holds before its first save ties the steps together: it finds the payment in the server's list
// after each press and later its row in the table. The count taken at the start and the receipt
// number taken after the second press are the values that later steps are measured against.
const QString kAdmin = QStringLiteral("admin@demo.dersova");

// Gives null when no field has that name, so a caller that passes the result on relies on the
// field being there.
QLineEdit *edit(QWidget *root, const char *name)
{
    auto *field = root->findChild<FormField *>(QLatin1String(name));
    return field ? field->lineEdit() : nullptr;
}

} // namespace

class TestE2ePayments : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (DevServerProcess::executable().isEmpty())
            QSKIP("DERSOVA_DEVSERVER is not set");
        m_server = std::make_unique<DevServerProcess>();
        QVERIFY2(m_server->start(), qPrintable(m_server->lastError()));
        m_token = m_server->signIn(kAdmin);
        QVERIFY(!m_token.isEmpty());
    }
    void cleanupTestCase() { m_server.reset(); }

    void lostAnswerTakesOnePayment()
    {
        // Declared before the app and therefore destroyed after it, so the app has its route to
        // the server for its whole life.
        AnswerDropProxy proxy(m_server->baseUrl());
        AppHarness app(proxy.baseUrl());
        QVERIFY(app.signIn(kAdmin, DevServerProcess::demoPassword()));
        QVERIFY(app.openSection(QStringLiteral("Ödənişlər")));
        QWidget *screen = app.section();
        QCOMPARE(screen->objectName(), QStringLiteral("paymentsScreen"));
        auto *table = screen->findChild<RecordTableView *>(QStringLiteral("paymentsTable"));
        QVERIFY(table);
        const QDate today = QDate::currentDate();
        // A page holds at most 100 payments, so counts are taken from meta.total and not from the
        // length of the array.
        auto monthList = [&] {
            return m_server->request("GET", "/payments", m_token, {},
                                     QUrlQuery{{"period_year", QString::number(today.year())},
                                               {"period_month", QString::number(today.month())},
                                               {"per_page", "100"}});
        };
        const int before = monthList().json().value("meta").toObject().value("total").toInt();
        auto *chip = screen->findChild<QLabel *>(QStringLiteral("totalPill"));
        QVERIFY(chip);
        // The text must begin with the number, so with 12 payments "12 qəbz" matches and "112
        // qəbz" does not.
        QVERIFY2(waitUntil([&] { return chip->isVisible() && chip->text().startsWith(QString::number(before) + " qəbz"); }),
                 qPrintable(chip->text()));

        // ---- A general payment of 33,33 by card; every answer of the first press is lost.
        QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("addButton")), Qt::LeftButton);
        auto *form = qobject_cast<PaymentFormDialog *>(waitForDialog(QStringLiteral("paymentFormDialog")));
        QVERIFY(form);
        // Read before anything is sent: the form already has the uuid under which the payment will
        // be stored.
        const QString uuid = form->recordUuid();
        const QJsonObject student = m_server->request("GET", "/students", m_token, {}, QUrlQuery{{"status", "active"}, {"per_page", "1"}})
                                        .dataArray()
                                        .first()
                                        .toObject();
        // Put together as the picker displays it, first name and then last name, because choose
        // matches by text.
        const QString name = student.value("first_name").toString() + " " + student.value("last_name").toString();
        QVERIFY2(choose(form, "studentPicker", name), qPrintable(name));
        AppHarness::retype(edit(form, "amountField"), QStringLiteral("33,33"));
        // Set before the press, and limited to three, so that the answer to the second press gets
        // through.
        proxy.dropAnswers("POST", "/api/v1/payments", 3);  // the first try and both retries
        QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("saveButton")), Qt::LeftButton);
        // The third lost answer alone is not enough; the form shows its error only after it has
        // given up, and the next press must wait for that.
        QVERIFY(waitUntil([&] { return proxy.droppedCount() == 3 && !form->formError().isEmpty(); }));
        QVERIFY(form->isVisible());
        // Returns all matches rather than the first, so a payment stored twice under this uuid
        // would show as a size of 2.
        auto stored = [&] {
            QJsonArray mine;
            for (const QJsonValue &p : monthList().dataArray())
                if (p.toObject().value("uuid").toString() == uuid)
                    mine.append(p);
            return mine;
        };
        QCOMPARE(stored().size(), 1);  // the server took it although nobody heard

        // ---- The second press reaches the same payment.
        QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("saveButton")), Qt::LeftButton);
        QVERIFY(waitClosed(form));
        QVERIFY2(waitUntil([] { return lastSnack() == QStringLiteral("Ödəniş qəbz edildi"); }), qPrintable(lastSnack()));
        const QJsonArray mine = stored();
        QCOMPARE(mine.size(), 1);
        // Also rules out a second payment under a different uuid, which stored() would not see.
        QCOMPARE(monthList().json().value("meta").toObject().value("total").toInt(), before + 1);  // no second payment
        const QJsonObject payment = mine.first().toObject();
        // QCOMPARE on doubles allows a tiny relative difference, so 33.33 needs no rounding here.
        QCOMPARE(payment.value("final_amount").toDouble(), 33.33);
        const QString receipt = payment.value("receipt_no").toString();
        QVERIFY(!receipt.isEmpty());
        QVERIFY2(waitUntil([&] { return chip->text().startsWith(QString::number(before + 1) + " qəbz"); }), qPrintable(chip->text()));

        // ---- Cancelled from its row with a reason: kept, marked, its number unchanged.
        auto *model = static_cast<PaymentsTableModel *>(table->model());
        int row = -1;
        // The table may take in the new payment later than the message appears, so the search is
        // repeated until its row is there.
        QVERIFY(waitUntil([&] {
            for (int r = 0; r < model->rowCount(); ++r)
                if (model->recordAt(r).payment.uuid == uuid)
                    row = r;
            return row >= 0;
        }));
        clickAction(table, row, 1);
        QDialog *confirm = waitForDialog(QStringLiteral("cancelPaymentDialog"));
        QVERIFY(confirm);
        auto *reason = confirm->findChild<QWidget *>(QStringLiteral("confirmReason"));
        QVERIFY(reason);
        // The reason may be typed in either kind of text editor. The cast is needed because the
        // two pointer types have no common type for the conditional operator; with neither
        // present, the keys go to the reason widget itself.
        QWidget *input = reason->findChild<QPlainTextEdit *>() ? static_cast<QWidget *>(reason->findChild<QPlainTextEdit *>())
                                                                : reason->findChild<QTextEdit *>();
        AppHarness::type(input ? input : reason, QStringLiteral("Səhv məbləğ"));
        QTest::mouseClick(confirm->findChild<QPushButton *>(QStringLiteral("confirmYes")), Qt::LeftButton);
        QVERIFY(waitClosed(confirm));
        QVERIFY2(waitUntil([] { return lastSnack() == QStringLiteral("Ləğv edildi"); }), qPrintable(lastSnack()));
        // Cancelling must leave the payment in the month's list. If it were gone, this object
        // would be empty and the next check would fail.
        const QJsonObject cancelled = stored().first().toObject();
        QVERIFY(cancelled.value("is_cancelled").toBool());
        QCOMPARE(cancelled.value("cancel_reason").toString(), QStringLiteral("Səhv məbləğ"));
        QCOMPARE(cancelled.value("receipt_no").toString(), receipt);
    }

private:
    std::unique_ptr<DevServerProcess> m_server;
    QString m_token;
};

QTEST_MAIN(TestE2ePayments)
#include "tst_e2e_payments.moc"
