#include "data/remote/dto/student_dto.h"

#include "core/format/formatters.h"
#include "core/utils/json_helpers.h"

#include <QJsonArray>
#include <cmath>

namespace dersova {

namespace wire {

UnknownFailure malformed(const QString &what)
{
    return UnknownFailure(QStringLiteral("Serverdən gələn cavab düzgün formatda deyil (%1)").arg(what));
}

static QJsonValue member(const QJsonObject &o, const QString &key) { return o.value(key); }
static bool absent(const QJsonValue &v) { return v.isUndefined() || v.isNull(); }

std::optional<QString> text(const QJsonObject &o, const QString &key)
{
    const QJsonValue v = member(o, key);
    if (absent(v))
        return std::nullopt;
    if (!v.isString())
        throw malformed(key);
    return v.toString();
}

std::optional<qint64> integer(const QJsonObject &o, const QString &key)
{
    const QJsonValue v = member(o, key);
    if (absent(v))
        return std::nullopt;
    const double d = v.toDouble();
    if (!v.isDouble() || d != std::floor(d) || std::fabs(d) > 9.0e15)
        throw malformed(key);
    return static_cast<qint64>(d);
}

std::optional<double> number(const QJsonObject &o, const QString &key)
{
    const QJsonValue v = member(o, key);
    if (absent(v))
        return std::nullopt;
    if (v.isDouble())
        return v.toDouble();
    if (v.isString()) {
        if (auto d = parseDecimalNumber(v.toString()))
            return d;
    }
    throw malformed(key);
}

std::optional<bool> boolean(const QJsonObject &o, const QString &key)
{
    const QJsonValue v = member(o, key);
    if (absent(v))
        return std::nullopt;
    if (v.isBool())
        return v.toBool();
    if (v.isDouble() && (v.toDouble() == 0 || v.toDouble() == 1))
        return v.toDouble() == 1;
    throw malformed(key);
}

std::optional<QDateTime> dateTime(const QJsonObject &o, const QString &key)
{
    const auto t = text(o, key);
    return t ? parseDateTime(*t) : std::nullopt;
}

std::optional<QDate> date(const QJsonObject &o, const QString &key)
{
    const auto dt = dateTime(o, key);
    return dt ? std::optional<QDate>(dt->date()) : std::nullopt;
}

std::optional<QJsonObject> dataObject(const QJsonValue &body, bool allowNull)
{
    if (!body.isObject() || !body.toObject().contains(QStringLiteral("data")))
        throw malformed(QStringLiteral("data"));
    const QJsonValue data = body.toObject().value(QStringLiteral("data"));
    if (data.isNull() && allowNull)
        return std::nullopt;
    if (!data.isObject())
        throw malformed(QStringLiteral("data"));
    return data.toObject();
}

} // namespace wire

namespace StudentDto {

Student fromJson(const QJsonObject &j)
{
    using namespace wire;
    Student s;
    s.id = integer(j, QStringLiteral("id"));
    s.uuid = text(j, QStringLiteral("uuid")).value_or(QString());
    s.userId = integer(j, QStringLiteral("user_id"));
    s.firstName = text(j, QStringLiteral("first_name")).value_or(QString());
    s.lastName = text(j, QStringLiteral("last_name")).value_or(QString());
    s.fatherName = text(j, QStringLiteral("father_name"));
    s.birthDate = date(j, QStringLiteral("birth_date"));
    if (const auto g = text(j, QStringLiteral("gender")))
        s.gender = genderFromString(*g);
    s.phone = text(j, QStringLiteral("phone"));
    s.email = text(j, QStringLiteral("email"));
    s.address = text(j, QStringLiteral("address"));
    s.photoPath = text(j, QStringLiteral("photo_path"));
    s.parentName = text(j, QStringLiteral("parent_name"));
    s.parentPhone = text(j, QStringLiteral("parent_phone"));
    s.parentRelation = text(j, QStringLiteral("parent_relation"));
    s.schoolName = text(j, QStringLiteral("school_name"));
    s.schoolGrade = text(j, QStringLiteral("school_grade"));
    s.status = studentStatusFromString(text(j, QStringLiteral("status")).value_or(QStringLiteral("active")));
    s.registrationDate = date(j, QStringLiteral("registration_date"));
    s.leaveDate = date(j, QStringLiteral("leave_date"));
    s.leaveReason = text(j, QStringLiteral("leave_reason"));
    s.idCardNumber = text(j, QStringLiteral("id_card_number"));
    s.discountPercent = number(j, QStringLiteral("discount_percent")).value_or(0.0);
    s.discountReason = text(j, QStringLiteral("discount_reason"));
    s.whatsappPhone = text(j, QStringLiteral("whatsapp_phone"));
    s.hasCallmebotApikey = boolean(j, QStringLiteral("has_callmebot_apikey")).value_or(false);
    s.notifyParent = boolean(j, QStringLiteral("notify_parent")).value_or(true);
    s.createdAt = dateTime(j, QStringLiteral("created_at"));
    s.updatedAt = dateTime(j, QStringLiteral("updated_at"));
    s.deletedAt = dateTime(j, QStringLiteral("deleted_at"));
    return s;
}

QJsonObject toJson(const Student &s, Absent absent)
{
    QJsonObject j;
    auto put = [&](const char *key, const std::optional<QString> &value) {
        if (value)
            j.insert(QLatin1String(key), *value);
        else if (absent == Absent::sendNull)
            j.insert(QLatin1String(key), QJsonValue::Null);
    };
    auto putDate = [&](const char *key, const std::optional<QDate> &value) {
        put(key, value ? std::optional<QString>(wireDate(*value)) : std::nullopt);
    };
    if (!s.uuid.isEmpty())
        j.insert(QStringLiteral("uuid"), s.uuid);
    j.insert(QStringLiteral("first_name"), s.firstName);
    j.insert(QStringLiteral("last_name"), s.lastName);
    put("father_name", s.fatherName);
    putDate("birth_date", s.birthDate);
    put("gender", s.gender ? std::optional<QString>(genderValue(*s.gender)) : std::nullopt);
    put("phone", s.phone);
    put("email", s.email);
    put("address", s.address);
    put("parent_name", s.parentName);
    put("parent_phone", s.parentPhone);
    put("parent_relation", s.parentRelation);
    put("school_name", s.schoolName);
    put("school_grade", s.schoolGrade);
    j.insert(QStringLiteral("status"), studentStatusValue(s.status));
    putDate("registration_date", s.registrationDate);
    putDate("leave_date", s.leaveDate);
    put("leave_reason", s.leaveReason);
    put("id_card_number", s.idCardNumber);
    j.insert(QStringLiteral("discount_percent"), s.discountPercent);
    put("discount_reason", s.discountReason);
    put("whatsapp_phone", s.whatsappPhone);
    if (s.callmebotApikey && !s.callmebotApikey->isEmpty())
        j.insert(QStringLiteral("callmebot_apikey"), *s.callmebotApikey);
    j.insert(QStringLiteral("notify_parent"), s.notifyParent);
    return j;
}

StudentsPage pageFromJson(const QJsonValue &body)
{
    const QJsonObject root = body.toObject();
    const QJsonValue data = root.value(QStringLiteral("data"));
    if (!body.isObject() || !data.isArray())
        throw wire::malformed(QStringLiteral("data"));
    StudentsPage page;
    for (const QJsonValue &item : data.toArray()) {
        if (!item.isObject())
            throw wire::malformed(QStringLiteral("data"));
        page.data.append(fromJson(item.toObject()));
    }
    const QJsonObject meta = root.value(QStringLiteral("meta")).toObject();
    page.total = meta.contains(QStringLiteral("total")) ? toInt(meta.value(QStringLiteral("total"))) : 0;
    page.currentPage = meta.contains(QStringLiteral("current_page")) ? toInt(meta.value(QStringLiteral("current_page"))) : 1;
    page.lastPage = meta.contains(QStringLiteral("last_page")) ? toInt(meta.value(QStringLiteral("last_page"))) : 1;
    return page;
}

} // namespace StudentDto

} // namespace dersova
