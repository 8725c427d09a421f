#include "data/repositories/settings_repository_impl.h"

#include "core/errors/failures.h"
#include "core/utils/uuid.h"
#include "data/local/app_database.h"
#include "data/local/mappers/setting_mapper.h"
#include "data/local/secure_store.h"
#include "data/remote/dto/setting_dto.h"
#include "data/remote/endpoints/settings_api.h"
#include "data/remote/failure_mapping.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace dersova {

namespace {

bool isUnreachable(const TransportError &e)
{
    switch (e.kind()) {
    case TransportErrorKind::ConnectionError:
    case TransportErrorKind::ConnectTimeout:
    case TransportErrorKind::SendTimeout:
    case TransportErrorKind::ReceiveTimeout:
        return true;
    default:
        return false;
    }
}

} // namespace

QCoro::Task<std::optional<Setting>> SettingsRepositoryImpl::getCenter()
{
    std::optional<TransportError> offline;
    try {
        const std::optional<QJsonObject> data = co_await m_api.getCenter();
        if (!data)
            co_return co_await localRow();
        const Setting setting = SettingDto::fromJson(*data);
        co_await replaceLocal(setting);
        co_return setting;
    } catch (const TransportError &e) {
        if (!isUnreachable(e))
            throwMapped(ErrorMapping::Settings, e);
        offline = e;
    }
    std::optional<Setting> local = co_await localRow();
    if (!local)
        throwMapped(ErrorMapping::Settings, *offline);
    co_return local;
}

QCoro::Task<Setting> SettingsRepositoryImpl::updateCenter(Setting setting)
{
    try {
        const QJsonObject body = SettingDto::toJson(setting);
        const QJsonObject data = co_await m_api.updateCenter(body);
        const Setting saved = SettingDto::fromJson(data);
        co_await replaceLocal(saved);
        co_return saved;
    } catch (const TransportError &e) {
        if (!isUnreachable(e) || !m_database)
            throwMapped(ErrorMapping::Settings, e);
    }
    co_await queueOffline(setting);
    setting.callmebotAdminApikey.reset();
    co_await replaceLocal(setting);
    co_return setting;
}

QCoro::Task<Setting> SettingsRepositoryImpl::uploadLogo(QString filePath)
{
    auto call = m_api.uploadLogo(filePath);
    const QJsonObject data = co_await guarded(ErrorMapping::Settings, std::move(call));
    const Setting saved = SettingDto::fromJson(data);
    co_await replaceLocal(saved);
    co_return saved;
}

QCoro::Task<Setting> SettingsRepositoryImpl::deleteLogo()
{
    auto call = m_api.deleteLogo();
    const QJsonObject data = co_await guarded(ErrorMapping::Settings, std::move(call));
    const Setting saved = SettingDto::fromJson(data);
    co_await replaceLocal(saved);
    co_return saved;
}

QCoro::Task<std::optional<Setting>> SettingsRepositoryImpl::localRow()
{
    if (!m_database)
        co_return std::nullopt;
    std::optional<SettingRow> row;
    try {
        row = co_await m_database->settingsRow();
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
    if (!row)
        co_return std::nullopt;
    co_return SettingMapper::fromRow(*row);
}

QCoro::Task<void> SettingsRepositoryImpl::replaceLocal(Setting setting)
{
    // The local row needs the record's identity; a record without one is not kept.
    if (!m_database || !isUuid36(setting.uuid))
        co_return;
    try {
        co_await m_database->replaceSettings(SettingMapper::toCompanion(setting));
    } catch (const std::exception &) {
        // The local copy keeps what it had; the server's answer stands.
    }
}

QCoro::Task<void> SettingsRepositoryImpl::queueOffline(Setting setting)
{
    QJsonObject payload = SettingDto::toJson(setting);
    const QString key = payload.take(QStringLiteral("callmebot_admin_apikey")).toString();
    try {
        if (!key.isEmpty()) {
            if (!m_secureStore)
                throw std::runtime_error("no secure store");
            co_await m_secureStore->write(QString::fromLatin1(kPendingApiKeyKey), key);
        }
    } catch (const std::exception &) {
        throw UnknownFailure(QStringLiteral("Server əlçatan deyil və API açarı təhlükəsiz yaddaşa yazıla bilmədi. "
                                            "Dəyişiklik saxlanılmadı."));
    }
    try {
        co_await m_database->queueOperation(QStringLiteral("settings"), setting.uuid, QStringLiteral("update"),
                                            QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact)));
    } catch (const std::exception &) {
        throw UnknownFailure(QStringLiteral("Server əlçatan deyil və dəyişiklik növbəyə yazıla bilmədi. "
                                            "Dəyişiklik saxlanılmadı."));
    }
}

} // namespace dersova
