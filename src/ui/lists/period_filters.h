#pragma once
// The month and year drop-downs of a list kept by period ("Bütün" first: every month, every
// year), and how a screen shows the filters of a list it holds.
#include "ui/lists/list_toolbar.h"

#include <QList>
#include <optional>

namespace dersova {

class FormComboField;

// "Bütün", then the twelve months by name (data 1..12).
QList<FilterItem> monthFilterItems();
// "Bütün", then the current year − 2 … + 2.
QList<FilterItem> yearFilterItems();

// Shows the value in the drop-down without reporting it; a value not offered (a list kept from
// another year) is added with the text (its number when the text is empty), so the box never
// names another choice than the list's. None shows the first item.
void showFilterChoice(FormComboField *combo, std::optional<int> value, const QString &text = {});
// The number of the chosen item; none for the first ("all").
std::optional<int> chosenFilterValue(const FormComboField *combo);

} // namespace dersova
