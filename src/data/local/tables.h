#pragma once
// The local tables: their DDL, their column lists and the row records of the tables in use.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

namespace dersova {

namespace tables {

constexpr int kSchemaVersion = 1;

// Table names, in creation order.
QStringList allTables();
// The columns of a table in declaration order (empty for an unknown table).
QStringList columnsOf(const QString &table);
// The six record tables (they carry the 36-character uuid rule).
bool isEntityTable(const QString &table);
// CREATE TABLE statements, in creation order.
QStringList createStatements();

} // namespace tables

// A change record ("companion"): every column either given (a null QVariant writes NULL) or
// absent. On insert an absent column takes its default; on update it keeps its value.
using Columns = QVariantMap;

struct StudentRow {
    std::optional<qint64> serverId;
    QString uuid;
    qint64 createdAtMs = 0;
    qint64 updatedAtMs = 0;
    std::optional<qint64> deletedAtMs;
    QString syncStatus = QStringLiteral("synced");
    std::optional<qint64> lastSyncedAtMs;
    qint64 id = 0;
    std::optional<qint64> userId;
    QString firstName;
    QString lastName;
    std::optional<QString> fatherName;
    std::optional<QString> birthDate;
    std::optional<QString> gender;
    std::optional<QString> phone;
    std::optional<QString> email;
    std::optional<QString> address;
    std::optional<QString> photoPath;
    std::optional<QString> parentName;
    std::optional<QString> parentPhone;
    std::optional<QString> parentRelation;
    std::optional<QString> schoolName;
    std::optional<QString> schoolGrade;
    QString status = QStringLiteral("active");
    std::optional<QString> registrationDate;
    std::optional<QString> leaveDate;
    std::optional<QString> leaveReason;
    std::optional<QString> idCardNumber;
    double discountPercent = 0.0;
    std::optional<QString> discountReason;
    std::optional<QString> whatsappPhone;
    bool notifyParent = true;

    static StudentRow fromColumns(const QVariantMap &row);
    // Every column except the local id, ready for an insert or an upsert.
    Columns toColumns() const;
    bool operator==(const StudentRow &) const = default;
};

struct SettingRow {
    std::optional<qint64> serverId;
    QString uuid;
    qint64 createdAtMs = 0;
    qint64 updatedAtMs = 0;
    std::optional<qint64> deletedAtMs;
    QString syncStatus = QStringLiteral("synced");
    std::optional<qint64> lastSyncedAtMs;
    qint64 id = 0;
    QString centerName;
    std::optional<QString> address;
    std::optional<QString> phonesJson;
    std::optional<QString> email;
    std::optional<QString> logoPath;
    std::optional<QString> socialLinksJson;
    std::optional<QString> workingHoursJson;
    std::optional<QString> holidaysJson;
    QString currency = QStringLiteral("AZN");
    std::optional<QString> taxId;
    std::optional<QString> callmebotAdminPhone;
    bool hasCallmebotApikey = false;

    static SettingRow fromColumns(const QVariantMap &row);
    Columns toColumns() const;
    bool operator==(const SettingRow &) const = default;
};

struct SyncQueueRow {
    qint64 id = 0;
    QString tableName;
    QString recordUuid;
    QString operation;
    QString payload;
    int retryCount = 0;
    int maxRetries = 5;
    std::optional<qint64> lastAttemptAtMs;
    std::optional<QString> lastError;
    QString status = QStringLiteral("pending");
    qint64 createdAtMs = 0;

    static SyncQueueRow fromColumns(const QVariantMap &row);
    bool operator==(const SyncQueueRow &) const = default;
};

struct SyncMetadataRow {
    QString tableName;
    qint64 lastPullAtMs = 0;
    qint64 lastPushAtMs = 0;
    int pendingCount = 0;

    static SyncMetadataRow fromColumns(const QVariantMap &row);
    bool operator==(const SyncMetadataRow &) const = default;
};

} // namespace dersova
