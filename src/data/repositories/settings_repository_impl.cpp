#include "data/repositories/settings_repository_impl.h"

#include "core/errors/failures.h"
#include "core/utils/uuid.h"
#include "data/local/app_database.h"
#include "data/local/mappers/setting_mapper.h"
#include "data/local/secure_store.h"
#include "data/remote/dto/setting_dto.h"
#include "data/remote/endpoints/settings_api.h"
#include "data/remote/http_types.h"

#include <QJsonArray>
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

[[noreturn]] void throwSettingsFailure(const TransportError &e)
{
    const QJsonObject body = e.response() ? e.response()->body.toObject() : QJsonObject();
    const QJsonValue message = body.value(QStringLiteral("message"));
    auto msg = [&](const char *fallback) {
        return message.isString() ? message.toString() : QString::fromUtf8(fallback);
    };
    const int status = e.status().value_or(0);
    if (isUnreachable(e))
        throw NetworkFailure(msg("Şəbəkə xətası"));
    if (status == 401)
        throw AuthFailure(msg("İcazə yoxdur"));
    if (status == 403)
        throw ForbiddenFailure(msg("Yalnız müdriyyət edə bilər"));
    if (status == 422) {
        FieldErrors errors;
        const QJsonObject fields = body.value(QStringLiteral("errors")).toObject();
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            QStringList texts;
            for (const QJsonValue &v : it.value().toArray())
                texts << v.toVariant().toString();
            errors.insert(it.key(), texts);
        }
        throw ValidationFailure(msg("Yanlış məlumat"), errors);
    }
    if (status >= 500)
        throw ServerFailure(QStringLiteral("Server xətası"));
    throw UnknownFailure(msg("Naməlum xəta"));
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
            throwSettingsFailure(e);
        offline = e;
    }
    std::optional<Setting> local = co_await localRow();
    if (!local)
        throwSettingsFailure(*offline);
    co_return local;
}

QCoro::Task<Setting> SettingsRepositoryImpl::updateCenter(Setting setting)
{
    try {
        const QJsonObject data = co_await m_api.updateCenter(SettingDto::toJson(setting));
        const Setting saved = SettingDto::fromJson(data);
        co_await replaceLocal(saved);
        co_return saved;
    } catch (const TransportError &e) {
        if (!isUnreachable(e) || !m_database)
            throwSettingsFailure(e);
    }
    co_await queueOffline(setting);
    setting.callmebotAdminApikey.reset();
    co_await replaceLocal(setting);
    co_return setting;
}

QCoro::Task<Setting> SettingsRepositoryImpl::uploadLogo(QString filePath)
{
    QJsonObject data;
    try {
        data = co_await m_api.uploadLogo(filePath);
    } catch (const TransportError &e) {
        throwSettingsFailure(e);
    }
    const Setting saved = SettingDto::fromJson(data);
    co_await replaceLocal(saved);
    co_return saved;
}

QCoro::Task<Setting> SettingsRepositoryImpl::deleteLogo()
{
    QJsonObject data;
    try {
        data = co_await m_api.deleteLogo();
    } catch (const TransportError &e) {
        throwSettingsFailure(e);
    }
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
