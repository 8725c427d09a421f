/*
 * Sends the requests of one resource and unwraps the answers. Each call awaits the client, passes
 * the response to ensureSuccess() and only then reads the body, so a refused request is reported
 * by its status and not as a malformed envelope. The methods differ in the verb, in the path built
 * by pathOf() and in the reader used: a page, a list, an object, an object or none, the raw body,
 * or nothing. No state changes between calls; the client is only borrowed and must outlive the
 * resource.
 */
#include "data/remote/rest_resource.h"

#include "core/utils/wire.h"
#include "data/remote/api_client.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QUrl>

namespace dersova {

// With the path "/subjects", key "a/b" and sub "photo" give "/subjects/a%2Fb/photo", so a key
// stays one segment. An empty key with sub "photo" gives "/subjects/photo".
QString RestResource::pathOf(const QString &key, const QString &sub) const
{
    QString path = m_path;
    if (!key.isEmpty())
        path += QLatin1Char('/') + QString::fromUtf8(QUrl::toPercentEncoding(key));
    // The sub-path is added as it stands: its slashes remain separators, and the caller must
    // encode anything else that needs it.
    if (!sub.isEmpty())
        path += QLatin1Char('/') + sub;
    return path;
}

QCoro::Task<QJsonValue> RestResource::send(QByteArray method, QString path, QJsonValue body, QUrlQuery query)
{
    const HttpResponse response = co_await m_client->request(std::move(method), std::move(path), std::move(body), std::move(query));
    ensureSuccess(response);
    // The body is Undefined when the answer was empty or not JSON, so the caller's reader has to
    // expect that.
    co_return response.body;
}

QCoro::Task<ListPage<QJsonObject>> RestResource::list(QUrlQuery query)
{
    const HttpResponse response = co_await m_client->get(m_path, query);
    ensureSuccess(response);
    co_return wire::page(response.body);
}

QCoro::Task<QList<QJsonObject>> RestResource::all(QUrlQuery query)
{
    const HttpResponse response = co_await m_client->get(m_path, query);
    ensureSuccess(response);
    co_return wire::dataList(response.body);
}

QCoro::Task<QJsonObject> RestResource::get(QString key)
{
    const QString path = pathOf(key);
    const HttpResponse response = co_await m_client->get(path);
    ensureSuccess(response);
    // The dereference relies on dataObject() throwing when there is no object, unless allowNull is
    // given.
    co_return *wire::dataObject(response.body);
}

QCoro::Task<std::optional<QJsonObject>> RestResource::find(QString key)
{
    const QString path = pathOf(key);
    const HttpResponse response = co_await m_client->get(path);
    ensureSuccess(response);
    // Only a null "data" gives none; a 404 still throws in ensureSuccess().
    co_return wire::dataObject(response.body, /*allowNull=*/true);
}

QCoro::Task<QJsonObject> RestResource::create(QJsonObject body)
{
    const HttpResponse response = co_await m_client->post(m_path, body);
    ensureSuccess(response);
    co_return *wire::dataObject(response.body);
}

QCoro::Task<QJsonObject> RestResource::update(QString key, QJsonObject body)
{
    const QString path = pathOf(key);
    const HttpResponse response = co_await m_client->put(path, body);
    ensureSuccess(response);
    co_return *wire::dataObject(response.body);
}

QCoro::Task<void> RestResource::remove(QString key)
{
    const QString path = pathOf(key);
    const HttpResponse response = co_await m_client->del(path);
    ensureSuccess(response);
}

QCoro::Task<QJsonObject> RestResource::upload(QString key, QString sub, QString field, QString filePath,
                                              UploadProgress progress)
{
    // Opened before anything is sent, so an unreadable file costs no request.
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        throw UnknownFailure(QStringLiteral("Fayl oxuna bilmədi: ") + QFileInfo(filePath).fileName());
    MultipartPart part;
    part.name = field;
    // The whole content is read into memory, so sending the form no longer depends on the file.
    part.data = file.readAll();
    part.fileName = QFileInfo(filePath).fileName();
    // Judged by name and content; an unknown type becomes "application/octet-stream", so the part
    // never has the empty type that marks a plain field.
    part.contentType = QMimeDatabase().mimeTypeForFile(filePath).name();
    MultipartForm form;
    form.append(part);
    const QString path = pathOf(key, sub);
    const HttpResponse response = co_await m_client->postMultipart(path, form, std::move(progress));
    ensureSuccess(response);
    co_return *wire::dataObject(response.body);
}

QCoro::Task<QJsonObject> RestResource::removeFile(QString key, QString sub)
{
    const QString path = pathOf(key, sub);
    const HttpResponse response = co_await m_client->del(path);
    ensureSuccess(response);
    co_return *wire::dataObject(response.body);
}

QCoro::Task<QList<QJsonObject>> RestResource::allUnder(QString key, QString sub)
{
    const QString path = pathOf(key, sub);
    const HttpResponse response = co_await m_client->get(path);
    ensureSuccess(response);
    co_return wire::dataList(response.body);
}

QCoro::Task<void> RestResource::postUnder(QString key, QString sub, QJsonObject body)
{
    const QString path = pathOf(key, sub);
    const HttpResponse response = co_await m_client->post(path, body);
    ensureSuccess(response);
}

// Sends the same request as removeFile() but stops after the status check, so an answer with an
// empty body is accepted here.
QCoro::Task<void> RestResource::removeUnder(QString key, QString sub)
{
    const QString path = pathOf(key, sub);
    const HttpResponse response = co_await m_client->del(path);
    ensureSuccess(response);
}

} // namespace dersova
