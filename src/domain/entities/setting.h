#pragma once
// The centre's own record: name, contacts, logo, hours, holidays and the administrator's
// messaging settings. There is one per centre.
#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace dersova {

struct Setting {
    std::optional<qint64> id;
    QString uuid;
    QString centerName;
    std::optional<QString> address;
    QStringList phones;
    std::optional<QString> email;
    std::optional<QString> logoPath;  // storage path on the server
    QMap<QString, QString> socialLinks;
    QMap<QString, QJsonValue> workingHours;
    QList<QDateTime> holidays;
    QString currency = QStringLiteral("AZN");
    std::optional<QString> taxId;
    std::optional<QString> callmebotAdminPhone;
    bool hasCallmebotApikey = false;
    // Write-only: lives between the form and the next save, never read back or stored.
    std::optional<QString> callmebotAdminApikey;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;

    // The record shown when the server has none yet: "Dersova", AZN, everything else empty.
    static Setting defaults();

    // Equality over every field except the time stamps and the write-only key.
    bool operator==(const Setting &o) const;
};

} // namespace dersova
