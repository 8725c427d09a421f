#include "ui/forms/form_parts.h"

#include "core/validators/app_validators.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/stylesheet.h"
#include "ui/widgets/form_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace dersova {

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

std::optional<QString> trimmedOrNone(const QString &text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

std::optional<QString> optionalPhoneError(const QString &text)
{
    return text.trimmed().isEmpty() ? std::nullopt : AppValidators::phone(text);
}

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

} // namespace dersova
