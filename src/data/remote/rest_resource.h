#pragma once
// One REST resource of the server ("/students", "/subjects", "/settings/center", ...): every call
// applies the shared status check (a non-2xx answer throws TransportError(BadResponse) carrying
// the response, for the repository to map) and reads the "data" envelope (a missing or misshapen
// envelope throws wire::malformed("data")).
//
// Records are addressed by a key (their uuid), percent-encoded into the path; an empty key
// addresses the resource itself (a singleton such as "/settings/center").
#include "core/lists/list_page.h"
#include "data/remote/http_types.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUrlQuery>
#include <optional>

namespace dersova {

class HttpClient;

class RestResource {
public:
    // path: relative to the client's base URL, e.g. "/subjects".
    RestResource(HttpClient &client, QString path) : m_client(&client), m_path(std::move(path)) {}

    const QString &path() const { return m_path; }
    // "<path>/<key>" (the key percent-encoded), or the path itself for an empty key; a sub-path
    // such as "logo" or "photo" is appended after it.
    QString pathOf(const QString &key, const QString &sub = {}) const;

    // Any request under the resource (a path from pathOf(), such as "/attendance/sheet" or
    // "/exams/<uuid>/students", with a query and a body as needed): the status check, then the
    // answer's whole body as it came (no envelope read), for the caller's reader.
    QCoro::Task<QJsonValue> send(QByteArray method, QString path, QJsonValue body = QJsonValue(), QUrlQuery query = {});

    // GET with the query: a paged answer ("data" list, "meta" with the defaults 0, 1, 1).
    QCoro::Task<ListPage<QJsonObject>> list(QUrlQuery query = {});
    // GET: a plain list under "data", all of it.
    QCoro::Task<QList<QJsonObject>> all(QUrlQuery query = {});
    // GET "<path>/<key>": the "data" object.
    QCoro::Task<QJsonObject> get(QString key = {});
    // As get(), but "data": null answers none.
    QCoro::Task<std::optional<QJsonObject>> find(QString key = {});
    // POST the body: the stored record under "data".
    QCoro::Task<QJsonObject> create(QJsonObject body);
    // PUT "<path>/<key>" with the body: the stored record under "data".
    QCoro::Task<QJsonObject> update(QString key, QJsonObject body);
    // DELETE "<path>/<key>"; the answer's body is not read.
    QCoro::Task<void> remove(QString key);
    // POST "<path>/<key>/<sub>" as multipart with one file part named field: the "data" object.
    // A file that cannot be read throws UnknownFailure "Fayl oxuna bilmədi: <name>"; progress
    // (optional) is told as the body goes out.
    QCoro::Task<QJsonObject> upload(QString key, QString sub, QString field, QString filePath, UploadProgress progress = {});
    // DELETE "<path>/<key>/<sub>": the "data" object.
    QCoro::Task<QJsonObject> removeFile(QString key, QString sub);

    // A record's sub-resource (e.g. a group's "members"), whose answers carry nothing to read:
    // GET "<path>/<key>/<sub>": the list under "data";
    QCoro::Task<QList<QJsonObject>> allUnder(QString key, QString sub);
    // POST the body to "<path>/<key>/<sub>"; DELETE "<path>/<key>/<sub>" (sub may hold "/").
    QCoro::Task<void> postUnder(QString key, QString sub, QJsonObject body);
    QCoro::Task<void> removeUnder(QString key, QString sub);

private:
    HttpClient *m_client;
    QString m_path;
};

} // namespace dersova
