/*
 * Edits one salary's bonus, deduction and note, with a live total, and can approve a draft in the
 * same step. The constructor builds the form from its own copy of the list item and locks it when
 * the salary is paid. Typing or a step button changes a field, and showTotal recomputes the total
 * from the field texts. Saving and approving both run save, which sends the change through the
 * controller and keeps the answer in the dialog. The static edit opens the dialog, waits for it to
 * close and hands that answer to the caller.
 */
#include "features/salaries/salary_edit_dialog.h"

#include "core/format/formatters.h"
#include "features/salaries/salaries_controller.h"
#include "ui/forms/form_parts.h"
#include "ui/icons/icons.h"
#include "ui/theme/stylesheet.h"
#include "ui/widgets/form_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace dersova {

namespace {

QLabel *label(const QString &text, TextRole role, TextTone tone = TextTone::main)
{
    auto *l = new QLabel(text);
    setTextStyle(l, role);
    if (tone != TextTone::main)
        setTextTone(l, tone);
    return l;
}

// One "name ... value" row under the teacher's box.
QHBoxLayout *statRow(const QString &name, const QString &value, const QString &objectName, bool emphasised)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(4, 0, 4, 0);
    row->addWidget(label(name, emphasised ? TextRole::titleSmall : TextRole::bodyMedium,
                         emphasised ? TextTone::main : TextTone::muted));
    row->addStretch();
    QLabel *v = label(value, emphasised ? TextRole::titleMedium : TextRole::bodyMedium);
    v->setObjectName(objectName);
    row->addWidget(v);
    return row;
}

// A typed amount that the save refuses: none when it is empty (0) or a number of at least 0.
std::optional<QString> amountError(const QString &text, const QString &name)
{
    // Blank is tested before parsing because amountOf reads it as 0, a valid amount. With the name
    // "Bonus", a text that is no number gives "Bonus rəqəm olmalıdır" and a parsed -5 gives "Bonus
    // mənfi ola bilməz".
    if (text.trimmed().isEmpty())
        return std::nullopt;
    const std::optional<double> amount = parseAmount(text);
    if (!amount)
        return name + QStringLiteral(" rəqəm olmalıdır");
    if (*amount < 0)
        return name + QStringLiteral(" mənfi ola bilməz");
    return std::nullopt;
}

} // namespace

SalaryEditDialog::SalaryEditDialog(SalariesController *controller, SalaryListItem item, QWidget *parent)
    : RecordFormDialog(parent), m_controller(controller), m_item(std::move(item))
{
    setObjectName(QStringLiteral("salaryEditDialog"));
    setTitle(QStringLiteral("Maaş redaktə"), QStringLiteral("edit"));
    // save reads this uuid back through recordUuid().
    setRecordUuid(m_item.salary.uuid);
    setMaximumWidth(520);
    // Bound to the member, not to the item parameter, which the initialiser list has already moved
    // from.
    const Salary &s = m_item.salary;
    const bool paid = s.status == SalaryStatus::paid;
    QVBoxLayout *form = bodyLayout();

    auto *teacherBox = new QFrame;
    teacherBox->setObjectName(QStringLiteral("teacherBox"));
    makeBox(teacherBox, BoxTone::shaded);
    auto *teacherLines = new QVBoxLayout(teacherBox);
    teacherLines->setContentsMargins(14, 12, 14, 12);
    teacherLines->setSpacing(2);
    QLabel *name = label(m_item.teacherName, TextRole::titleSmall);
    name->setObjectName(QStringLiteral("teacherName"));
    QLabel *period = label(azMonthName(s.periodMonth) + QLatin1Char(' ') + QString::number(s.periodYear) + QStringLiteral(" • ")
                               + salaryTypeLabel(m_item.teacherSalaryType),
                           TextRole::bodySmall, TextTone::muted);
    period->setObjectName(QStringLiteral("teacherPeriod"));
    teacherLines->addWidget(name);
    teacherLines->addWidget(period);
    form->addWidget(teacherBox);

    // Only the notice is added here; the fields are locked at the end of the constructor, once
    // they exist.
    if (paid) {
        auto *lock = new QFrame;
        lock->setObjectName(QStringLiteral("paidLockBox"));
        makeBox(lock, BoxTone::success);
        auto *row = new QHBoxLayout(lock);
        row->setContentsMargins(12, 10, 12, 10);
        row->setSpacing(8);
        auto *icon = new QLabel;
        icon->setPixmap(Icons::pixmap(QStringLiteral("lock"), fixedColor(FixedColors::successBar), 18));
        auto *text = new QLabel(kPaidText);
        text->setObjectName(QStringLiteral("paidLockText"));
        text->setWordWrap(true);
        setTextStyle(text, TextRole::bodySmall);
        row->addWidget(icon, 0, Qt::AlignTop);
        row->addWidget(text, 1);
        form->addWidget(lock);
    }

    form->addLayout(statRow(QStringLiteral("Saatlar"), formatFixed(s.totalHours, 1) + QStringLiteral(" saat"),
                            QStringLiteral("hoursValue"), false));
    // The rate belongs to the teacher and the base amount below to the salary record. The dialog
    // does not multiply hours by rate, so the three rows need not agree if the rate has changed
    // since.
    form->addLayout(statRow(QStringLiteral("Saatlıq qiymət"), formatAzn(m_item.teacherHourlyRate, 0),
                            QStringLiteral("rateValue"), false));
    form->addLayout(statRow(QStringLiteral("Əsas məbləğ"), formatAzn(s.hourlyAmount, 2), QStringLiteral("baseValue"), true));
    form->addWidget(makeDivider(Qt::Horizontal));

    m_bonus = new FormField(QStringLiteral("Bonus (AZN)"));
    m_bonus->setObjectName(QStringLiteral("bonusField"));
    m_bonus->setText(formatFixed(s.bonus, 2));
    m_bonus->setValidator([](const QString &v) { return amountError(v, QStringLiteral("Bonus")); });
    m_deduction = new FormField(QStringLiteral("Tutulma (AZN)"));
    m_deduction->setObjectName(QStringLiteral("deductionField"));
    m_deduction->setText(formatFixed(s.deduction, 2));
    m_deduction->setValidator([](const QString &v) { return amountError(v, QStringLiteral("Tutulma")); });
    // One under the other: side by side, 520 wide leaves the labels no room.
    form->addWidget(amountRow(m_bonus, QStringLiteral("bonus")));
    form->addWidget(amountRow(m_deduction, QStringLiteral("deduction")));

    m_note = new FormTextArea(QStringLiteral("Qeyd"), 2);
    m_note->setObjectName(QStringLiteral("noteField"));
    m_note->setText(s.note.value_or(QString()));
    form->addWidget(m_note);

    auto *totalBox = new QFrame;
    totalBox->setObjectName(QStringLiteral("totalBox"));
    makeBox(totalBox, BoxTone::brand);
    auto *totalRow = new QHBoxLayout(totalBox);
    totalRow->setContentsMargins(14, 12, 14, 12);
    totalRow->addWidget(label(QStringLiteral("YEKUN MƏBLƏĞ"), TextRole::labelLarge));
    totalRow->addStretch();
    // Starts empty and is filled by the first showTotal call below.
    m_total = label(QString(), TextRole::titleLarge);
    m_total->setObjectName(QStringLiteral("totalValue"));
    totalRow->addWidget(m_total);
    form->addWidget(totalBox);
    form->addStretch();

    addField(m_bonus, QStringLiteral("bonus"));
    addField(m_deduction, QStringLiteral("deduction"));
    addField(m_note, QStringLiteral("note"));
    // Connected only after m_total exists, because showTotal writes to it. The fields got their
    // starting texts before this, hence the direct call that follows.
    connect(m_bonus, &FormField::textChanged, this, &SalaryEditDialog::showTotal);
    connect(m_deduction, &FormField::textChanged, this, &SalaryEditDialog::showTotal);
    showTotal();

    setCancelText(QStringLiteral("Bağla"));
    setSaveText(QStringLiteral("Saxla"));
    saveButton()->setIcon(Icons::icon(QStringLiteral("save"), fixedColor(FixedColors::onAccent), 18));
    // nullopt means that an ordinary save asks for no status change.
    setSubmitTask([this] { return save(std::nullopt); });
    // Approval runs the same save with a new status, so amounts and a note typed just before
    // travel with it. An approved or paid salary has no such button.
    if (s.status == SalaryStatus::draft) {
        QPushButton *approve = addFooterButton(QStringLiteral("approveButton"), QStringLiteral("Təsdiqlə"), QStringLiteral("check"));
        connect(approve, &QPushButton::clicked, this, [this] { submit([this] { return save(SalaryStatus::approved); }); });
    }
    // Has to come after the fields, step buttons and footer are built, since it looks them up and
    // changes them.
    if (paid) {
        // Read-only, not disabled: the figures stay readable.
        for (QPushButton *stepButton : body()->findChildren<QPushButton *>())
            stepButton->setEnabled(false);
        for (FormField *f : {m_bonus, m_deduction})
            f->setReadOnly(true);
        m_note->textEdit()->setReadOnly(true);
        // With saving gone, the close button takes over as the main one.
        saveButton()->hide();
        setMainButton(this, cancelButton());
    }
    // Last, so that the size hint counts each row added above, the lock notice included.
    resize(500, sizeHint().height());
}

// Puts the field between two buttons that change it by 10. Their object names come from the given
// name: "bonus" makes "bonusMinus" and "bonusPlus".
QWidget *SalaryEditDialog::amountRow(FormField *field, const QString &name)
{
    field->lineEdit()->setAlignment(Qt::AlignCenter);
    QFont bold = field->lineEdit()->font();
    bold.setWeight(QFont::DemiBold);
    field->lineEdit()->setFont(bold);
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto step = [this, field](const QString &objectName, const QString &text, double delta) {
        auto *b = new QPushButton(text);
        b->setObjectName(objectName);
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter pressed in a
        // field could then trigger a step of 10.
        b->setAutoDefault(false);
        b->setProperty("compact", true);
        setButtonVariant(b, ButtonVariant::tonal);
        b->setFixedWidth(56);
        // Captures the field and the step by value, as the locals of this helper are gone by the
        // time of a click.
        connect(b, &QPushButton::clicked, this, [field, delta] { field->setText(formatFixed(stepped(field->text(), delta), 2)); });
        return b;
    };
    layout->addWidget(step(name + QStringLiteral("Minus"), QStringLiteral("−10"), -10.0), 0, Qt::AlignTop);
    layout->addWidget(field, 1);
    layout->addWidget(step(name + QStringLiteral("Plus"), QStringLiteral("+10"), 10.0), 0, Qt::AlignTop);
    return row;
}

// Blank or unreadable text counts as 0, so the total stays a number while the user is still
// typing; telling such text apart from a real 0 is left to amountError.
double SalaryEditDialog::amountOf(const QString &text) { return parseAmount(text).value_or(0.0); }

// Never goes below zero: 25 with -10 gives 15, 4 with -10 gives 0, and a blank field with +10
// gives 10.
double SalaryEditDialog::stepped(const QString &text, double delta) { return std::max(0.0, amountOf(text) + delta); }

// Base plus bonus minus deduction: 400 + 50 - 30 = 420. The result is not held at zero, so a base
// of 100 with a deduction of 150 previews as -50.
double SalaryEditDialog::previewTotal() const
{
    return m_item.salary.hourlyAmount + amountOf(m_bonus->text()) - amountOf(m_deduction->text());
}

void SalaryEditDialog::showTotal() { m_total->setText(formatAzn(previewTotal(), 2)); }

// Not a coroutine itself: the fields are read during the call, and only the request's task is
// returned, so later typing does not alter what is sent.
QCoro::Task<SubmitResult> SalaryEditDialog::save(std::optional<SalaryStatus> newStatus)
{
    SalaryUpdate change;
    change.uuid = recordUuid();
    // A cleared note is set as empty text rather than left out of the change.
    change.note = m_note->text().trimmed();
    change.newStatus = newStatus;
    change.bonus = amountOf(m_bonus->text());
    change.deduction = amountOf(m_deduction->text());
    // The answer may arrive after the dialog is gone, so the callback holds a QPointer instead of
    // this. What it puts into m_saved is what edit returns.
    QPointer<SalaryEditDialog> self(this);
    return submitOutcome<Salary>(this, m_controller->update(std::move(change)), [self](const Salary &saved) {
        if (self)
            self->m_saved = saved;
    });
}

QCoro::Task<std::optional<Salary>> SalaryEditDialog::edit(QWidget *parent, SalariesController *controller, SalaryListItem item)
{
    // The parent owns the dialog and may be destroyed during the wait, taking the dialog with it;
    // the pointer is then null and the caller gets nullopt, just as when the dialog closes without
    // a save.
    QPointer<SalaryEditDialog> dialog = new SalaryEditDialog(controller, std::move(item), parent);
    QCoro::Task<bool> closed = RecordFormDialog::openAndWait(dialog.data());
    const bool saved = co_await std::move(closed);
    if (!dialog)
        co_return std::nullopt;
    // Copied out before the dialog is given up. deleteLater leaves the deletion to the event loop,
    // so a handler of the dialog still on the stack can return first.
    const std::optional<Salary> stored = saved ? dialog->stored() : std::nullopt;
    dialog->deleteLater();
    co_return stored;
}

} // namespace dersova
