/*
 * Collects a month, a year and a due day and has the payments controller generate the invoices for
 * them. The base form calls run when the user submits; run stores the count in m_created, and
 * showDialog reads it once the dialog has closed. That order matters: the count must be copied out
 * before the dialog is deleted.
 */
#include "features/payments/invoice_run_dialog.h"

#include "core/format/formatters.h"
#include "features/payments/payments_controller.h"
#include "features/payments/payments_providers.h"
#include "ui/forms/form_parts.h"
#include "ui/theme/stylesheet.h"
#include "ui/widgets/form_field.h"

#include <QDate>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace dersova {

InvoiceRunDialog::InvoiceRunDialog(AppContainer &container, QWidget *parent)
    : RecordFormDialog(parent), m_container(container)
{
    setObjectName(QStringLiteral("invoiceRunDialog"));
    setTitle(QStringLiteral("Faktura yaradılması"), QStringLiteral("receipt"));
    setSaveText(QStringLiteral("Yarat"));
    QVBoxLayout *form = bodyLayout();

    auto *about = new QLabel(QStringLiteral("Bu əməliyyat bütün aktiv qrupların aktiv tələbələrinə seçilmiş ay üçün faktura "
                                            "yaradacaq. Artıq mövcud fakturalar dəyişdirilməyəcək."));
    about->setObjectName(QStringLiteral("invoiceAbout"));
    about->setWordWrap(true);
    setTextStyle(about, TextRole::bodyMedium);
    setTextTone(about, TextTone::muted);
    form->addWidget(about);

    const QDate today = QDate::currentDate();
    m_month = new FormComboField(QStringLiteral("Ay"));
    m_month->setObjectName(QStringLiteral("invoiceMonthField"));
    // Each entry carries its number as data, and month() reads that number, so the shown name can
    // change freely.
    for (int m = 1; m <= 12; ++m)
        m_month->addItem(azMonthName(m), m);
    m_month->setCurrentData(today.month());
    m_year = new FormComboField(QStringLiteral("İl"));
    m_year->setObjectName(QStringLiteral("invoiceYearField"));
    // In 2025 this offers 2024, 2025 and 2026, with the current year chosen.
    for (int y = today.year() - 1; y <= today.year() + 1; ++y)
        m_year->addItem(QString::number(y), y);
    m_year->setCurrentData(today.year());
    form->addLayout(formPair(m_month, m_year));

    m_dueDay = new FormComboField(QStringLiteral("Son ödəmə günü"));
    m_dueDay->setObjectName(QStringLiteral("dueDayField"));
    // Stops at 28 because every month has that day, so any choice is a real date in any chosen
    // month.
    for (int d = 1; d <= 28; ++d)
        m_dueDay->addItem(QString::number(d), d);
    m_dueDay->setCurrentData(kDefaultDueDay);
    form->addWidget(m_dueDay);
    form->addStretch();

    // The server's words about a field go under it.
    errorBinder().bind(QStringLiteral("period_month"), m_month);
    errorBinder().bind(QStringLiteral("period_year"), m_year);
    errorBinder().bind(QStringLiteral("due_day"), m_dueDay);

    setSubmitTask([this] { return run(); });
    setMinimumWidth(400);
    resize(440, sizeHint().height());
}

// Falls back to January when the field has no current data, which would otherwise read as month 0.
// The year and the due day have fallbacks of their own: the current year and the default day.
int InvoiceRunDialog::month() const
{
    const QVariant v = m_month->currentData();
    return v.isValid() ? v.toInt() : 1;
}

int InvoiceRunDialog::year() const
{
    const QVariant v = m_year->currentData();
    return v.isValid() ? v.toInt() : QDate::currentDate().year();
}

int InvoiceRunDialog::dueDay() const
{
    const QVariant v = m_dueDay->currentData();
    return v.isValid() ? v.toInt() : kDefaultDueDay;
}

// Sends the chosen period to the server and reports the result to the form.
QCoro::Task<SubmitResult> InvoiceRunDialog::run()
{
    QPointer<InvoiceRunDialog> self(this);
    // The three fields are read before the first wait, so the request keeps these values whatever
    // happens to the dialog later.
    QCoro::Task<Outcome<int>> running = paymentsController(m_container)->generateInvoices(dueDay(), month(), year());
    const Outcome<int> created = co_await std::move(running);
    if (!created)
        co_return SubmitResult::fromFailure(*created.failure());
    // The dialog may have been destroyed while the server worked. The run still counts as a
    // success, but there is no member left to write to.
    if (self)
        m_created = created.value();
    co_return SubmitResult::success();
}

QCoro::Task<std::optional<int>> InvoiceRunDialog::showDialog(QWidget *parent, AppContainer &container)
{
    // A parent that is destroyed takes the dialog with it, so the pointer is checked after the
    // wait and before the count is read.
    QPointer<InvoiceRunDialog> dialog = new InvoiceRunDialog(container, parent);
    QCoro::Task<bool> closed = RecordFormDialog::openAndWait(dialog.data());
    const bool ran = co_await std::move(closed);
    if (!dialog)
        co_return std::nullopt;
    // A run that made 0 invoices gives 0, not an empty result; empty means that no run was
    // completed.
    const std::optional<int> created = ran ? dialog->stored() : std::nullopt;
    // Deletion is deferred to the event loop, and the count above is already a copy of its own.
    dialog->deleteLater();
    co_return created;
}

} // namespace dersova
