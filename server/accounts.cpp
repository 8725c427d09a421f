/*
 * Turns passwords into salted hashes, stores them with new users and checks a password against a
 * stored row. insertUser() writes the salt, the hash and the round count side by side;
 * verifyPassword() derives again with that row's own salt and rounds and compares the result.
 * Changing the default rounds therefore leaves existing rows verifiable.
 */
#include "accounts.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QUuid>

namespace dersova::devserver {

QByteArray randomBytes(int n)
{
    QByteArray out(n, Qt::Uninitialized);
    // bounded(256) excludes its upper end, so each byte gets a value from 0 to 255 and none stays
    // uninitialized.
    for (int i = 0; i < n; ++i)
        out[i] = static_cast<char>(QRandomGenerator::system()->bounded(256));
    return out;
}

QByteArray sha256(const QByteArray &in) { return QCryptographicHash::hash(in, QCryptographicHash::Sha256); }

QByteArray hashPassword(const QString &password, const QByteArray &salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations, 32);
}

bool verifyPassword(const QVariantMap &userRow, const QString &password)
{
    const QByteArray salt = userRow.value(QStringLiteral("password_salt")).toByteArray();
    const QByteArray stored = userRow.value(QStringLiteral("password_hash")).toByteArray();
    const int iterations = userRow.value(QStringLiteral("password_iterations")).toInt();
    // A row that lacks a salt, a hash or a positive round count matches no password.
    if (salt.isEmpty() || stored.isEmpty() || iterations <= 0)
        return false;
    const QByteArray computed = hashPassword(password, salt, iterations);
    if (computed.size() != stored.size())
        return false;
    unsigned char diff = 0;
    // Goes through the whole hash and ORs the differences: 0x5A against 0x5B leaves 0x01 in diff,
    // which later equal bytes cannot clear.
    for (qsizetype i = 0; i < computed.size(); ++i)
        diff |= static_cast<unsigned char>(computed[i] ^ stored[i]);
    return diff == 0;
}

qint64 insertUser(SqliteDb &db, const NewUser &user, QString *uuid)
{
    const QByteArray salt = randomBytes(16);
    const QString newUuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (db.exec(QStringLiteral("INSERT INTO users(uuid, email, phone, full_name, role, password_salt, password_hash, "
                               "password_iterations, created_at, updated_at) VALUES(?,?,?,?,?,?,?,?,?,?)"),
                {newUuid, user.email, user.phone, user.fullName, user.role, salt,
                 hashPassword(user.password, salt, user.iterations), user.iterations, user.createdAt, user.createdAt})
        < 0)
        return -1;
    if (uuid)
        *uuid = newUuid;
    // Read straight after the insert, because another insert on this connection would change it.
    return db.lastInsertId();
}

}  // namespace dersova::devserver
