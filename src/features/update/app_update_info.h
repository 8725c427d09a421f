#pragma once
// What the server says about a newer version of the desktop program.
#include <QJsonObject>
#include <QString>
#include <optional>

namespace dersova {

struct AppUpdateInfo {
    bool hasUpdate = false;
    QString currentVersion;
    std::optional<QString> latest;
    std::optional<QString> downloadUrl;
    std::optional<QString> releaseNotes;
    bool isCritical = false;

    // The value used whenever the check fails or there is nothing newer.
    static AppUpdateInfo none() { return {}; }
    // Reads the object under the answer's "data"; currentVersion is the running version.
    static AppUpdateInfo fromJson(const QJsonObject &data, const QString &currentVersion);

    bool operator==(const AppUpdateInfo &) const = default;
};

} // namespace dersova
