#pragma once
// Asks the server once whether a newer desktop version exists. Never fails.
#include "features/update/app_update_info.h"

#include <QCoro/QCoroTask>

namespace dersova {

class HttpClient;

class AppUpdateService {
public:
    // client: the client without token and retries.
    explicit AppUpdateService(HttpClient *client, QString currentVersion = runningVersion());

    // GET "/app/latest" with "platform": "windows" and "current": the running version.
    // Any error (no connection, no "data" object, a wrong type) gives AppUpdateInfo::none().
    QCoro::Task<AppUpdateInfo> check();

    // The program's own version text, without a leading "v".
    static QString runningVersion();

private:
    HttpClient *m_client;
    QString m_currentVersion;
};

} // namespace dersova
