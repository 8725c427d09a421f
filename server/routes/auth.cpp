// Sign-in, the signed-in user's profile, password and avatar. These answers carry "token" and
// "user" at the top level, without "data".

#include "routes.h"

#include "accounts.h"
#include "dev_server.h"
#include "storage.h"
#include "validation.h"

#include <QPointer>

#include <memory>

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

QString issueToken(SqliteDb &db, qint64 userId, const QString &deviceName)
{
    const QByteArray token = randomBytes(32).toHex();
    requireWritten(db.exec(QStringLiteral("INSERT INTO tokens(user_id, token_hash, device_name, created_at) VALUES(?,?,?,?)"),
                           {userId, sha256(token), deviceName.left(100), nowMs()}));
    return QString::fromLatin1(token);
}

HttpResponse badCredentials() { return message(401, QStringLiteral("Giriş məlumatları yanlışdır.")); }

// 429 with the minutes to wait in `text` (%1) and Retry-After in seconds.
HttpResponse tooManyAttempts(qint64 waitMs, const QString &text)
{
    const qint64 minutes = qMax<qint64>(1, (waitMs + 59999) / 60000);
    HttpResponse r = message(429, text.arg(minutes));
    r.extraHeaders.append(qMakePair(QByteArray("Retry-After"), QByteArray::number((waitMs + 999) / 1000)));
    return r;
}

// A stand-in for an unknown login: hashing the password against it takes as long as for a
// real account, so the answer time does not tell which logins exist. It matches no password.
QVariantMap unknownLoginRow(int iterations)
{
    return {{QStringLiteral("password_salt"), randomBytes(16)},
            {QStringLiteral("password_hash"), randomBytes(32)},
            {QStringLiteral("password_iterations"), iterations}};
}

// The sign-in after the password check, on the server's thread, in a transaction of its own.
HttpResponse completeLogin(DevServer &server, const QVariantMap &checked, const QString &device)
{
    SqliteDb &db = server.db();
    const qint64 id = checked.value(QStringLiteral("id")).toLongLong();
    const QVariantMap row = db.one(QStringLiteral("SELECT * FROM users WHERE id = ?"), {id});
    // The password may have changed while it was being checked.
    if (row.isEmpty() || row.value(QStringLiteral("password_hash")) != checked.value(QStringLiteral("password_hash")))
        return badCredentials();
    if (row.value(QStringLiteral("is_active")).toInt() == 0)
        return message(403, QStringLiteral("Hesabınız deaktiv edilib."));
    const QString token = issueToken(db, id, device.isEmpty() ? QStringLiteral("naməlum") : device);
    db.exec(QStringLiteral("UPDATE users SET last_login_at = ? WHERE id = ?"), {nowMs(), id});
    return jsonResponse(200, QJsonObject{{QStringLiteral("token"), token},
                                         {QStringLiteral("user"), userJson(db.one(QStringLiteral("SELECT * FROM users WHERE id = ?"), {id}))}});
}

// The password is checked on a worker thread (PBKDF2 takes a good part of a second), so the
// answer is deferred. Every attempt counts as a failure of its login and address until it
// proves right; a login or address past its limit is answered 429 without a check.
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

    const bool byEmail = loginText.contains(QLatin1Char('@'));
    const QString normalizedLogin = byEmail ? loginText.toLower() : normalizePhone(loginText);
    // Kept as a hash, so a long made-up login costs the limiter no more than a short one.
    const QString loginKey = QString::fromLatin1(sha256(normalizedLogin.toUtf8()).toHex());
    const QString addressKey = c.req.peer.toString();
    DevServer &server = *c.server;
    SignInLimiter &perLogin = server.failedSignInsPerLogin();
    SignInLimiter &perAddress = server.failedSignInsPerAddress();
    const qint64 now = nowMs();
    const qint64 wait = qMax(perLogin.waitFor(loginKey, now), perAddress.waitFor(addressKey, now));
    if (wait > 0)
        return tooManyAttempts(wait, QStringLiteral("Çox sayda uğursuz giriş cəhdi. %1 dəqiqə sonra yenidən cəhd edin."));
    perLogin.recordFailure(loginKey, now);
    perAddress.recordFailure(addressKey, now);

    QVariantMap row = byEmail ? c.db.one(QStringLiteral("SELECT * FROM users WHERE email = ? COLLATE NOCASE"), {loginText})
                              : c.db.one(QStringLiteral("SELECT * FROM users WHERE phone = ?"), {normalizedLogin});
    const bool known = !row.isEmpty();
    if (!known)
        row = unknownLoginRow(c.options.passwordIterations);
    const QString device = c.body.value(QStringLiteral("device_name")).toString();

    HttpResponse later;
    QPointer<DevServer> guard(&server);
    later.deferred = [guard, row, password, known, device, loginKey, addressKey](std::function<void(HttpResponse)> answer) {
        if (!guard)
            return;
        guard->offThread([row, password] { return verifyPassword(row, password); },
                         [guard, row, known, device, loginKey, addressKey, answer](bool matches) {
                             if (!guard)
                                 return;
                             if (!known || !matches) {
                                 answer(badCredentials());
                                 return;
                             }
                             guard->failedSignInsPerLogin().clear(loginKey);
                             guard->failedSignInsPerAddress().forgetLatest(addressKey);
                             answer(guard->inTransaction([&] { return completeLogin(*guard, row, device); }));
                         });
    };
    return later;
}

HttpResponse me(Ctx &c)
{
    return jsonResponse(200, QJsonObject{{QStringLiteral("user"), userJson(c.user.row)}});
}

HttpResponse updateMe(Ctx &c)
{
    BodyReader in(c.body);
    const QString fullName = in.requiredText(QStringLiteral("full_name"), 150, QStringLiteral("Ad mütləqdir."), 2);

    // A member that is absent keeps the stored value: a profile save never leaves an account
    // without the e-mail or phone it signs in with.
    QVariant email = c.user.row.value(QStringLiteral("email"));
    QVariant phone = c.user.row.value(QStringLiteral("phone"));
    const QVariant givenEmail = in.email(QStringLiteral("email"));
    const QVariant givenPhone = in.phone(QStringLiteral("phone"));
    if (!givenEmail.isNull()) {
        if (!c.db.one(QStringLiteral("SELECT 1 AS x FROM users WHERE email = ? COLLATE NOCASE AND id <> ?"),
                      {givenEmail, c.user.id}).isEmpty())
            in.fail(QStringLiteral("email"), QStringLiteral("Bu email artıq istifadə olunur."));
        email = givenEmail;
    }
    if (!givenPhone.isNull()) {
        if (!c.db.one(QStringLiteral("SELECT 1 AS x FROM users WHERE phone = ? AND id <> ?"), {givenPhone, c.user.id}).isEmpty())
            in.fail(QStringLiteral("phone"), QStringLiteral("Bu telefon artıq istifadə olunur."));
        phone = givenPhone;
    }
    in.check();
    c.db.exec(QStringLiteral("UPDATE users SET full_name = ?, email = ?, phone = ?, updated_at = ? WHERE id = ?"),
              {fullName, email, phone, nowMs(), c.user.id});
    return userAnswer(c);
}

HttpResponse logout(Ctx &c)
{
    c.db.exec(QStringLiteral("UPDATE tokens SET revoked_at = ? WHERE id = ?"), {nowMs(), c.user.tokenId});
    return message(200, QStringLiteral("Çıxış edildi."));
}

// The password change after the check, on the server's thread, in a transaction of its own.
HttpResponse completePasswordChange(SqliteDb &db, const QVariantMap &checked, qint64 tokenId, const QByteArray &salt,
                                    const QByteArray &hash, int iterations)
{
    const qint64 id = checked.value(QStringLiteral("id")).toLongLong();
    const QVariantMap row = db.one(QStringLiteral("SELECT u.password_hash, u.is_active, t.revoked_at FROM users u "
                                                  "JOIN tokens t ON t.user_id = u.id WHERE u.id = ? AND t.id = ?"),
                                   {id, tokenId});
    if (row.isEmpty() || row.value(QStringLiteral("is_active")).toInt() == 0
        || !row.value(QStringLiteral("revoked_at")).isNull())
        return unauthorized();  // signed out or stopped while the password was being checked
    if (row.value(QStringLiteral("password_hash")) != checked.value(QStringLiteral("password_hash")))
        return invalidField(QStringLiteral("current_password"), QStringLiteral("Cari şifrə yanlışdır."));
    const qint64 now = nowMs();
    requireWritten(db.exec(QStringLiteral("UPDATE users SET password_salt = ?, password_hash = ?, password_iterations = ?, "
                                          "updated_at = ? WHERE id = ?"),
                           {salt, hash, iterations, now, id}));
    // Other sessions of this user end; the one that changed the password stays signed in.
    db.exec(QStringLiteral("UPDATE tokens SET revoked_at = ? WHERE user_id = ? AND id <> ? AND revoked_at IS NULL"),
            {now, id, tokenId});
    return message(200, QStringLiteral("Şifrə uğurla dəyişdirildi."));
}

// The current password is checked and the new one hashed on a worker thread, so the answer is
// deferred. As with sign-ins, every attempt counts as a failure of the account until it proves
// right, and an account past its limit is answered 429 without a check.
HttpResponse changePassword(Ctx &c)
{
    const QString current = c.body.value(QStringLiteral("current_password")).toString();
    const QString next = c.body.value(QStringLiteral("new_password")).toString();
    const QString confirmation = c.body.value(QStringLiteral("new_password_confirmation")).toString();
    FieldErrors errors;
    if (current.isEmpty())
        errors[QStringLiteral("current_password")] << QStringLiteral("Cari şifrə mütləqdir.");
    if (next.size() < 8)
        errors[QStringLiteral("new_password")] << QStringLiteral("Şifrə minimum 8 simvol olmalıdır.");
    else if (next.size() > kMaxPasswordLength)
        errors[QStringLiteral("new_password")] << QStringLiteral("Şifrə çox uzundur.");
    else if (next != confirmation)
        errors[QStringLiteral("new_password")] << QStringLiteral("Şifrələr uyğun gəlmir.");
    if (!errors.isEmpty())
        return invalid(errors);

    DevServer &server = *c.server;
    const QString accountKey = QString::number(c.user.id);
    const qint64 now = nowMs();
    if (const qint64 wait = server.failedPasswordChecks().waitFor(accountKey, now); wait > 0)
        return tooManyAttempts(wait, QStringLiteral("Çox sayda yanlış şifrə cəhdi. %1 dəqiqə sonra yenidən cəhd edin."));
    server.failedPasswordChecks().recordFailure(accountKey, now);

    const QVariantMap row = c.user.row;
    const qint64 tokenId = c.user.tokenId;
    const QByteArray salt = randomBytes(16);
    const int iterations = c.options.passwordIterations;
    auto hash = std::make_shared<QByteArray>();
    HttpResponse later;
    QPointer<DevServer> guard(&server);
    later.deferred = [guard, row, current, next, salt, iterations, hash, accountKey,
                      tokenId](std::function<void(HttpResponse)> answer) {
        if (!guard)
            return;
        guard->offThread(
            [row, current, next, salt, iterations, hash] {
                if (!verifyPassword(row, current))
                    return false;
                *hash = hashPassword(next, salt, iterations);
                return true;
            },
            [guard, row, salt, iterations, hash, accountKey, tokenId, answer](bool matches) {
                if (!guard)
                    return;
                if (!matches) {
                    answer(invalidField(QStringLiteral("current_password"), QStringLiteral("Cari şifrə yanlışdır.")));
                    return;
                }
                guard->failedPasswordChecks().clear(accountKey);
                answer(guard->inTransaction(
                    [&] { return completePasswordChange(guard->db(), row, tokenId, salt, *hash, iterations); }));
            });
    };
    return later;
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
        {Method::Post, "/auth/me/avatar", anyUser, uploadAvatar, {}, kImageUploadBodyBytes},
        {Method::Delete, "/auth/me/avatar", anyUser, deleteAvatar},
    });
}

}  // namespace dersova::devserver
