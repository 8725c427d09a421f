// Pictures of the cash desk and its dialogs, light and dark, for the documentation: inside the
// program's own shell against the development server started in this process, at 1280×800 (and
// the screen at 960×600). Written only when DERSOVA_SCREENSHOT_DIR names a folder; otherwise each
// case still builds, shows and checks its screens.
#include "app/app_container.h"
#include "features/payments/invoice_run_dialog.h"
#include "features/payments/payment_form_dialog.h"
#include "features/payments/payments_screen.h"
#include "features/payments/student_balance_panel.h"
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

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace dersova;
using namespace dersova::test;

namespace {

// Polls until a T of that name is found and visible. The lookup is repeated on every poll, because
// a dialog may appear only after some events have run. The wait's own result is dropped, so
// callers check the returned pointer, which is null if the last lookup found nothing.
template<typename T>
T *shown(AppHarness &app, const QString &name)
{
    T *found = nullptr;
    waitUntil([&] { return (found = app.find<T>(name)) && found->isVisible(); });
    return found;
}

// Selects the entry with this record id through the combo's index. An id that no entry has leaves
// the current choice as it was.
void choose(PickerField *picker, qint64 id)
{
    // With 5 entries and 6 combo rows the offset is 1, so entry 0 sits at combo index 1. Without a
    // "none" row the counts match and the offset is 0.
    const int offset = picker->combo()->count() - int(picker->entries().size());  // the "none" entry
    for (int i = 0; i < picker->entries().size(); ++i) {
        if (picker->entries().at(i).id == id)
            picker->combo()->setCurrentIndex(i + offset);
    }
}

} // namespace

class TestPaymentsScreenshots : public QObject {
    Q_OBJECT
private:
    // One server serves both data rows, so a payment cancelled in the light run is still cancelled
    // in the dark one.
    InProcessServer m_server;

private slots:
    void initTestCase()
    {
        loadAppFonts();
        // A failed check here makes Qt Test skip the test functions, so no case runs without its
        // server.
        QVERIFY2(m_server.start(), qPrintable(m_server.error()));
    }
    void cleanupTestCase() { m_server.stop(); }

    void payments_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    // One window walks through all five pictures in turn. Each dialog is closed before the next
    // one opens, and every grab comes after settled() has returned true.
    void payments()
    {
        QFETCH(bool, dark);
        AppHarness app(m_server.baseUrl());
        // Set before signing in, so the section and the dialogs are built under the mode their
        // picture is named for.
        app.container().themeController()->setMode(dark ? ThemeMode::dark : ThemeMode::light);
        app.window().resize(1280, 800);
        QVERIFY(app.signIn(QStringLiteral("admin@demo.dersova"), QStringLiteral("demo12345")));
        QVERIFY(app.openSection(QStringLiteral("Ödənişlər")));
        auto *screen = qobject_cast<PaymentsScreen *>(app.section());
        QVERIFY(screen);
        auto *table = screen->findChild<RecordTableView *>(QStringLiteral("paymentsTable"));
        // The cast is unchecked and holds only while this table's model is a RecordTableModel of
        // PaymentListItem.
        auto *model = static_cast<RecordTableModel<PaymentListItem> *>(table->model());
        // The month before this one: every payment of it taken, some cancelled.
        const QDate last = QDate::currentDate().addMonths(-1);
        // Year and month both come from the one date: in January, addMonths(-1) gives December of
        // the previous year.
        screen->findChild<FormComboField *>(QStringLiteral("yearFilter"))->setCurrentData(last.year());
        screen->findChild<FormComboField *>(QStringLiteral("monthFilter"))->setCurrentData(last.month());
        // The row count alone could still be that of the list shown before, so the first record's
        // month has to match too. The count is tested first and guards recordAt(0).
        QVERIFY(waitUntil([&] {
            return table->isVisible() && model->rowCount() >= 10 && model->recordAt(0).payment.periodMonth == last.month();
        }));
        // The second row cancelled through its dialog, with the reason typed: then muted in the list.
        int pick = 1;
        while (pick < model->rowCount() && model->recordAt(pick).payment.isCancelled)
            ++pick;  // the light run cancelled one already
        // Kept as a copy, since the reload after the cancellation may replace the model's records;
        // the wait below finds the payment again by its uuid.
        const PaymentListItem wrong = model->recordAt(pick);
        screen->cancelPayment(wrong);
        auto *cancel = shown<QDialog>(app, QStringLiteral("cancelPaymentDialog"));
        QVERIFY(cancel);
        AppHarness::type(cancel->findChild<FormTextArea *>(QStringLiteral("confirmReason"))->textEdit(),
                         QStringLiteral("Ödəniş təkrar qeyd olunub"));
        QVERIFY(settled(cancel));
        saveScreenshot(withDialogs(&app.window(), {cancel}, true), QStringLiteral("payments-cancel"), dark);
        cancel->findChild<QPushButton *>(QStringLiteral("confirmYes"))->click();
        QVERIFY(waitUntil([&] {
            for (const PaymentListItem &item : model->records()) {
                if (item.payment.uuid == wrong.payment.uuid)
                    return item.payment.isCancelled;
            }
            return false;
        }));
        QVERIFY(settled(&app.window()));
        QString why;
        QVERIFY2(partsApart(screen->findChild<ListToolbar *>(), &why), qPrintable(why));
        saveScreenshot(app.window().grab(), QStringLiteral("payments-loaded"), dark);

        // A new payment for the first row's student and group, with the standing of the year.
        PaymentListItem row = model->recordAt(0);
        // Row 0 is only the fallback. The first payment that has a group and is not cancelled is
        // preferred, so that both pickers have something to choose.
        for (const PaymentListItem &item : model->records()) {
            if (item.payment.groupId && !item.payment.isCancelled) {
                row = item;
                break;
            }
        }
        screen->addPayment();
        auto *form = shown<PaymentFormDialog>(app, QStringLiteral("paymentFormDialog"));
        QVERIFY(form);
        auto *student = form->findChild<PickerField *>(QStringLiteral("studentPicker"));
        auto *group = form->findChild<PickerField *>(QStringLiteral("groupPicker"));
        // choose() searches the loaded entries, so calling it while a picker is still loading
        // could select nothing.
        QVERIFY(waitUntil([&] { return !student->isLoading() && !group->isLoading(); }));
        choose(group, row.payment.groupId.value_or(0));
        choose(student, row.payment.studentId);
        form->findChild<FormField *>(QStringLiteral("discountField"))->setText(QStringLiteral("10"));
        QVERIFY(waitUntil([&] { return form->findChild<StudentBalancePanel *>(QStringLiteral("balancePanel"))->isVisible(); }));
        QVERIFY(settled(form));
        saveScreenshot(withDialogs(&app.window(), {form}, true), QStringLiteral("payments-form"), dark);
        // The form holds choices and a discount that are not to be saved, so it is marked clean
        // and then closed as rejected.
        form->markClean();
        form->done(QDialog::Rejected);

        // The invoice run.
        screen->runInvoices();
        auto *invoices = shown<InvoiceRunDialog>(app, QStringLiteral("invoiceRunDialog"));
        QVERIFY(invoices);
        QVERIFY(settled(invoices));
        saveScreenshot(withDialogs(&app.window(), {invoices}, true), QStringLiteral("payments-invoice"), dark);
        invoices->done(QDialog::Rejected);

        app.window().resize(960, 600);
        auto *bar = screen->findChild<ListToolbar *>();
        // A resize reaches the layout through later events. The wait therefore covers the window's
        // size, the wrapped toolbar and a toolbar tall enough for its wrapped rows.
        QVERIFY(waitUntil([&] {
            return app.window().size() == QSize(960, 600) && bar->isWrapped() && bar->height() >= bar->sizeHint().height();
        }));
        QVERIFY(settled(&app.window()));
        // Only the toolbar's direct, visible children are measured: none may be squeezed below its
        // minimum height. On failure the message names the part, then gives the bar's height, its
        // wanted height, the screen's height and the parent's class.
        for (QWidget *part : bar->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (part->isVisible())
                QVERIFY2(part->height() >= part->minimumSizeHint().height(),
                         qPrintable(part->objectName() + QStringLiteral(" %1 %2 %3 %4").arg(bar->height()).arg(bar->sizeHint().height()).arg(screen->height()).arg(screen->parentWidget()->metaObject()->className())));
        }
        QVERIFY2(partsApart(screen->findChild<ListToolbar *>(), &why), qPrintable(why));
        saveScreenshot(app.window().grab(), QStringLiteral("payments-narrow"), dark);
    }
};

QTEST_MAIN(TestPaymentsScreenshots)
#include "tst_payments_screenshots.moc"
