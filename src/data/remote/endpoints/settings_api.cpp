/*
 * Reads, updates and changes the logo of the centre's record; each call sends its request, checks
 * the status and only then takes the "data" object out of the body.
 */
#include "data/remote/endpoints/settings_api.h"

#include "data/remote/api_client.h"
#include "data/remote/dto/student_dto.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

namespace dersova {

QCoro::Task<std::optional<QJsonObject>> SettingsApi::getCenter()
{
    const QString path = QStringLiteral("/settings/center");
    const HttpResponse response = co_await m_client.get(path);
    // The check comes before the body is read, so an error answer is never taken for a centre
    // record.
    ensureSuccess(response);
    // A null "data" is a valid answer here: it gives an empty optional.
    co_return wire::dataObject(response.body, /*allowNull=*/true);
}

QCoro::Task<QJsonObject> SettingsApi::updateCenter(QJsonObject body)
{
    const QString path = QStringLiteral("/settings/center");
    const HttpResponse response = co_await m_client.put(path, body);
    ensureSuccess(response);
    co_return *wire::dataObject(response.body);
}

QCoro::Task<QJsonObject> SettingsApi::uploadLogo(QString filePath)
{
    QFile file(filePath);
    // An unreadable file ends the upload before anything is sent, and the text shows just the file
    // name, not the full path.
    if (!file.open(QIODevice::ReadOnly))
        throw UnknownFailure(QStringLiteral("Fayl oxuna bilmədi: ") + QFileInfo(filePath).fileName());
    MultipartPart part;
    part.name = QStringLiteral("logo");
    // The whole file is held in memory until the form is posted.
    part.data = file.readAll();
    part.fileName = QFileInfo(filePath).fileName();
    part.contentType = QMimeDatabase().mimeTypeForFile(filePath).name();
    MultipartForm form;
    form.append(part);
    const QString path = QStringLiteral("/settings/center/logo");
    const HttpResponse response = co_await m_client.postMultipart(path, form);
    ensureSuccess(response);
    co_return *wire::dataObject(response.body);
}

QCoro::Task<QJsonObject> SettingsApi::deleteLogo()
{
    const QString path = QStringLiteral("/settings/center/logo");
    const HttpResponse response = co_await m_client.del(path);
    ensureSuccess(response);
    co_return *wire::dataObject(response.body);
}

} // namespace dersova
