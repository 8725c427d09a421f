#pragma once
// The centre's settings record and its logo.
#include "domain/entities/setting.h"

#include <QCoro/QCoroTask>
#include <optional>

namespace dersova {

class SettingsRepository {
public:
    virtual ~SettingsRepository() = default;
    // Every operation raises a Failure when it cannot be done.
    // None when the centre has no settings record yet.
    virtual QCoro::Task<std::optional<Setting>> getCenter() = 0;
    // The saved record (while offline: the given one, queued for sending).
    virtual QCoro::Task<Setting> updateCenter(Setting setting) = 0;
    virtual QCoro::Task<Setting> uploadLogo(QString filePath) = 0;
    virtual QCoro::Task<Setting> deleteLogo() = 0;
};

} // namespace dersova
