// Sign-in accounts of people records (students, teachers): made by an administrator from the
// record, linked through the record's user_id, stopped when the record is removed.

#include "routes.h"

#include "accounts.h"
#include "dev_server.h"
#include "validation.h"

namespace dersova::devserver {

// Validates the body, inserts the user, then links the record to it. The record must be a loaded
// row with id, uuid, user_id and the name columns; kind supplies the table, role and texts that
// differ between kinds of people.
HttpResponse createRecordAccount(Ctx &c, const RecordAccount &kind, const QVariantMap &record)
{
    if (!record.value(QStringLiteral("user_id")).isNull())
        return message(422, kind.alreadyHasOne);

    // Field errors are gathered in the reader and acted on together at check(), so nothing below
    // it runs on a rejected body.
    BodyReader in(c.body);
    const QString email = in.email(QStringLiteral("email")).toString();
    const QString phone = in.phone(QStringLiteral("phone")).toString();
    const QJsonValue passwordValue = c.body.value(QStringLiteral("password"));
    // The two failed() tests keep this message from being added when an address or number was
    // given but rejected, since that field already has its own error.
    if (email.isEmpty() && phone.isEmpty() && !in.failed(QStringLiteral("email")) && !in.failed(QStringLiteral("phone")))
        in.fail(QStringLiteral("email"), QStringLiteral("Email və ya telefon mütləqdir."));
    // A missing password or a JSON number such as 123456 is not a string and fails here too.
    // Exactly 6 characters pass, as does a length equal to kMaxPasswordLength.
    if (!passwordValue.isString() || passwordValue.toString().size() < 6)
        in.fail(QStringLiteral("password"), QStringLiteral("Şifrə minimum 6 simvol olmalıdır."));
    else if (passwordValue.toString().size() > kMaxPasswordLength)
        in.fail(QStringLiteral("password"), QStringLiteral("Şifrə çox uzundur."));
    in.check();
    // Emails are compared without regard to ASCII letter case. An email already in use is reported
    // before the phone is looked at.
    if (!email.isEmpty() && !c.db.one(QStringLiteral("SELECT 1 AS x FROM users WHERE email = ? COLLATE NOCASE"), {email}).isEmpty())
        return invalidField(QStringLiteral("email"), QStringLiteral("Bu email artıq istifadə olunur (taken)."));
    if (!phone.isEmpty() && !c.db.one(QStringLiteral("SELECT 1 AS x FROM users WHERE phone = ?"), {phone}).isEmpty())
        return invalidField(QStringLiteral("phone"), QStringLiteral("Bu telefon artıq istifadə olunur (taken)."));

    // An absent contact is stored as NULL, not as an empty string that several users would then
    // share.
    const QVariant emailValue = email.isEmpty() ? QVariant() : QVariant(email);
    const QVariant phoneValue = phone.isEmpty() ? QVariant() : QVariant(phone);
    const qint64 now = nowMs();
    const QString fullName = (record.value(QStringLiteral("first_name")).toString() + QLatin1Char(' ')
                              + record.value(QStringLiteral("last_name")).toString()).trimmed();
    QString userUuid;
    // The user must exist before the link, because its id is what goes into the record. A negative
    // id signals failure.
    const qint64 userId = insertUser(c.db,
                                     {emailValue, phoneValue, fullName, kind.role, passwordValue.toString(),
                                      c.options.passwordIterations, now},
                                     &userUuid);
    if (userId < 0)
        return serverError();
    // A table name cannot be a bound parameter, so it is put into the text; kind.table must
    // therefore never come from a request.
    requireWritten(c.db.exec(QStringLiteral("UPDATE %1 SET user_id = ?, updated_at = ? WHERE id = ?").arg(kind.table),
                             {userId, now, record.value(QStringLiteral("id"))}));
    return data(201, QJsonObject{
                         {QStringLiteral("user_id"), userId},
                         {QStringLiteral("uuid"), userUuid},
                         {QStringLiteral("email"), textOrNull(emailValue)},
                         {QStringLiteral("phone"), textOrNull(phoneValue)},
                         {QStringLiteral("full_name"), fullName},
                         {QStringLiteral("role"), kind.role},
                         {kind.ownerKey, record.value(QStringLiteral("uuid")).toString()},
                     });
}

// Stops the account but keeps both the user row and the record's user_id, so createRecordAccount
// would still refuse the same record.
void endRecordAccount(Ctx &c, const QVariantMap &record)
{
    const QVariant userId = record.value(QStringLiteral("user_id"));
    if (userId.isNull())
        return;
    const qint64 now = nowMs();
    c.db.exec(QStringLiteral("UPDATE users SET is_active = 0, updated_at = ? WHERE id = ?"), {now, userId});
    // Clearing is_active does not touch the token rows, so they are revoked separately. Tokens
    // revoked earlier keep their original time.
    c.db.exec(QStringLiteral("UPDATE tokens SET revoked_at = ? WHERE user_id = ? AND revoked_at IS NULL"), {now, userId});
}

}  // namespace dersova::devserver
