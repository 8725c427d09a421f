/*
 * Builds the pieces that record forms share, from titles and paired rows to a messaging key input
 * and a block of personal fields, and turns a server's refusal into a submit result.
 * addPersonFields() creates the inputs and returns pointers to them, which personFieldValues()
 * later reads back into plain values. The widgets are created without a parent and get one from
 * the layout they are put in, once that layout belongs to a widget.
 */
#include "ui/forms/form_parts.h"

#include "core/validators/app_validators.h"
#include "ui/forms/record_form_dialog.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/stylesheet.h"
#include "ui/widgets/form_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace dersova {

// Calling this also changes the form: errors with a bound field are shown there, and the rest
// follow the message in the box. With the message "Refused", an error on a bound key and "Taken"
// on an unbound one, the box reads "Refused" and "Taken" on two lines. With a null form only the
// message is used.
SubmitResult refusalInFieldsAndBox(RecordFormDialog *form, const QString &message, const FieldErrors &fieldErrors)
{
    QStringList lines{message};
    if (form)
        lines << form->errorBinder().apply(QHash<QString, QStringList>(fieldErrors.cbegin(), fieldErrors.cend()));
    // An empty message would otherwise leave a blank line at the top of the box.
    lines.removeAll(QString());
    return SubmitResult::failure(lines.join(QLatin1Char('\n')));
}

QLabel *formSectionTitle(const QString &text)
{
    auto *l = new QLabel(text);
    setTextStyle(l, TextRole::titleSmall);
    l->setContentsMargins(0, 8, 0, 0);
    return l;
}

QHBoxLayout *formPair(QWidget *left, QWidget *right, int leftStretch, int rightStretch)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    // Top-aligned: an error line under one input does not move its neighbour.
    row->addWidget(left, leftStretch, Qt::AlignTop);
    row->addWidget(right, rightStretch, Qt::AlignTop);
    return row;
}

FormField *formTextField(const QString &label, const QString &objectName, const std::optional<QString> &value)
{
    auto *f = new FormField(label);
    f->setObjectName(objectName);
    f->setText(value.value_or(QString()));
    return f;
}

// Blank input counts as no value: "  " gives none, " 12 " gives "12".
std::optional<QString> trimmedOrNone(const QString &text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

std::optional<QString> optionalPhoneError(const QString &text)
{
    return text.trimmed().isEmpty() ? std::nullopt : AppValidators::phone(text);
}

// The field starts empty even when hasKey is true, since the existing key is not loaded into it.
// The hints then promise that an empty field keeps the old key, so the caller has to treat empty
// text as "unchanged" and not as "remove".
FormField *addMessagingKeyField(QVBoxLayout *form, const QString &caption, bool hasKey, const QString &howToGetKey)
{
    auto *captionRow = new QHBoxLayout;
    auto *label = new QLabel(caption);
    setTextStyle(label, TextRole::labelMedium);
    captionRow->addWidget(label);
    if (hasKey) {
        auto *badge = new QLabel(QStringLiteral("Açar təyin olunub"));
        badge->setObjectName(QStringLiteral("keySetBadge"));
        badge->setStyleSheet(QStringLiteral("color: white; background: %1; border-radius: 8px; padding: 2px 8px; font-size: 11px;")
                                 .arg(fixedColor(FixedColors::success).name()));
        captionRow->addWidget(badge);
    }
    captionRow->addStretch();
    form->addLayout(captionRow);
    auto *key = new FormField(hasKey ? QStringLiteral("Yeni API açar (dəyişmək üçün)") : QStringLiteral("CallMeBot API açarı"));
    key->setObjectName(QStringLiteral("apiKeyField"));
    key->setLeadingIcon(QStringLiteral("key"));
    key->setPasswordMode(true);
    if (hasKey) {
        key->setPlaceholder(QStringLiteral("Boş saxla — köhnə açar qalsın"));
        key->setHelperText(QStringLiteral("Boş saxlasanız mövcud açar dəyişdirilməyəcək"));
    } else {
        key->setPlaceholder(QStringLiteral("7-rəqəmli açar (CallMeBot-dan al)"));
        key->setHelperText(howToGetKey);
    }
    form->addWidget(key);
    return key;
}

PersonFields addPersonFields(QVBoxLayout *form, const PersonFieldsSetup &setup, const PersonFieldValues &values)
{
    PersonFields f;
    f.firstName = formTextField(QStringLiteral("Ad *"), QStringLiteral("firstNameField"), values.firstName);
    f.firstName->setValidator([](const QString &v) { return AppValidators::required(v, QStringLiteral("Ad")); });
    f.lastName = formTextField(QStringLiteral("Soyad *"), QStringLiteral("lastNameField"), values.lastName);
    f.lastName->setValidator([](const QString &v) { return AppValidators::required(v, QStringLiteral("Soyad")); });
    form->addLayout(formPair(f.firstName, f.lastName));

    f.fatherName = formTextField(QStringLiteral("Ata adı"), QStringLiteral("fatherNameField"), values.fatherName);
    f.gender = new FormComboField(QStringLiteral("Cins"));
    f.gender->setObjectName(QStringLiteral("genderField"));
    // Added without data, unlike the two below; chosenGender() reads an item without valid data as
    // no choice.
    f.gender->addItem(QStringLiteral("—"));
    f.gender->addItem(setup.male, int(Gender::male));
    f.gender->addItem(setup.female, int(Gender::female));
    // setCurrentData() runs only when a gender is given; if there is none, or no item matches it,
    // the dash at index 0 is selected.
    if (!values.gender || !f.gender->setCurrentData(int(*values.gender)))
        f.gender->setCurrentIndex(0);
    form->addLayout(formPair(f.fatherName, f.gender));

    f.birthDate = new FormDateField(QStringLiteral("Doğum tarixi"));
    f.birthDate->setObjectName(QStringLiteral("birthDateField"));
    f.birthDate->setRange(setup.earliestBirth, QDate::currentDate());
    f.birthDate->setPickerStart(setup.pickerStart);
    f.birthDate->setDate(values.birthDate);
    f.idCard = formTextField(setup.idCardLabel, QStringLiteral("idCardField"), values.idCardNumber);
    form->addLayout(formPair(f.birthDate, f.idCard));
    return f;
}

std::optional<Gender> chosenGender(const FormComboField *field)
{
    const QVariant data = field->currentData();
    // Validity is checked first because an invalid QVariant converts to 0, which could pass for a
    // real enum value.
    return data.isValid() ? std::optional<Gender>(Gender(data.toInt())) : std::nullopt;
}

PersonFieldValues personFieldValues(const PersonFields &fields)
{
    // The values are matched by position, so they must follow the member order of
    // PersonFieldValues; swapping the two names would still compile. Blank names stay empty
    // strings, while a blank father's name or card number becomes none.
    return {fields.firstName->text().trimmed(),           fields.lastName->text().trimmed(),
            trimmedOrNone(fields.fatherName->text()),     chosenGender(fields.gender),
            fields.birthDate->date(),                     trimmedOrNone(fields.idCard->text())};
}

} // namespace dersova
