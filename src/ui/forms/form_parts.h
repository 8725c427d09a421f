#pragma once
// Small parts the record forms (students, teachers, groups) are built of.
#include "core/errors/failures.h"
#include "domain/entities/gender.h"
#include "ui/forms/submit_result.h"

#include <QDate>
#include <QString>
#include <optional>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class QWidget;

namespace dersova {

class FormComboField;
class FormDateField;
class FormField;
class RecordFormDialog;

// A section's title over its fields.
QLabel *formSectionTitle(const QString &text);
// Two inputs side by side, sharing the width by the stretches, aligned at their tops.
QHBoxLayout *formPair(QWidget *left, QWidget *right, int leftStretch = 1, int rightStretch = 1);
// A text field with its object name and value (empty when none).
FormField *formTextField(const QString &label, const QString &objectName, const std::optional<QString> &value);
// The text trimmed, or none when nothing is left.
std::optional<QString> trimmedOrNone(const QString &text);
// An optional phone: empty passes, anything else must be a phone number.
std::optional<QString> optionalPhoneError(const QString &text);

// A refusal said in both places: each field error under its field, and the message in the box
// above the buttons even when a field error repeats it (the box alone would drop a repeated
// message). What the answer carries is what the form then shows in the box.
SubmitResult refusalInFieldsAndBox(RecordFormDialog *form, const QString &message, const FieldErrors &fieldErrors);

// The messaging key of a record: a caption (with the green "Açar təyin olunub" badge when the
// server holds a key) and a hidden-text field ("apiKeyField") whose label, hint and helper say
// whether an empty field keeps the stored key; `howToGetKey` is the helper without a key.
FormField *addMessagingKeyField(QVBoxLayout *form, const QString &caption, bool hasKey, const QString &howToGetKey);

// The rows a person's form starts with: first and last name (both required), the father's name
// beside the gender, the birth date beside the identity document (object names "firstNameField",
// "lastNameField", "fatherNameField", "genderField", "birthDateField", "idCardField").
struct PersonFieldsSetup {
    QString male;           // the gender's words: "Oğlan"/"Qız" for a student, "Kişi"/"Qadın" for a teacher
    QString female;
    QDate earliestBirth;    // the birth dates offered run from here to today
    QDate pickerStart;      // the day the picker shows while there is no date
    QString idCardLabel;
};
struct PersonFieldValues {
    QString firstName;
    QString lastName;
    std::optional<QString> fatherName;
    std::optional<Gender> gender;
    std::optional<QDate> birthDate;
    std::optional<QString> idCardNumber;
};
struct PersonFields {
    FormField *firstName = nullptr;
    FormField *lastName = nullptr;
    FormField *fatherName = nullptr;
    FormComboField *gender = nullptr;
    FormDateField *birthDate = nullptr;
    FormField *idCard = nullptr;
};
PersonFields addPersonFields(QVBoxLayout *form, const PersonFieldsSetup &setup, const PersonFieldValues &values);
// The gender chosen in a person form's gender field ("—" gives none).
std::optional<Gender> chosenGender(const FormComboField *field);
// What the fields show now: names trimmed, an emptied optional field as none.
PersonFieldValues personFieldValues(const PersonFields &fields);

// A person record (student, teacher) to and from those values; the records share the members' names.
template<typename Person>
PersonFieldValues personValuesOf(const Person &p)
{
    return {p.firstName, p.lastName, p.fatherName, p.gender, p.birthDate, p.idCardNumber};
}
template<typename Person>
void applyPersonValues(Person &p, const PersonFieldValues &v)
{
    p.firstName = v.firstName;
    p.lastName = v.lastName;
    p.fatherName = v.fatherName;
    p.gender = v.gender;
    p.birthDate = v.birthDate;
    p.idCardNumber = v.idCardNumber;
}

} // namespace dersova
