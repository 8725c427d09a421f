// Sign-in, the signed-in user's profile, password and avatar. These answers carry "token" and
// "user" at the top level, without "data".

#include "routes.h"

#include "accounts.h"
#include "dev_server.h"
#include "storage.h"
#include "validation.h"

namespace dersova::devserver {

QJsonObject userJson(const QVariantMap &row)
{
    return QJsonObject{
        {QStringLiteral("id"), row.value(QStringLiteral("id")).toLongLong()},
        {QStringLiteral("uuid"), row.value(QStringLiteral("uuid")).toString()},
        {QStringLiteral("email"), textOrNull(row.value(QStringLiteral("email")))},
        {QStringLiteral("phone"), textOrNull(row.value(QStringLiteral("phone")))},
        {QStringLiteral("full_name"), row.value(QStringLiteral("full_name")).toString()},
        {QStringLiteral("role"), row.value(QStringLiteral("role")).toString()},
        {QStringLiteral("avatar_path"), textOrNull(row.value(QStringLiteral("avatar_path")))},
        {QStringLiteral("is_active"), row.value(QStringLiteral("is_active")).toInt() != 0},
        {QStringLiteral("last_login_at"), isoOrNull(row.value(QStringLiteral("last_login_at")))},
        {QStringLiteral("created_at"), isoOrNull(row.value(QStringLiteral("created_at")))},
        {QStringLiteral("updated_at"), isoOrNull(row.value(QStringLiteral("updated_at")))},
    };
}

namespace {

HttpResponse userAnswer(Ctx &c)
{
    const QVariantMap row = c.db.one(QStringLiteral("SELECT * FROM users WHERE id = ?"), {c.user.id});
    return jsonResponse(200, QJsonObject{{QStringLiteral("user"), userJson(row)}});
}

QString issueToken(Ctx &c, qint64 userId, const QString &deviceName)
{
    const QByteArray token = randomBytes(32).toHex();
    requireWritten(c.db.exec(QStringLiteral("INSERT INTO tokens(user_id, token_hash, device_name, created_at) VALUES(?,?,?,?)"),
                             {userId, sha256(token), deviceName.left(100), nowMs()}));
    return QString::fromLatin1(token);
}

HttpResponse login(Ctx &c)
{
    const QString loginText = c.body.value(QStringLiteral("login")).toString().trimmed();
    const QString password = c.body.value(QStringLiteral("password")).toString();
    FieldErrors errors;
    if (loginText.isEmpty())
        errors[QStringLiteral("login")] << QStringLiteral("Login daxil edin.");
    if (password.isEmpty())
        errors[QStringLiteral("password")] << QStringLiteral("Şifrə mütləqdir.");
    if (!errors.isEmpty())
        return invalid(errors);

    QVariantMap row;
    if (loginText.contains(QLatin1Char('@')))
        row = c.db.one(QStringLiteral("SELECT * FROM users WHERE email = ? COLLATE NOCASE"), {loginText});
    else
        row = c.db.one(QStringLiteral("SELECT * FROM users WHERE phone = ?"), {normalizePhone(loginText)});
    if (row.isEmpty()) {
        // Same work as for a known login, so the answer time does not tell which logins exist.
        hashPassword(password, QByteArray(16, '\0'), c.options.passwordIterations);
        return message(401, QStringLiteral("Giriş məlumatları yanlışdır."));
    }
    if (!verifyPassword(row, password))
        return message(401, QStringLiteral("Giriş məlumatları yanlışdır."));
    if (row.value(QStringLiteral("is_active")).toInt() == 0)
        return message(403, QStringLiteral("Hesabınız deaktiv edilib."));

    const qint64 id = row.value(QStringLiteral("id")).toLongLong();
    const QString device = c.body.value(QStringLiteral("device_name")).toString();
    const QString token = issueToken(c, id, device.isEmpty() ? QStringLiteral("naməlum") : device);
    c.db.exec(QStringLiteral("UPDATE users SET last_login_at = ? WHERE id = ?"), {nowMs(), id});
    row = c.db.one(QStringLiteral("SELECT * FROM users WHERE id = ?"), {id});
    return jsonResponse(200, QJsonObject{{QStringLiteral("token"), token}, {QStringLiteral("user"), userJson(row)}});
}

HttpResponse me(Ctx &c)
{
    return jsonResponse(200, QJsonObject{{QStringLiteral("user"), userJson(c.user.row)}});
}

HttpResponse updateMe(Ctx &c)
{
    FieldErrors errors;
    const QJsonValue nameValue = c.body.value(QStringLiteral("full_name"));
    const QString fullName = nameValue.toString().trimmed();
    if (!nameValue.isString() || fullName.isEmpty())
        errors[QStringLiteral("full_name")] << QStringLiteral("Ad mütləqdir.");
    else if (fullName.size() < 2)
        errors[QStringLiteral("full_name")] << QStringLiteral("Ad ən azı 2 simvol olmalıdır.");
    else if (fullName.size() > 150)
        errors[QStringLiteral("full_name")] << QStringLiteral("Ad çox uzundur.");

    // A member that is absent keeps the stored value: a profile save never leaves an account
    // without the e-mail or phone it signs in with.
    QVariant email = c.user.row.value(QStringLiteral("email"));
    QVariant phone = c.user.row.value(QStringLiteral("phone"));
    if (c.body.contains(QStringLiteral("email")) && !c.body.value(QStringLiteral("email")).isNull()) {
        const QString e = c.body.value(QStringLiteral("email")).toString().trimmed();
        if (!isValidEmail(e))
            errors[QStringLiteral("email")] << QStringLiteral("Email formatı yanlışdır.");
        else if (!c.db.one(QStringLiteral("SELECT 1 AS x FROM users WHERE email = ? COLLATE NOCASE AND id <> ?"),
                           {e, c.user.id}).isEmpty())
            errors[QStringLiteral("email")] << QStringLiteral("Bu email artıq istifadə olunur.");
        else
            email = e;
    }
    if (c.body.contains(QStringLiteral("phone")) && !c.body.value(QStringLiteral("phone")).isNull()) {
        const QString p = normalizePhone(c.body.value(QStringLiteral("phone")).toString());
        if (!isValidPhone(p))
            errors[QStringLiteral("phone")] << QStringLiteral("Telefon nömrəsi yanlışdır.");
        else if (!c.db.one(QStringLiteral("SELECT 1 AS x FROM users WHERE phone = ? AND id <> ?"), {p, c.user.id}).isEmpty())
            errors[QStringLiteral("phone")] << QStringLiteral("Bu telefon artıq istifadə olunur.");
        else
            phone = p;
    }
    if (!errors.isEmpty())
        return invalid(errors);
    c.db.exec(QStringLiteral("UPDATE users SET full_name = ?, email = ?, phone = ?, updated_at = ? WHERE id = ?"),
              {fullName, email, phone, nowMs(), c.user.id});
    return userAnswer(c);
}

HttpResponse logout(Ctx &c)
{
    c.db.exec(QStringLiteral("UPDATE tokens SET revoked_at = ? WHERE id = ?"), {nowMs(), c.user.tokenId});
    return message(200, QStringLiteral("Çıxış edildi."));
}

HttpResponse changePassword(Ctx &c)
{
    const QString current = c.body.value(QStringLiteral("current_password")).toString();
    const QString next = c.body.value(QStringLiteral("new_password")).toString();
    const QString confirmation = c.body.value(QStringLiteral("new_password_confirmation")).toString();
    FieldErrors errors;
    if (current.isEmpty())
        errors[QStringLiteral("current_password")] << QStringLiteral("Cari şifrə mütləqdir.");
    else if (!verifyPassword(c.user.row, current))
        errors[QStringLiteral("current_password")] << QStringLiteral("Cari şifrə yanlışdır.");
    if (next.size() < 8)
        errors[QStringLiteral("new_password")] << QStringLiteral("Şifrə minimum 8 simvol olmalıdır.");
    else if (next != confirmation)
        errors[QStringLiteral("new_password")] << QStringLiteral("Şifrələr uyğun gəlmir.");
    if (!errors.isEmpty())
        return invalid(errors);
    const QByteArray salt = randomBytes(16);
    const int iterations = c.options.passwordIterations;
    const qint64 now = nowMs();
    c.db.exec(QStringLiteral("UPDATE users SET password_salt = ?, password_hash = ?, password_iterations = ?, "
                             "updated_at = ? WHERE id = ?"),
              {salt, hashPassword(next, salt, iterations), iterations, now, c.user.id});
    // Other sessions of this user end; the one that changed the password stays signed in.
    c.db.exec(QStringLiteral("UPDATE tokens SET revoked_at = ? WHERE user_id = ? AND id <> ? AND revoked_at IS NULL"),
              {now, c.user.id, c.user.tokenId});
    return message(200, QStringLiteral("Şifrə uğurla dəyişdirildi."));
}

HttpResponse uploadAvatar(Ctx &c)
{
    const QString path = replaceStoredImage(c, QStringLiteral("avatar"), 5 * 1024 * 1024,
                                            QStringLiteral("Şəkil 5 MB-dan böyük ola bilməz."), QStringLiteral("avatars"),
                                            c.user.row.value(QStringLiteral("avatar_path")));
    c.db.exec(QStringLiteral("UPDATE users SET avatar_path = ?, updated_at = ? WHERE id = ?"), {path, nowMs(), c.user.id});
    return userAnswer(c);
}

HttpResponse deleteAvatar(Ctx &c)
{
    removeStored(c.storageRoot, c.user.row.value(QStringLiteral("avatar_path")).toString());
    c.db.exec(QStringLiteral("UPDATE users SET avatar_path = NULL, updated_at = ? WHERE id = ?"), {nowMs(), c.user.id});
    return userAnswer(c);
}

}  // namespace

void addAuthRoutes(RouteTable &t)
{
    const Roles anyUser = Roles::signedIn();
    t.add({
        {Method::Post, "/auth/login", Roles::everyone(), login},
        {Method::Get, "/auth/me", anyUser, me},
        {Method::Put, "/auth/me", anyUser, updateMe},
        {Method::Post, "/auth/logout", anyUser, logout},
        {Method::Post, "/auth/change-password", anyUser, changePassword},
        {Method::Post, "/auth/me/avatar", anyUser, uploadAvatar},
        {Method::Delete, "/auth/me/avatar", anyUser, deleteAvatar},
    });
}

}  // namespace dersova::devserver
