/*
 * Builds the form for one new payment, shows the chosen student's standing beside it and turns the
 * fields into the NewPayment that the controller sends. The constructor makes the fields and then
 * wires them: a new student or year runs loadStatus, a new group runs groupChosen, and both end in
 * showBalance, which draws from m_status and m_statusLoading. Reads of the standing may overlap,
 * so m_statusGeneration marks the newest one and older answers are dropped. Pressing save reaches
 * paymentFromForm through save(), and the payment the server answers with is kept in m_stored.
 */
#include "features/payments/payment_form_dialog.h"

#include "app/app_container.h"
#include "core/errors/outcome.h"
#include "core/format/formatters.h"
#include "core/utils/json_helpers.h"
#include "core/validators/app_validators.h"
#include "domain/repositories/payments_repository.h"
#include "features/groups/groups_providers.h"
#include "features/payments/payments_controller.h"
#include "features/payments/payments_providers.h"
#include "features/payments/student_balance_panel.h"
#include "features/students/students_providers.h"
#include "ui/forms/form_parts.h"
#include "ui/forms/picker_field.h"
#include "ui/lists/async_state_view.h"
#include "ui/theme/stylesheet.h"
#include "ui/widgets/form_field.h"
#include "ui/widgets/segmented_control.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace dersova {

namespace {

// The earliest day the payment date field offers.
const QDate kFirstPaymentDay(2024, 1, 1);

// Gives the message for a bad discount, or none when it is acceptable. It takes the amount's text
// too, because the upper limit depends on it.
std::optional<QString> discountError(const QString &discountText, const QString &amountText)
{
    if (discountText.trimmed().isEmpty())
        return std::nullopt;  // no discount
    const std::optional<double> discount = parseAmount(discountText);
    if (!discount)
        return QStringLiteral("Endirim rəqəm olmalıdır");
    if (*discount < 0)
        return QStringLiteral("Endirim mənfi ola bilməz");
    // An amount that cannot be parsed skips the comparison: that mistake belongs to the amount
    // field's own rule, and one error is enough.
    const std::optional<double> amount = parseAmount(amountText);
    // Both sides are compared as whole hundredths, so the binary fractions of a double cannot
    // decide the result. With an amount of 50, a discount of 50 passes (5000 against 5000) and
    // 50.01 is refused (5001 against 5000).
    if (amount && qRound64(*discount * 100) > qRound64(*amount * 100))
        return QStringLiteral("Endirim məbləğdən çox ola bilməz");
    return std::nullopt;
}

} // namespace

// The moment of opening is taken once, in m_openedAt. The default month, year and day come from
// it, and so does the time sent with a payment dated that day, so a form left open past midnight
// stays consistent with itself.
PaymentFormDialog::PaymentFormDialog(AppContainer &container, QWidget *parent)
    : RecordFormDialog(parent), m_container(container), m_openedAt(QDateTime::currentDateTime())
{
    setObjectName(QStringLiteral("paymentFormDialog"));
    setTitle(QStringLiteral("Yeni ödəniş"), QStringLiteral("receipt"));
    setSaveText(QStringLiteral("Qəbz yarat"));
    setMaximumSize(720, 760);
    QVBoxLayout *form = bodyLayout();

    m_student = new PickerField(QStringLiteral("Tələbə *"));
    m_student->setObjectName(QStringLiteral("studentPicker"));
    m_student->setRequiredMessage(QStringLiteral("Tələbə seçin"));
    // Over the pickers' students list, which is read again after every change to students: a
    // student added in this run is offered without a restart.
    bindPicker(m_student, studentsList(container), QStringLiteral("Tələbələr yüklənmədi: "), [](const QList<Student> &all) {
        QList<PickerEntry> out;
        for (const Student &s : all) {
            // A picker entry is identified by its id, so a student without one cannot be offered.
            if (s.id)
                out.append({*s.id, s.fullName()});
        }
        return out;
    });
    form->addWidget(m_student);

    m_group = new PickerField(QStringLiteral("Qrup (opsional)"), QStringLiteral("— Ümumi ödəniş —"));
    m_group->setObjectName(QStringLiteral("groupPicker"));
    bindPicker(m_group, groupsList(container), QStringLiteral("Qruplar yüklənmədi: "), [this](const QList<GroupListItem> &all) {
        QList<PickerEntry> out;
        // The fees are rebuilt together with the entries, each time the list is converted. Without
        // the clear, a group that has left the list would keep its old fee here.
        m_fees.clear();
        for (const GroupListItem &g : all) {
            if (!g.group.id)
                continue;
            m_fees.insert(*g.group.id, g.group.monthlyFee);
            // Both values go into one arg() call, so a group name that itself contains "%2" is not
            // filled in by mistake. The fee is shown without decimals here, while groupChosen
            // writes it into the amount with two.
            out.append({*g.group.id, QStringLiteral("%1 (%2 AZN/ay)").arg(g.group.name, formatFixed(g.group.monthlyFee, 0))});
        }
        return out;
    });
    form->addWidget(m_group);

    // The student's standing: a bar while it is read, its failure, or the panel.
    m_balanceArea = new QWidget;
    m_balanceArea->setObjectName(QStringLiteral("balanceArea"));
    auto *balanceLayout = new QVBoxLayout(m_balanceArea);
    balanceLayout->setContentsMargins(0, 0, 0, 0);
    balanceLayout->setSpacing(0);
    m_balanceLoading = new BusyBar;
    m_balanceLoading->setObjectName(QStringLiteral("balanceLoading"));
    // Hidden until loadStatus has a student to read for; showBalance then switches it.
    m_balanceLoading->hide();
    m_balanceError = new QLabel;
    m_balanceError->setObjectName(QStringLiteral("balanceError"));
    m_balanceError->setWordWrap(true);
    setTextStyle(m_balanceError, TextRole::bodySmall);
    setTextTone(m_balanceError, TextTone::danger);
    m_balanceError->hide();
    m_balance = new StudentBalancePanel;
    balanceLayout->addWidget(m_balanceLoading);
    balanceLayout->addWidget(m_balanceError);
    balanceLayout->addWidget(m_balance);
    form->addWidget(m_balanceArea);

    const QDate today = m_openedAt.date();
    form->addWidget(formSectionTitle(QStringLiteral("Period")));
    m_month = new FormComboField(QStringLiteral("Ay"));
    m_month->setObjectName(QStringLiteral("monthField"));
    // Each entry carries the month number as its data, which paymentFromForm reads back; the
    // visible name is never parsed.
    for (int m = 1; m <= 12; ++m)
        m_month->addItem(azMonthName(m), m);
    m_month->setCurrentData(today.month());
    m_year = new FormComboField(QStringLiteral("İl"));
    m_year->setObjectName(QStringLiteral("yearField"));
    // Two years either side of the opening year: a form opened in 2025 offers 2023 to 2027.
    for (int y = today.year() - 2; y <= today.year() + 2; ++y)
        m_year->addItem(QString::number(y), y);
    m_year->setCurrentData(today.year());
    form->addLayout(formPair(m_month, m_year));

    form->addWidget(formSectionTitle(QStringLiteral("Məbləğ")));
    m_amount = new FormField(QStringLiteral("Məbləğ (AZN) *"));
    m_amount->setObjectName(QStringLiteral("amountField"));
    m_amount->setLeadingIcon(QStringLiteral("payments"));
    m_amount->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_amount->setValidator([](const QString &v) { return AppValidators::positiveNumber(amountText(v), QStringLiteral("Məbləğ")); });
    m_discount = new FormField(QStringLiteral("Endirim (AZN)"));
    m_discount->setObjectName(QStringLiteral("discountField"));
    m_discount->setLeadingIcon(QStringLiteral("discount"));
    m_discount->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_discount->setText(QStringLiteral("0"));
    // The amount is read when the rule runs, not when it is set, so the discount is checked
    // against what the amount field holds at that time. m_amount must therefore exist before this
    // rule does.
    m_discount->setValidator([this](const QString &v) { return discountError(v, m_amount->text()); });
    form->addLayout(formPair(m_amount, m_discount));
    m_netNote = new QLabel;
    m_netNote->setObjectName(QStringLiteral("netNote"));
    m_netNote->setWordWrap(true);
    setTextStyle(m_netNote, TextRole::bodySmall);
    setTextTone(m_netNote, TextTone::success);
    m_netNote->hide();
    form->addWidget(m_netNote);

    form->addWidget(formSectionTitle(QStringLiteral("Ödəmə üsulu")));
    m_method = new SegmentedControl;
    m_method->setObjectName(QStringLiteral("methodControl"));
    // The segment's data is the enum value as an int. paymentFromForm casts it back, so the two
    // conversions have to stay a pair.
    for (PaymentMethod method : allPaymentMethods())
        m_method->addSegment(paymentMethodLabel(method), int(method));
    m_method->setCurrentData(int(PaymentMethod::cash));
    form->addWidget(m_method);

    form->addWidget(formSectionTitle(QStringLiteral("Tarix və qeyd")));
    m_paidAt = new FormDateField(QStringLiteral("Ödəmə tarixi"));
    m_paidAt->setObjectName(QStringLiteral("paidAtField"));
    m_paidAt->setPickerTitle(QStringLiteral("Ödəmə tarixi"));
    // The range ends tomorrow, one day after the current date.
    m_paidAt->setRange(kFirstPaymentDay, QDateTime::currentDateTime().addDays(1).date());
    m_paidAt->setDate(today);
    // Asks for the parsed date and ignores the text. Without this rule, an empty date would reach
    // paymentFromForm, which falls back to the day of opening.
    m_paidAt->setValidator([this](const QString &) -> std::optional<QString> {
        return m_paidAt->date() ? std::nullopt : std::optional<QString>(QStringLiteral("Tarix seçin"));
    });
    form->addWidget(m_paidAt);
    m_note = new FormTextArea(QStringLiteral("Qeyd"), 2);
    m_note->setObjectName(QStringLiteral("noteField"));
    form->addWidget(m_note);
    form->addStretch();

    // Each field is registered with the form base under its key. The method control is not in this
    // list; it is followed through trackValue by its current index instead.
    const QList<QPair<FormFieldBase *, const char *>> fields{
        {m_student->combo(), "student_id"}, {m_group->combo(), "group_id"}, {m_month, "period_month"},
        {m_year, "period_year"},            {m_amount, "amount"},           {m_discount, "discount"},
        {m_paidAt, "paid_at"},              {m_note, "note"},
    };
    for (const auto &[field, key] : fields)
        addField(field, QLatin1String(key));
    trackValue([this] { return m_method->currentIndex(); });

    // Student and year decide what is read, so both start a new read. The group only picks an
    // entry out of what was read, and the month plays no part. The task loadStatus returns is
    // dropped here, which is why it guards itself against a closed dialog and a newer choice.
    connect(m_student, &PickerField::selectionChanged, this, [this] { loadStatus(); });
    connect(m_year, &FormComboField::currentIndexChanged, this, [this] { loadStatus(); });
    connect(m_group, &PickerField::selectionChanged, this, &PaymentFormDialog::groupChosen);
    connect(m_amount, &FormField::textChanged, this, &PaymentFormDialog::updateNetNote);
    connect(m_discount, &FormField::textChanged, this, &PaymentFormDialog::updateNetNote);

    // The student list arriving after the dialog opened: the focus goes to it, unless the user
    // has begun elsewhere.
    connect(studentsList(container), &AsyncValueBase::changed, this, [this] {
        // The list signals every change, so this can run many times. It waits while the list is
        // loading, and leaves a dialog that is not yet on screen to showEvent.
        if (m_focusPlaced || !isVisible() || m_student->isLoading() || !m_student->combo()->isVisibleTo(this))
            return;
        // Set even when the form is dirty and the focus stays where it is: the one chance is used
        // up, and a later reload of the students cannot pull the user out of another field.
        m_focusPlaced = true;
        if (!isDirty())
            m_student->combo()->input()->setFocus(Qt::TabFocusReason);
    });

    setSubmitTask([this] { return save(); });
    // As tall as it may be from the start (the pickers, the standing and an error fill it later):
    // it opens centred over the window and scrolls its body when the window is lower.
    resize(640, 760);
}

// The method's segments come after the discount in the Tab order, before the date.
void PaymentFormDialog::showEvent(QShowEvent *event)
{
    RecordFormDialog::showEvent(event);
    // The student field was already usable when the dialog appeared, so the handler for a late
    // list has nothing left to do.
    if (!m_student->isLoading() && m_student->combo()->isVisibleTo(this))
        m_focusPlaced = true;
    // setTabOrder places its second widget right after its first, so the chain is built link by
    // link: discount, first segment, second segment and so on, then the date. A link taken out of
    // turn would break the order.
    QWidget *previous = m_discount->input();
    for (int i = 0; i < m_method->count(); ++i) {
        setTabOrder(previous, m_method->segment(i));
        previous = m_method->segment(i);
    }
    setTabOrder(previous, m_paidAt->input());
}

// Choosing a group replaces whatever the amount held with the monthly fee. A general payment, a
// group with no known fee or a fee of 0 leaves the amount as it was.
void PaymentFormDialog::groupChosen(std::optional<qint64> groupId)
{
    if (groupId) {
        const double fee = m_fees.value(*groupId, 0.0);
        if (fee > 0)
            m_amount->setText(formatFixed(fee, 2));
    }
    // No new read is needed: m_status holds the student's entries for the whole year, and only the
    // one to show has changed.
    showBalance();
}

// Works out the total after discount for the note, from the texts as they stand, even while they
// break the fields' rules.
void PaymentFormDialog::updateNetNote()
{
    // Text that is no number counts as 0 here; the fields' rules say what is wrong with it.
    const double amount = parseAmount(m_amount->text()).value_or(0.0);
    const double discount = parseAmount(m_discount->text()).value_or(0.0);
    // Written as a negation so that a value that is not a number hides the note too, as zero and
    // negative discounts do.
    if (!(discount > 0)) {
        m_netNote->hide();
        return;
    }
    // While a discount is larger than the amount, the total stops at zero: 50 less 60 shows 0, not
    // −10. The discount's own rule reports the mistake.
    const double net = qMax(0.0, amount - discount);
    m_netNote->setText(QStringLiteral("Yekun: %1 AZN (%2 − %3 endirim)")
                           .arg(formatFixed(net, 2), formatFixed(amount, 2), formatFixed(discount, 2)));
    m_netNote->show();
}

// isVisibleTo asks whether the note would show if the dialog did, so the answer is right before
// the dialog is on screen as well. statusError relies on the same.
QString PaymentFormDialog::netNote() const { return m_netNote->isVisibleTo(this) ? m_netNote->text() : QString(); }

QString PaymentFormDialog::statusError() const
{
    return m_balanceError->isVisibleTo(this) ? m_balanceError->text() : QString();
}

// Read for the chosen student and year; another choice meanwhile makes this answer stale.
QCoro::Task<void> PaymentFormDialog::loadStatus()
{
    // The dialog can be destroyed while the read is awaited. This pointer then turns null, and it
    // is the first thing checked afterwards.
    QPointer<PaymentFormDialog> self(this);
    // Counted up before any early return, so clearing the student also makes a running read stale.
    const quint64 generation = ++m_statusGeneration;
    m_status.reset();
    m_balanceError->hide();
    // A read that was overtaken returns without touching this flag, so the newer call has to clear
    // it. Otherwise the bar would stay on after the student is cleared in the middle of a read.
    m_statusLoading = false;
    QString uuid;
    const std::optional<qint64> studentId = m_student->selectedId();
    if (studentId) {
        // The picker knows only ids, while the repository is asked by uuid, so the uuid is looked
        // up in the students list. If the list has no value or the student is not in it, the uuid
        // stays empty and nothing is read.
        if (const auto &students = studentsList(m_container)->value()) {
            for (const Student &s : *students) {
                if (s.id == studentId)
                    uuid = s.uuid;
            }
        }
    }
    if (uuid.isEmpty()) {
        showBalance();
        co_return;
    }
    const int year = m_year->currentData().toInt();
    m_statusLoading = true;
    showBalance();
    QCoro::Task<QList<StudentGroupYearStatus>> reading = paymentsRepository(m_container)->studentStatus(uuid, year);
    const Outcome<QList<StudentGroupYearStatus>> read = co_await attempt(std::move(reading));
    // Say student A starts read 1 and student B read 2. When A's answer arrives, 1 is not 2 and it
    // is dropped, leaving the bar on for B. The pointer must be tested first, since
    // m_statusGeneration belongs to the dialog.
    if (!self || generation != m_statusGeneration)
        co_return;
    m_statusLoading = false;
    if (read) {
        m_status = read.value();
    } else {
        m_balanceError->setText(QStringLiteral("Ödəniş vəziyyəti yüklənmədi: ") + read.errorText());
        m_balanceError->show();
    }
    showBalance();
}

// Redraws the standing from the current state alone, so it can be called after any change. The
// panel is hidden when no group is chosen, nothing has been read, or the student has no entry for
// that group.
void PaymentFormDialog::showBalance()
{
    m_balanceLoading->setVisible(m_statusLoading);
    const std::optional<qint64> group = m_group->selectedId();
    StudentGroupYearStatus entry;
    bool found = false;
    if (m_status && group) {
        for (const StudentGroupYearStatus &s : *m_status) {
            if (s.groupId == *group) {
                entry = s;
                found = true;
            }
        }
    }
    if (found)
        m_balance->setStatus(entry, m_year->currentData().toInt());
    else
        m_balance->hide();
}

// Reads the fields without checking them, so it also answers for an unfinished form: no student
// becomes id 0, and an amount or discount that cannot be parsed becomes 0. Keeping such values
// from being sent is the work of the fields' rules.
NewPayment PaymentFormDialog::paymentFromForm() const
{
    NewPayment p;
    p.uuid = recordUuid();  // the same on every press: a payment sent again reaches the same record
    p.studentId = m_student->selectedId().value_or(0);
    p.groupId = m_group->selectedId();
    const QVariant month = m_month->currentData();
    const QVariant year = m_year->currentData();
    p.periodMonth = month.isValid() ? month.toInt() : 1;
    p.periodYear = year.isValid() ? year.toInt() : m_openedAt.date().year();
    p.amount = parseAmount(m_amount->text()).value_or(0.0);
    p.discount = parseAmount(m_discount->text()).value_or(0.0);
    p.method = PaymentMethod(m_method->currentData().toInt());
    // The day of opening keeps its moment; another day picked is that day's start.
    const QDate day = m_paidAt->date().value_or(m_openedAt.date());
    // Opened on 14 March at 15:20, a form left at 14 March sends 15:20 of that day; with 12 March
    // picked it sends 12 March at 00:00.
    p.paidAt = day == m_openedAt.date() ? m_openedAt : QDateTime(day, QTime(0, 0));
    p.note = trimmedOrNone(m_note->text());
    return p;
}

QCoro::Task<SubmitResult> PaymentFormDialog::save()
{
    PaymentsController *controller = paymentsController(m_container);
    // The form is read at this moment, for each attempt anew. The callback keeps the payment the
    // server answered with, which stored() then gives out.
    return submitOutcome<Payment>(this, controller->createPayment(paymentFromForm()), [this](const Payment &p) { m_stored = p; });
}

QCoro::Task<std::optional<Payment>> PaymentFormDialog::showDialog(QWidget *parent, AppContainer &container)
{
    return openRecordForm(new PaymentFormDialog(container, parent), QStringLiteral("Ödəniş qəbz edildi"));
}

} // namespace dersova
