// The centre's settings: one record, read by everyone signed in and changed by administrators.

#include "routes.h"

#include "storage.h"
#include "validation.h"

#include <QSet>

namespace dersova::devserver {

// Takes the row with the lowest id as the one settings record and gives an empty map when the
// table has none. Callers must test for that: getSettings answers with null data, putSettings and
// deleteLogo with not found, uploadLogo with a server error. The writing handlers call it again
// after their UPDATE, so the answer shows what is stored.
QVariantMap settingsRow(SqliteDb &db)
{
    return db.one(QStringLiteral("SELECT * FROM settings ORDER BY id LIMIT 1"));
}

// The messaging key itself is left out; has_callmebot_apikey only tells whether one is stored.
// Phones, links, hours and holidays are kept as JSON text in their columns and are turned back
// into arrays and objects here.
QJsonObject settingsJson(const QVariantMap &row)
{
    return QJsonObject{
        {QStringLiteral("id"), row.value(QStringLiteral("id")).toLongLong()},
        {QStringLiteral("uuid"), row.value(QStringLiteral("uuid")).toString()},
        {QStringLiteral("center_name"), row.value(QStringLiteral("center_name")).toString()},
        {QStringLiteral("address"), textOrNull(row.value(QStringLiteral("address")))},
        {QStringLiteral("phones"), jsonArrayOf(row.value(QStringLiteral("phones")))},
        {QStringLiteral("email"), textOrNull(row.value(QStringLiteral("email")))},
        {QStringLiteral("logo_path"), textOrNull(row.value(QStringLiteral("logo_path")))},
        {QStringLiteral("social_links"), jsonObjectOf(row.value(QStringLiteral("social_links")))},
        {QStringLiteral("working_hours"), jsonObjectOf(row.value(QStringLiteral("working_hours")))},
        {QStringLiteral("holidays"), jsonArrayOf(row.value(QStringLiteral("holidays")))},
        {QStringLiteral("currency"), row.value(QStringLiteral("currency")).toString()},
        {QStringLiteral("tax_id"), textOrNull(row.value(QStringLiteral("tax_id")))},
        {QStringLiteral("callmebot_admin_phone"), textOrNull(row.value(QStringLiteral("callmebot_admin_phone")))},
        {QStringLiteral("has_callmebot_apikey"),
         !row.value(QStringLiteral("callmebot_admin_apikey")).toString().isEmpty()},
        {QStringLiteral("created_at"), isoOrNull(row.value(QStringLiteral("created_at")))},
        {QStringLiteral("updated_at"), isoOrNull(row.value(QStringLiteral("updated_at")))},
    };
}

namespace {

// Upper bounds of the lists in a settings body, so that one request cannot hold the server.
constexpr int kMaxPhones = 20;
// Counts name and address pairs; readLinks hands it to in.object.
constexpr int kMaxLinks = 50;
// Applies to the list as sent, before readHolidays drops repeated dates.
constexpr int kMaxHolidays = 1000;

// The stored JSON texts of "phones", "social_links", "working_hours" and "holidays".
QJsonArray readPhones(BodyReader &in)
{
    QJsonArray phones;
    const QString key = QStringLiteral("phones");
    for (const QString &p : in.textList(key, kMaxPhones, 30, QStringLiteral("Telefon nömrələri siyahı olmalıdır."))) {
        // The normalized form is both what is checked and what is stored, while the error quotes
        // the number as it was typed.
        const QString n = normalizePhone(p);
        if (!isValidPhone(n)) {
            in.fail(key, QStringLiteral("Telefon nömrəsi yanlışdır: %1").arg(p));
            // The first bad number ends the loop. The shortened list is not saved, since
            // putSettings checks the reader's failures before it writes.
            break;
        }
        phones.append(n);
    }
    return phones;
}

// Name to address, both texts (a name of at most 50 characters, an address of at most 500);
// a pair with a blank address is dropped.
QJsonObject readLinks(BodyReader &in)
{
    const QString key = QStringLiteral("social_links");
    const QJsonObject links = in.object(key, kMaxLinks, QStringLiteral("Keçidlər obyekt olmalıdır."));
    // Built anew because names are cleaned on the way. If two names become equal once cleaned, the
    // later pair replaces the earlier one.
    QJsonObject out;
    for (auto it = links.begin(); it != links.end(); ++it) {
        QString name;
        // The length limit applies to the cleaned name: 50 characters pass, 51 do not. A non-text
        // address, such as a number or null, rejects the whole object.
        if (!cleanText(it.key(), &name) || name.isEmpty() || name.size() > 50 || !it.value().isString()) {
            in.fail(key, QStringLiteral("Keçidlər ad və ünvan mətnləri olmalıdır."));
            return {};
        }
        // A null result alone does not tell a blank address from a bad one, so in.failed is asked
        // first: a failure discards the links, a blank address just drops its pair.
        const QVariant address = in.cleanValue(key, it.value(), 500);
        if (in.failed(key))
            return {};
        if (!address.isNull())
            out.insert(name, address.toString());
    }
    return out;
}

// Weekday ("monday" .. "sunday") to {"open", "close", "closed"}: times "HH:MM" or null, an
// open day's opening before its closing.
QJsonObject readHours(BodyReader &in)
{
    // Keys must match these exactly, in lower case. The list's size also serves as the largest
    // number of entries accepted below.
    static const QStringList days{QStringLiteral("monday"), QStringLiteral("tuesday"), QStringLiteral("wednesday"),
                                  QStringLiteral("thursday"), QStringLiteral("friday"), QStringLiteral("saturday"),
                                  QStringLiteral("sunday")};
    const QString key = QStringLiteral("working_hours");
    const QJsonObject hours = in.object(key, int(days.size()), QStringLiteral("İş saatları obyekt olmalıdır."));
    QJsonObject out;
    for (auto it = hours.begin(); it != hours.end(); ++it) {
        // For a value that is not an object this is an empty object, so the loops below run
        // without harm and the isObject test on the next line is what rejects it.
        const QJsonObject day = it.value().toObject();
        // `ok` gathers the result of the structural checks for this day, so an unknown weekday, a
        // strange member and a bad time share the one message below.
        bool ok = days.contains(it.key()) && it.value().isObject();
        for (auto m = day.begin(); ok && m != day.end(); ++m)
            ok = QStringList{QStringLiteral("open"), QStringLiteral("close"), QStringLiteral("closed")}.contains(m.key());
        // Absent or null counts as not closed; 1 or "yes" is an error, because toBool would
        // silently turn it into false.
        const QJsonValue closedValue = day.value(QStringLiteral("closed"));
        ok = ok && (closedValue.isUndefined() || closedValue.isNull() || closedValue.isBool());
        // The three members are written whatever the body left out, so an empty day is stored as
        // closed false with open and close null.
        QJsonObject parsed{{QStringLiteral("closed"), closedValue.toBool(false)}};
        for (const QString &edge : {QStringLiteral("open"), QStringLiteral("close")}) {
            const QJsonValue v = day.value(edge);
            // An absent or null time stays null. A time that is given but that wireTime cannot
            // read leaves `t` empty and fails the day.
            const QString t = v.isString() ? wireTime(v.toString()) : QString();
            ok = ok && (v.isUndefined() || v.isNull() || !t.isEmpty());
            parsed.insert(edge, t.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(t));
        }
        if (!ok) {
            in.fail(key, QStringLiteral("İş saatları həftənin günü üzrə \"open\", \"close\" (SS:DD) və \"closed\" olmalıdır."));
            return {};
        }
        // A null member reads as an empty string here, so the order is compared only when both
        // times exist and the day is not closed. "09:00" to "18:00" passes, "09:00" to "09:00" is
        // refused, and a closed day may keep times in any order.
        const QString open = parsed.value(QStringLiteral("open")).toString();
        const QString close = parsed.value(QStringLiteral("close")).toString();
        if (!parsed.value(QStringLiteral("closed")).toBool() && !open.isEmpty() && !close.isEmpty() && open >= close) {
            in.fail(key, QStringLiteral("İş saatlarında başlama vaxtı bitmə vaxtından əvvəl olmalıdır."));
            return {};
        }
        out.insert(it.key(), parsed);
    }
    return out;
}

// Distinct dates in the order given; a set keeps the check linear in the list's length.
QJsonArray readHolidays(BodyReader &in)
{
    QJsonArray holidays;
    QSet<QString> seen;
    const QString key = QStringLiteral("holidays");
    for (const QJsonValue &h : in.array(key, kMaxHolidays, QStringLiteral("Bayramlar siyahı olmalıdır."))) {
        // Converted before the duplicate test, so dates are compared in the form in which they are
        // stored.
        const QString d = h.isString() ? wireDate(h.toString()) : QString();
        if (d.isEmpty()) {
            in.fail(key, QStringLiteral("Bayram tarixləri il-ay-gün formatında olmalıdır."));
            break;
        }
        // The set answers "seen before?" while the array keeps the order, so dates A, B, A are
        // stored as A, B.
        if (!seen.contains(d)) {
            seen.insert(d);
            holidays.append(d);
        }
    }
    return holidays;
}

// A missing settings row is not an error for readers: they get a 200 with null data.
HttpResponse getSettings(Ctx &c)
{
    const QVariantMap s = settingsRow(c.db);
    return data(200, s.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(settingsJson(s)));
}

// PUT /settings/center, and /settings/center/{uuid} (the form a queued change is replayed in).
HttpResponse putSettings(Ctx &c)
{
    // Used for three things below: the uuid to compare, the stored messaging key to fall back on,
    // and the id of the row to update.
    const QVariantMap current = settingsRow(c.db);
    if (current.isEmpty())
        return notFound();
    // The plain route has no argument and skips this test. With a uuid in the path, it must name
    // this record; letter case does not matter.
    if (!c.args.isEmpty() && c.arg(0).toLower() != current.value(QStringLiteral("uuid")).toString().toLower())
        return message(404, QStringLiteral("Parametrlər tapılmadı."));

    // The fields and the four list readers report to this one reader, so a single answer can name
    // several faults. Apart from the messaging key, nothing falls back to `current`: a field left
    // out of the body is not filled from the stored record.
    BodyReader in(c.body);
    const QString centerName = in.requiredText(QStringLiteral("center_name"), 150, QStringLiteral("Mərkəz adı mütləqdir."));
    const QVariant address = in.text(QStringLiteral("address"), 500);
    const QVariant email = in.email(QStringLiteral("email"));
    const QVariant taxId = in.text(QStringLiteral("tax_id"), 50);
    const QVariant adminPhone = in.phone(QStringLiteral("callmebot_admin_phone"), 30);
    const QVariant apikey = in.text(QStringLiteral("callmebot_admin_apikey"), 100);
    const QVariant currency = in.oneOf(QStringLiteral("currency"),
                                       {QStringLiteral("AZN"), QStringLiteral("USD"), QStringLiteral("EUR"), QStringLiteral("TRY")},
                                       QStringLiteral("AZN"), QStringLiteral("Valyuta yanlışdır."));
    const QJsonArray phones = readPhones(in);
    const QJsonObject links = readLinks(in);
    const QJsonObject hours = readHours(in);
    const QJsonArray holidays = readHolidays(in);
    // Must stay after the last reader and before the UPDATE, because the readers return partial or
    // empty values when they fail.
    in.check();

    // The key is write-only: a save without it keeps the stored one. The logo path is managed
    // by the logo endpoints only; a path in the body is ignored.
    requireWritten(c.db.exec(
        QStringLiteral("UPDATE settings SET center_name = ?, address = ?, phones = ?, email = ?, social_links = ?, "
                       "working_hours = ?, holidays = ?, currency = ?, tax_id = ?, callmebot_admin_phone = ?, "
                       "callmebot_admin_apikey = ?, updated_at = ? WHERE id = ?"),
        {centerName, address, compactJson(phones), email, compactJson(links), compactJson(hours), compactJson(holidays),
         currency, taxId, adminPhone, apikey.isNull() ? current.value(QStringLiteral("callmebot_admin_apikey")) : apikey,
         nowMs(), current.value(QStringLiteral("id"))}));
    return data(200, settingsJson(settingsRow(c.db)));
}

// The common last step of upload and delete; a null path clears the logo. Callers make sure that
// the row exists, as an empty map would give a null id and the UPDATE would match nothing.
HttpResponse setLogo(Ctx &c, const QVariant &path)
{
    const QVariantMap s = settingsRow(c.db);
    requireWritten(c.db.exec(QStringLiteral("UPDATE settings SET logo_path = ?, updated_at = ? WHERE id = ?"),
                             {path, nowMs(), s.value(QStringLiteral("id"))}));
    return data(200, settingsJson(settingsRow(c.db)));
}

// The row is checked before the image is stored, so no file is saved without a record to hold its
// path. replaceStoredImage runs as an argument of setLogo, so the new path is written after the
// file is dealt with. The limit of 2 * 1024 * 1024 is 2,097,152 bytes.
HttpResponse uploadLogo(Ctx &c)
{
    const QVariantMap s = settingsRow(c.db);
    if (s.isEmpty())
        return serverError();
    return setLogo(c, replaceStoredImage(c, QStringLiteral("logo"), 2 * 1024 * 1024,
                                         QStringLiteral("Logo 2 MB-dan böyük ola bilməz."), QStringLiteral("logos"),
                                         s.value(QStringLiteral("logo_path"))));
}

// The old path has to be used before setLogo overwrites it with null, as the column is where the
// file's location is kept.
HttpResponse deleteLogo(Ctx &c)
{
    const QVariantMap s = settingsRow(c.db);
    if (s.isEmpty())
        return notFound();
    removeStored(c.storageRoot, s.value(QStringLiteral("logo_path")).toString());
    return setLogo(c, QVariant());
}

}  // namespace

// Both PUT forms lead to putSettings, which tells them apart by the path argument. Only the upload
// route carries its own body limit, to make room for an image.
void addSettingsRoutes(RouteTable &t)
{
    const Roles admin{Role::admin};
    const QString onlyAdmin = QStringLiteral("Yalnız müdriyyət edə bilər.");
    t.add({
        {Method::Get, "/settings/center", Roles::signedIn(), getSettings},
        {Method::Put, "/settings/center", admin, putSettings, onlyAdmin},
        {Method::Put, "/settings/center/*", admin, putSettings, onlyAdmin},
        {Method::Post, "/settings/center/logo", admin, uploadLogo, onlyAdmin, kImageUploadBodyBytes},
        {Method::Delete, "/settings/center/logo", admin, deleteLogo, onlyAdmin},
    });
}

}  // namespace dersova::devserver
