#pragma once
// Passwords, random bytes and new user accounts.
// Passwords: PBKDF2-HMAC-SHA256 with a random 16-byte salt and a 32-byte key; the rounds are
// stored with each user.

#include "sqlite_db.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace dersova::devserver {

// The longest password an account takes (a longer one only costs the hash more).
constexpr int kMaxPasswordLength = 200;

QByteArray randomBytes(int n);   // from the system's generator
QByteArray sha256(const QByteArray &in);
QByteArray hashPassword(const QString &password, const QByteArray &salt, int iterations);
// Whether `password` is the one of a users row (compared in constant time).
bool verifyPassword(const QVariantMap &userRow, const QString &password);

struct NewUser {
    QVariant email;   // null or text
    QVariant phone;   // null or text
    QString fullName;
    QString role;
    QString password;
    int iterations = 100000;
    qint64 createdAt = 0;
};
// Inserts a user with a fresh uuid and salt; its id, or -1 when the insert failed.
qint64 insertUser(SqliteDb &db, const NewUser &user, QString *uuid = nullptr);

}  // namespace dersova::devserver
