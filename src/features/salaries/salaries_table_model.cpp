/*
 * Describes the salaries table to the generic record model: a list of columns and a list of row
 * actions, both built once and passed to the base constructor. Each column is a set of small
 * functions that turn a record into text, a tone, a badge or a chip when asked, so the cells
 * follow the records without state of their own. The action ids defined in the header are what
 * SalariesScreen::runAction compares against.
 */
#include "features/salaries/salaries_table_model.h"

#include "core/format/formatters.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/avatar_with_fallback.h"

#include <QGuiApplication>

namespace dersova {

namespace {

using Item = SalaryListItem;
using Col = RecordColumn<Item>;

const QString kDash = QStringLiteral("—");

Col numeric(const QString &header, std::function<QString(const Item &)> text, int width)
{
    Col c = makeColumn<Item>(header, std::move(text), ColumnWidth::fixed(width));
    c.alignment = Qt::AlignRight;
    return c;
}

// The name the badge is made of: none for a row without a teacher.
QString badgeName(const QString &teacherName)
{
    // Blank names and the dash itself both count as no name, so "—" gives an empty string and "
    // Aygün " gives "Aygün". The painted badge and badgeLetter both go through here and therefore
    // agree.
    const QString name = teacherName.trimmed();
    return name == kDash ? QString() : name;
}

QList<Col> columns()
{
    Col teacher = makeColumn<Item>(QStringLiteral("Müəllim"), [](const Item &i) {
        // The test trims, but a real name is shown as stored.
        return i.teacherName.trimmed().isEmpty() ? kDash : i.teacherName;
    }, ColumnWidth::stretch(170));
    teacher.emphasised = true;
    teacher.decoration = [](const Item &i) {
        return AvatarWithFallback::render(badgeName(i.teacherName), QImage(), 14, fixedColor(FixedColors::teal),
                                          qApp->devicePixelRatio());
    };
    Col period = makeColumn<Item>(QStringLiteral("Period"), [](const Item &i) {
        // If the month name is empty, trimming drops the space before the year.
        return (azMonthName(i.salary.periodMonth) + QLatin1Char(' ') + QString::number(i.salary.periodYear)).trimmed();
    }, ColumnWidth::fit());
    Col hours = numeric(QStringLiteral("Saat"), [](const Item &i) { return formatFixed(i.salary.totalHours, 1); }, 64);
    Col base = numeric(QStringLiteral("Əsas"), [](const Item &i) { return formatFixed(i.salary.hourlyAmount, 2); }, 88);
    Col bonus = numeric(QStringLiteral("Bonus"), [](const Item &i) {
        // A sign and a colour appear only above zero; the tone below uses the same test, so a dash
        // keeps the normal text colour. Change both together.
        return i.salary.bonus > 0 ? QStringLiteral("+") + formatFixed(i.salary.bonus, 2) : kDash;
    }, 80);
    bonus.tone = [](const Item &i) {
        return i.salary.bonus > 0 ? std::optional<QColor>(fixedColor(FixedColors::success)) : std::nullopt;
    };
    Col deduction = numeric(QStringLiteral("Tut."), [](const Item &i) {
        // The deduction is held as a positive amount; the minus is added for display only.
        return i.salary.deduction > 0 ? QStringLiteral("-") + formatFixed(i.salary.deduction, 2) : kDash;
    }, 80);
    deduction.tone = [](const Item &i) {
        return i.salary.deduction > 0 ? std::optional<QColor>(fixedColor(FixedColors::danger)) : std::nullopt;
    };
    Col total = numeric(QStringLiteral("Yekun"), [](const Item &i) { return formatFixed(i.salary.totalAmount, 2); }, 96);
    total.emphasised = true;
    // Has no text function: the status appears through the chip set below.
    Col status = makeColumn<Item>(QStringLiteral("Status"), {}, ColumnWidth::fixed(120));
    status.chip = [](const Item &i) {
        return std::optional<TableChip>(
            TableChip{salaryStatusLabel(i.salary.status), SalariesTableModel::statusColor(i.salary.status)});
    };
    // The order must match SalariesTableModel::Column, from Teacher = 0 to Status = 7, with
    // Actions = 8 after them. Moving a column in one place only would make the enum name the wrong
    // one.
    return {teacher, period, hours, base, bonus, deduction, total, status};
}

// The slip and edit actions have no condition: a paid salary can still be opened, and
// SalaryEditDialog then shows it read-only. The conditions on payment and removal are repeated in
// SalariesScreen::runAction and have to change there too.
QList<RowAction<Item>> actions()
{
    RowAction<Item> slip = makeAction<Item>(SalariesTableModel::kSlip, QStringLiteral("picture_as_pdf"),
                                            QStringLiteral("Maaş bordrosu PDF"), ActionTone::brand);
    RowAction<Item> edit = makeAction<Item>(SalariesTableModel::kEdit, QStringLiteral("edit"), QStringLiteral("Redaktə"));
    RowAction<Item> pay = makeAction<Item>(SalariesTableModel::kPay, QStringLiteral("payments"), QStringLiteral("Ödə"),
                                           ActionTone::success);
    pay.enabled = [](const Item &i) { return i.salary.status != SalaryStatus::paid; };
    RowAction<Item> remove = makeAction<Item>(SalariesTableModel::kDelete, QStringLiteral("delete"), QStringLiteral("Sil"),
                                              ActionTone::danger);
    remove.enabled = [](const Item &i) { return i.salary.status == SalaryStatus::draft; };
    return {slip, edit, pay, remove};
}

} // namespace

SalariesTableModel::SalariesTableModel(QObject *parent) : RecordTableModel<SalaryListItem>(columns(), actions(), parent) {}

QColor SalariesTableModel::statusColor(SalaryStatus status)
{
    switch (status) {
    case SalaryStatus::draft: return AppTheme::current().tertiaryTextColor;
    case SalaryStatus::approved: return fixedColor(FixedColors::indigo);
    case SalaryStatus::paid: return fixedColor(FixedColors::success);
    }
    // Reached only by a value outside the enum, which gets the draft colour. With no default case
    // in the switch, a compiler can warn when a new status is not handled.
    return AppTheme::current().tertiaryTextColor;
}

QString SalariesTableModel::badgeLetter(const QString &teacherName)
{
    return AvatarWithFallback::initialOf(badgeName(teacherName));
}

} // namespace dersova
