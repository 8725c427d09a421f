/*
 * Builds the form for one cash line and sends what it holds. The constructor lays out the fields
 * and registers them with the form base, lineFromForm() turns their current values into a
 * NewTransaction, and save() hands that to the finance controller and keeps the answered line in
 * m_stored. The day has no input field of its own: m_date holds it, and setDate() writes it
 * together with the label so that the two agree.
 */
#include "features/finance/transaction_form_dialog.h"

#include "core/format/formatters.h"
#include "features/finance/finance_controller.h"
#include "features/finance/finance_providers.h"
#include "ui/forms/date_picker.h"
#include "ui/forms/dialog_fit.h"
#include "ui/forms/form_parts.h"
#include "ui/icons/icons.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/stylesheet.h"
#include "ui/widgets/form_field.h"
#include "ui/widgets/segmented_control.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace dersova {

namespace {

std::optional<QString> amountError(const QString &text)
{
    // Blank text is caught before parsing so that it gets its own message instead of the one for a
    // bad number.
    if (text.trimmed().isEmpty())
        return QStringLiteral("Məbləğ mütləqdir");
    // Rounding comes before the comparison: 0.004 gives 0.4, rounds to 0 and is refused, while
    // 0.01 gives 1 and passes.
    const std::optional<double> amount = parseAmount(text);
    // Not above 0 by at least a qəpik: the server keeps whole qəpik.
    if (!amount || qRound64(*amount * 100) <= 0)
        return QStringLiteral("Düzgün məbləğ daxil edin");
    return std::nullopt;
}

} // namespace

TransactionFormDialog::TransactionFormDialog(AppContainer &container, QWidget *parent)
    : RecordFormDialog(parent), m_container(container), m_date(QDate::currentDate())
{
    setObjectName(QStringLiteral("transactionFormDialog"));
    setTitle(QStringLiteral("Yeni Kassa Sətri"), QStringLiteral("account_balance"));
    setSaveText(QStringLiteral("Əlavə et"));
    QVBoxLayout *form = bodyLayout();

    m_type = new SegmentedControl;
    m_type->setObjectName(QStringLiteral("typeControl"));
    // Each segment carries its type as an int, which lineFromForm() casts back, so the order of
    // the segments has no effect on what is sent.
    for (TransactionType type : transactionTypes()) {
        QPushButton *segment = m_type->addSegment(transactionTypeLabel(type), int(type));
        const bool income = type == TransactionType::income;
        segment->setIcon(Icons::icon(income ? QStringLiteral("arrow_upward") : QStringLiteral("arrow_downward"),
                                     fixedColor(income ? FixedColors::success : FixedColors::danger), 18));
    }
    // Has to follow the loop, since the segment with this data must exist before it can be chosen.
    m_type->setCurrentData(int(TransactionType::expense));
    form->addWidget(m_type);

    m_amount = new FormField(QStringLiteral("Məbləğ (AZN) *"));
    m_amount->setObjectName(QStringLiteral("amountField"));
    m_amount->setLeadingIcon(QStringLiteral("payments"));
    m_amount->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_amount->setValidator(amountError);
    form->addWidget(m_amount);

    m_category = new FormComboField(QStringLiteral("Kateqoriya"));
    m_category->setObjectName(QStringLiteral("categoryField"));
    for (const QString &category : transactionCategories())
        m_category->addItem(category, category);
    m_category->setCurrentIndex(0);
    form->addWidget(m_category);

    m_description = new FormTextArea(QStringLiteral("Açıqlama (opsional)"), 2);
    m_description->setObjectName(QStringLiteral("descriptionField"));
    form->addWidget(m_description);

    // The day: "Tarix: 5.3.2025" and "Dəyiş".
    auto *dateRow = new QHBoxLayout;
    dateRow->setSpacing(8);
    m_dateIcon = new QLabel;
    m_dateLabel = new QLabel;
    m_dateLabel->setObjectName(QStringLiteral("dateLabel"));
    setTextStyle(m_dateLabel, TextRole::bodyLarge);
    m_changeDate = new QPushButton(QStringLiteral("Dəyiş"));
    m_changeDate->setObjectName(QStringLiteral("changeDateButton"));
    setButtonVariant(m_changeDate, ButtonVariant::text);
    dateRow->addWidget(m_dateIcon);
    dateRow->addWidget(m_dateLabel);
    dateRow->addWidget(m_changeDate);
    dateRow->addStretch();
    form->addLayout(dateRow);
    form->addStretch();
    // The pixmap is painted in a fixed colour and does not follow the theme by itself, so it is
    // painted once now and again at each theme change.
    auto tintDateIcon = [this] {
        m_dateIcon->setPixmap(Icons::pixmap(QStringLiteral("calendar_today"), AppTheme::current().mutedTextColor, 20));
    };
    tintDateIcon();
    connect(AppTheme::notifier(), &ThemeNotifier::changed, this, tintDateIcon);
    // m_date already holds today from the initializer list; this call is what first fills the
    // label.
    setDate(m_date);

    addField(m_amount, QStringLiteral("amount"));
    addField(m_category, QStringLiteral("category"));
    addField(m_description, QStringLiteral("description"));
    setTabChain({m_changeDate});
    // The type and the day are not added through addField(), so the base gets a function that
    // reads the current value of each.
    trackValue([this] { return m_type->currentIndex(); });
    trackValue([this] { return m_date; });
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without
    // being awaited.
    connect(m_changeDate, &QPushButton::clicked, this, [this] { changeDate(); });

    setSubmitTask([this] { return save(); });
    setMaximumWidth(480);
    // The height is taken from the size hint, so this comes after every row is in the layout.
    resize(480, sizeHint().height());
    reserveRoomForErrors(this, "amount");  // a refusal shows without the dialog growing
}

// The type's segments come first in the Tab order; the amount has the focus when the form opens.
void TransactionFormDialog::showEvent(QShowEvent *event)
{
    RecordFormDialog::showEvent(event);
    for (int i = 0; i + 1 < m_type->count(); ++i)
        setTabOrder(m_type->segment(i), m_type->segment(i + 1));
    // With two segments the order is 0, 1, amount. At least one segment must exist, or the index
    // here would be -1.
    setTabOrder(m_type->segment(m_type->count() - 1), m_amount->input());
}

void TransactionFormDialog::setDate(QDate date)
{
    // An invalid date leaves both the day and the label as they were. The range from firstDay() to
    // today is given to the picker in changeDate(), not tested here.
    if (!date.isValid())
        return;
    m_date = date;
    m_dateLabel->setText(QStringLiteral("Tarix: ") + azPlainDate(date));
}

QCoro::Task<void> TransactionFormDialog::changeDate()
{
    // The dialog can be destroyed while the picker is open, so it is looked at through this
    // pointer before setDate() touches any member.
    QPointer<TransactionFormDialog> self(this);
    DatePickerOptions options;
    options.title = QStringLiteral("Tarix");
    options.first = firstDay();
    options.last = QDate::currentDate();
    options.selected = m_date;
    const std::optional<QDate> day = co_await pickDate(this, std::move(options));
    if (self && day)
        setDate(*day);
}

NewTransaction TransactionFormDialog::lineFromForm() const
{
    NewTransaction line;
    line.uuid = recordUuid();  // the same on every press: a line sent again reaches the same record
    line.type = TransactionType(m_type->currentData().toInt());
    line.category = m_category->currentText();
    line.description = trimmedOrNone(m_description->text());
    line.date = m_date;
    // Text that does not parse becomes 0.0 here, an amount that amountError() refuses.
    line.amount = parseAmount(m_amount->text()).value_or(0.0);
    return line;
}

QCoro::Task<SubmitResult> TransactionFormDialog::save()
{
    FinanceController *controller = financeController(m_container);
    // The line is read from the form when the call is made, so later edits do not change what this
    // request carries.
    return submitOutcome<FinanceTransaction>(this, controller->addLine(lineFromForm()),
                                             [this](const FinanceTransaction &line) { m_stored = line; });
}

QCoro::Task<std::optional<FinanceTransaction>> TransactionFormDialog::showDialog(QWidget *parent, AppContainer &container)
{
    return openRecordForm(new TransactionFormDialog(container, parent), QStringLiteral("Sətir əlavə olundu"));
}

} // namespace dersova
