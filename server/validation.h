#pragma once
// Input checks and readers of request bodies, shared by the endpoints.

#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace dersova::devserver {

using FieldErrors = QMap<QString, QStringList>;

bool isValidEmail(const QString &email);
// Removes blanks, dashes, dots and brackets; "0501234567" and "994501234567" become "+994501234567".
QString normalizePhone(const QString &phone);
bool isValidPhone(const QString &normalized);
bool isValidUuid(const QString &uuid);
// A relative storage path made only of safe segments (no "..", ".", empty, backslash or drive).
bool isSafeStoragePath(const QString &relative);
// "png", "jpg" or "webp" by the file's signature; empty for anything else.
QString imageExtension(const QByteArray &bytes);
QByteArray imageContentType(const QByteArray &bytes);
// Compares dotted version texts numerically ("1.10.0" > "1.9"); a leading "v" is ignored.
int compareVersions(const QString &a, const QString &b);
// A date text "yyyy-MM-dd" (a date-time text keeps its date part); empty when it does not parse.
QString wireDate(const QString &text);

struct StudentInput {
    QMap<QString, QVariant> texts;   // text fields, null when absent or empty
    QMap<QString, QVariant> dates;   // date fields as "yyyy-MM-dd", null when absent
    QVariant gender;
    QString status = QStringLiteral("active");
    double discountPercent = 0.0;
    bool notifyParent = true;
    QString apikey;
};
void readStudentBody(const QJsonObject &body, StudentInput *in, FieldErrors *errors);

struct SettingsInput {
    QString centerName;
    QVariant address, email, taxId, adminPhone;
    QString phones, socialLinks, workingHours, holidays;  // JSON texts
    QString currency = QStringLiteral("AZN");
    QString apikey;
};
void readSettingsBody(const QJsonObject &body, SettingsInput *in, FieldErrors *errors);

}  // namespace dersova::devserver
