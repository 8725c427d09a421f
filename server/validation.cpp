#include "validation.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUuid>

namespace dersova::devserver {

bool isValidEmail(const QString &email)
{
    static const QRegularExpression re(QStringLiteral(R"(^[^@\s]+@[^@\s]+\.[^@\s]+$)"));
    return email.size() <= 150 && re.match(email).hasMatch();
}

QString normalizePhone(const QString &phone)
{
    QString out;
    for (const QChar ch : phone.trimmed()) {
        if (ch == QLatin1Char(' ') || ch == QLatin1Char('-') || ch == QLatin1Char('(') || ch == QLatin1Char(')')
            || ch == QLatin1Char('.'))
            continue;
        out += ch;
    }
    if (out.startsWith(QLatin1String("00")))
        out = QLatin1Char('+') + out.mid(2);
    else if (out.startsWith(QLatin1String("994")) && out.size() == 12)
        out = QLatin1Char('+') + out;
    else if (out.startsWith(QLatin1Char('0')) && out.size() == 10)
        out = QStringLiteral("+994") + out.mid(1);
    return out;
}

bool isValidPhone(const QString &normalized)
{
    static const QRegularExpression re(QStringLiteral(R"(^\+?[0-9]{7,15}$)"));
    return re.match(normalized).hasMatch();
}

bool isValidUuid(const QString &uuid)
{
    return uuid.size() == 36 && !QUuid::fromString(uuid).isNull();
}

bool isSafeStoragePath(const QString &relative)
{
    if (relative.isEmpty() || relative.size() > 300 || relative.contains(QLatin1Char('\\'))
        || relative.contains(QLatin1Char(':')) || relative.contains(QChar(0)) || relative.startsWith(QLatin1Char('/')))
        return false;
    const QStringList segments = relative.split(QLatin1Char('/'));
    for (const QString &s : segments) {
        if (s.isEmpty() || s == QLatin1String(".") || s == QLatin1String("..") || s.startsWith(QLatin1Char('.')))
            return false;
    }
    return true;
}

QString imageExtension(const QByteArray &b)
{
    if (b.startsWith("\x89PNG\r\n\x1a\n"))
        return QStringLiteral("png");
    if (b.startsWith("\xff\xd8\xff"))
        return QStringLiteral("jpg");
    if (b.size() >= 12 && b.startsWith("RIFF") && b.mid(8, 4) == "WEBP")
        return QStringLiteral("webp");
    return {};
}

QByteArray imageContentType(const QByteArray &bytes)
{
    const QString ext = imageExtension(bytes);
    if (ext == QLatin1String("png"))
        return "image/png";
    if (ext == QLatin1String("jpg"))
        return "image/jpeg";
    if (ext == QLatin1String("webp"))
        return "image/webp";
    return {};
}

int compareVersions(const QString &a, const QString &b)
{
    auto parts = [](QString v) {
        v = v.trimmed();
        if (v.startsWith(QLatin1Char('v')) || v.startsWith(QLatin1Char('V')))
            v = v.mid(1);
        QList<int> out;
        for (const QString &p : v.split(QLatin1Char('.'))) {
            int n = 0;
            for (const QChar ch : p) {
                if (!ch.isDigit())
                    break;
                n = n * 10 + ch.digitValue();
                if (n > 1000000)
                    break;
            }
            out.append(n);
        }
        return out;
    };
    const QList<int> x = parts(a), y = parts(b);
    for (qsizetype i = 0; i < qMax(x.size(), y.size()); ++i) {
        const int l = x.value(i), r = y.value(i);
        if (l != r)
            return l < r ? -1 : 1;
    }
    return 0;
}

QString wireDate(const QString &text)
{
    const QString t = text.trimmed();
    QDate d = QDate::fromString(t.left(10), Qt::ISODate);
    if (!d.isValid() || (t.size() > 10 && t[10] != QLatin1Char('T') && t[10] != QLatin1Char(' ')))
        return {};
    return d.toString(Qt::ISODate);
}

namespace {

// A text member: absent or null gives null; another JSON type is an error.
QVariant textMember(const QJsonObject &body, const QString &key, int maxLength, FieldErrors *errors)
{
    const QJsonValue v = body.value(key);
    if (v.isUndefined() || v.isNull())
        return {};
    if (!v.isString()) {
        (*errors)[key] << QStringLiteral("Mətn olmalıdır.");
        return {};
    }
    const QString s = v.toString().trimmed();
    if (s.size() > maxLength) {
        (*errors)[key] << QStringLiteral("Ən çox %1 simvol ola bilər.").arg(maxLength);
        return {};
    }
    return s.isEmpty() ? QVariant() : QVariant(s);
}

}  // namespace

void readStudentBody(const QJsonObject &body, StudentInput *in, FieldErrors *errors)
{
    static const QStringList textFields = {
        QStringLiteral("first_name"),     QStringLiteral("last_name"),       QStringLiteral("father_name"),
        QStringLiteral("phone"),          QStringLiteral("email"),           QStringLiteral("address"),
        QStringLiteral("parent_name"),    QStringLiteral("parent_phone"),    QStringLiteral("parent_relation"),
        QStringLiteral("school_name"),    QStringLiteral("school_grade"),    QStringLiteral("leave_reason"),
        QStringLiteral("id_card_number"), QStringLiteral("discount_reason"), QStringLiteral("whatsapp_phone"),
    };
    for (const QString &f : textFields) {
        const int max = f == QLatin1String("address") || f == QLatin1String("leave_reason")
                                || f == QLatin1String("discount_reason") ? 500 : 150;
        in->texts.insert(f, textMember(body, f, max, errors));
    }
    if (in->texts.value(QStringLiteral("first_name")).isNull() && !errors->contains(QStringLiteral("first_name")))
        (*errors)[QStringLiteral("first_name")] << QStringLiteral("Ad mütləqdir.");
    if (in->texts.value(QStringLiteral("last_name")).isNull() && !errors->contains(QStringLiteral("last_name")))
        (*errors)[QStringLiteral("last_name")] << QStringLiteral("Soyad mütləqdir.");
    const QVariant email = in->texts.value(QStringLiteral("email"));
    if (!email.isNull() && !isValidEmail(email.toString()))
        (*errors)[QStringLiteral("email")] << QStringLiteral("Email formatı yanlışdır.");
    for (const QString &f : {QStringLiteral("phone"), QStringLiteral("parent_phone"), QStringLiteral("whatsapp_phone")}) {
        const QVariant p = in->texts.value(f);
        if (p.isNull())
            continue;
        const QString n = normalizePhone(p.toString());
        if (!isValidPhone(n))
            (*errors)[f] << QStringLiteral("Telefon nömrəsi yanlışdır.");
        else
            in->texts[f] = n;
    }
    for (const QString &f : {QStringLiteral("birth_date"), QStringLiteral("registration_date"), QStringLiteral("leave_date")}) {
        const QVariant v = textMember(body, f, 40, errors);
        if (v.isNull()) {
            in->dates.insert(f, QVariant());
            continue;
        }
        const QString d = wireDate(v.toString());
        if (d.isEmpty())
            (*errors)[f] << QStringLiteral("Tarix formatı yanlışdır (il-ay-gün).");
        in->dates.insert(f, d.isEmpty() ? QVariant() : QVariant(d));
    }
    const QJsonValue gender = body.value(QStringLiteral("gender"));
    if (!gender.isUndefined() && !gender.isNull()) {
        if (gender.toString() == QLatin1String("male") || gender.toString() == QLatin1String("female"))
            in->gender = gender.toString();
        else
            (*errors)[QStringLiteral("gender")] << QStringLiteral("Cins yanlışdır.");
    }
    const QJsonValue status = body.value(QStringLiteral("status"));
    if (!status.isUndefined() && !status.isNull()) {
        static const QStringList statuses = {QStringLiteral("active"), QStringLiteral("frozen"),
                                             QStringLiteral("graduated"), QStringLiteral("left")};
        if (statuses.contains(status.toString()))
            in->status = status.toString();
        else
            (*errors)[QStringLiteral("status")] << QStringLiteral("Status yanlışdır.");
    }
    const QJsonValue discount = body.value(QStringLiteral("discount_percent"));
    if (!discount.isUndefined() && !discount.isNull()) {
        bool ok = discount.isDouble();
        double d = discount.toDouble();
        if (discount.isString())
            d = discount.toString().toDouble(&ok);
        if (!ok || d < 0.0 || d > 100.0)
            (*errors)[QStringLiteral("discount_percent")] << QStringLiteral("Endirim 0 ilə 100 arasında olmalıdır.");
        else
            in->discountPercent = d;
    }
    const QJsonValue notify = body.value(QStringLiteral("notify_parent"));
    if (!notify.isUndefined() && !notify.isNull()) {
        if (notify.isBool())
            in->notifyParent = notify.toBool();
        else
            (*errors)[QStringLiteral("notify_parent")] << QStringLiteral("Bəli/xeyr dəyəri olmalıdır.");
    }
    const QVariant key = textMember(body, QStringLiteral("callmebot_apikey"), 100, errors);
    in->apikey = key.toString();
}

void readSettingsBody(const QJsonObject &body, SettingsInput *in, FieldErrors *errors)
{
    const QVariant name = textMember(body, QStringLiteral("center_name"), 150, errors);
    if (name.isNull() && !errors->contains(QStringLiteral("center_name")))
        (*errors)[QStringLiteral("center_name")] << QStringLiteral("Mərkəz adı mütləqdir.");
    in->centerName = name.toString();
    in->address = textMember(body, QStringLiteral("address"), 500, errors);
    in->email = textMember(body, QStringLiteral("email"), 150, errors);
    if (!in->email.isNull() && !isValidEmail(in->email.toString()))
        (*errors)[QStringLiteral("email")] << QStringLiteral("Email formatı yanlışdır.");
    in->taxId = textMember(body, QStringLiteral("tax_id"), 50, errors);
    in->adminPhone = textMember(body, QStringLiteral("callmebot_admin_phone"), 30, errors);
    in->apikey = textMember(body, QStringLiteral("callmebot_admin_apikey"), 100, errors).toString();

    const QJsonValue currency = body.value(QStringLiteral("currency"));
    if (!currency.isUndefined() && !currency.isNull()) {
        static const QStringList known = {QStringLiteral("AZN"), QStringLiteral("USD"), QStringLiteral("EUR"),
                                          QStringLiteral("TRY")};
        if (known.contains(currency.toString()))
            in->currency = currency.toString();
        else
            (*errors)[QStringLiteral("currency")] << QStringLiteral("Valyuta yanlışdır.");
    }

    QJsonArray phones;
    const QJsonValue phonesValue = body.value(QStringLiteral("phones"));
    if (phonesValue.isArray()) {
        for (const QJsonValue &p : phonesValue.toArray()) {
            if (!p.isString() || p.toString().size() > 30) {
                (*errors)[QStringLiteral("phones")] << QStringLiteral("Telefon nömrələri mətn olmalıdır.");
                break;
            }
            if (!p.toString().trimmed().isEmpty())
                phones.append(p.toString().trimmed());
        }
    } else if (!phonesValue.isUndefined() && !phonesValue.isNull()) {
        (*errors)[QStringLiteral("phones")] << QStringLiteral("Telefon nömrələri siyahı olmalıdır.");
    }
    in->phones = QString::fromUtf8(QJsonDocument(phones).toJson(QJsonDocument::Compact));

    QJsonObject links;
    const QJsonValue linksValue = body.value(QStringLiteral("social_links"));
    if (linksValue.isObject()) {
        const QJsonObject o = linksValue.toObject();
        for (auto it = o.begin(); it != o.end(); ++it) {
            if (!it.value().isString()) {
                (*errors)[QStringLiteral("social_links")] << QStringLiteral("Keçidlər mətn olmalıdır.");
                break;
            }
            links.insert(it.key(), it.value());
        }
    } else if (!linksValue.isUndefined() && !linksValue.isNull()) {
        (*errors)[QStringLiteral("social_links")] << QStringLiteral("Keçidlər obyekt olmalıdır.");
    }
    in->socialLinks = QString::fromUtf8(QJsonDocument(links).toJson(QJsonDocument::Compact));

    const QJsonValue hoursValue = body.value(QStringLiteral("working_hours"));
    QJsonObject hours;
    if (hoursValue.isObject())
        hours = hoursValue.toObject();
    else if (!hoursValue.isUndefined() && !hoursValue.isNull())
        (*errors)[QStringLiteral("working_hours")] << QStringLiteral("İş saatları obyekt olmalıdır.");
    in->workingHours = QString::fromUtf8(QJsonDocument(hours).toJson(QJsonDocument::Compact));

    QJsonArray holidays;
    const QJsonValue holidaysValue = body.value(QStringLiteral("holidays"));
    if (holidaysValue.isArray()) {
        for (const QJsonValue &h : holidaysValue.toArray()) {
            const QString d = h.isString() ? wireDate(h.toString()) : QString();
            if (d.isEmpty()) {
                (*errors)[QStringLiteral("holidays")] << QStringLiteral("Bayram tarixləri il-ay-gün formatında olmalıdır.");
                break;
            }
            if (!holidays.contains(d))
                holidays.append(d);
        }
    } else if (!holidaysValue.isUndefined() && !holidaysValue.isNull()) {
        (*errors)[QStringLiteral("holidays")] << QStringLiteral("Bayramlar siyahı olmalıdır.");
    }
    in->holidays = QString::fromUtf8(QJsonDocument(holidays).toJson(QJsonDocument::Compact));
}

}  // namespace dersova::devserver
