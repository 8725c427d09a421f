/*
 * Builds the item lists for month and year drop-downs and translates between a combo's selection
 * and an optional number, where an item without data stands for no restriction.
 */
#include "ui/lists/period_filters.h"

#include "core/format/formatters.h"
#include "ui/widgets/form_field.h"

#include <QDate>
#include <QSignalBlocker>

namespace dersova {

QList<FilterItem> monthFilterItems()
{
    QList<FilterItem> items{{QStringLiteral("Bütün"), {}}};
    for (int m = 1; m <= 12; ++m)
        items.append({azMonthName(m), m});
    return items;
}

QList<FilterItem> yearFilterItems()
{
    const int year = QDate::currentDate().year();
    QList<FilterItem> items{{QStringLiteral("Bütün"), {}}};
    for (int y = year - 2; y <= year + 2; ++y)
        items.append({QString::number(y), y});
    return items;
}

void showFilterChoice(FormComboField *combo, std::optional<int> value, const QString &text)
{
    // Blocks the combo's signals until the function returns, so the toolbar sends no filterChanged
    // for a choice made by code.
    const QSignalBlocker quiet(combo);
    if (!value) {
        combo->setCurrentIndex(0);
        return;
    }
    // A value missing from the items is appended and then selected: with years 2023 to 2027
    // offered, 2020 becomes a further item at the end and stays there.
    if (!combo->setCurrentData(*value)) {
        combo->addItem(text.isEmpty() ? QString::number(*value) : text, *value);
        combo->setCurrentData(*value);
    }
}

std::optional<int> chosenFilterValue(const FormComboField *combo)
{
    const QVariant data = combo->currentData();
    // Validity is tested before conversion, because toInt() on the data of the "all" item would
    // give 0 rather than none.
    return data.isValid() ? std::optional<int>(data.toInt()) : std::nullopt;
}

} // namespace dersova
