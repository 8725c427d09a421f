/*
 * Keeps server keys and their form fields in a list and routes error messages through it. apply()
 * finds the field of each key with field(), while clear() and fieldsWithErrors() walk the whole
 * list. Fields are held by QPointer, so a destroyed one reads as null and is passed over.
 */
#include "ui/forms/field_error_binder.h"

#include "ui/widgets/form_field.h"

#include <algorithm>

namespace dersova {

void FieldErrorBinder::bind(const QString &serverKey, FormFieldBase *field)
{
    // Rebinding a key swaps its field in place, so the key keeps its position and has one entry.
    for (auto &entry : m_fields) {
        if (entry.first == serverKey) {
            entry.second = field;
            return;
        }
    }
    m_fields.append({serverKey, field});
}

FormFieldBase *FieldErrorBinder::field(const QString &serverKey) const
{
    for (const auto &entry : m_fields) {
        if (entry.first == serverKey)
            return entry.second;
    }
    return nullptr;
}

void FieldErrorBinder::clear()
{
    for (const auto &entry : m_fields) {
        if (entry.second)
            entry.second->setError(std::nullopt);
    }
}

QStringList FieldErrorBinder::apply(const QHash<QString, QStringList> &errors)
{
    QStringList keys = errors.keys();
    std::sort(keys.begin(), keys.end());
    QStringList unplaced;
    for (const QString &key : std::as_const(keys)) {
        const QString text = errors.value(key).join(QLatin1Char(' '));
        if (text.isEmpty())
            continue;
        // A key whose field was destroyed is treated like an unbound one: its text is returned,
        // not lost.
        if (FormFieldBase *f = field(key))
            f->setError(text);
        else
            unplaced << text;
    }
    return unplaced;
}

QList<FormFieldBase *> FieldErrorBinder::fieldsWithErrors() const
{
    QList<FormFieldBase *> out;
    for (const auto &entry : m_fields) {
        if (entry.second && entry.second->hasError())
            out << entry.second;
    }
    return out;
}

} // namespace dersova
