#pragma once
// Puts a server's per-field errors under the form's own fields, by the server's field key.
// What has no field of its own comes back to be shown elsewhere (above the buttons).
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

namespace dersova {

class FormFieldBase;

class FieldErrorBinder {
public:
    // The field that shows the errors of `serverKey` (e.g. "first_name").
    void bind(const QString &serverKey, FormFieldBase *field);
    FormFieldBase *field(const QString &serverKey) const;

    // Clears the error of every bound field.
    void clear();
    // Shows each key's messages under its field; returns the messages of the keys without a
    // field, in key order, so the result does not depend on hash order.
    QStringList apply(const QHash<QString, QStringList> &errors);
    // The bound fields now showing an error, in the order they were bound.
    QList<FormFieldBase *> fieldsWithErrors() const;

private:
    QList<QPair<QString, QPointer<FormFieldBase>>> m_fields;
};

} // namespace dersova
