#pragma once
// The "/teachers" resource. Every call applies the shared status check: a non-2xx answer throws
// TransportError(BadResponse) for the repository to map.
#include "data/remote/rest_resource.h"
#include "domain/entities/teacher.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <optional>

namespace dersova {

class TeachersApi {
public:
    explicit TeachersApi(HttpClient &client) : m_resource(client, QStringLiteral("/teachers")) {}

    RestResource &resource() { return m_resource; }

    // GET /teachers, always page 1, newest first; "search" only when not empty, "status" only
    // when given.
    QCoro::Task<ListPage<QJsonObject>> list(int perPage, std::optional<QString> search, std::optional<TeacherStatus> status);
    // The rest answer the stored record (the "data" object).
    QCoro::Task<QJsonObject> create(QJsonObject body) { return m_resource.create(std::move(body)); }
    QCoro::Task<QJsonObject> update(QString uuid, QJsonObject body) { return m_resource.update(std::move(uuid), std::move(body)); }
    QCoro::Task<void> remove(QString uuid) { return m_resource.remove(std::move(uuid)); }
    // POST /teachers/{uuid}/cv with the file under "cv"; DELETE /teachers/{uuid}/cv.
    QCoro::Task<QJsonObject> uploadCv(QString uuid, QString filePath, UploadProgress progress = {})
    {
        return m_resource.upload(std::move(uuid), QStringLiteral("cv"), QStringLiteral("cv"), std::move(filePath),
                                 std::move(progress));
    }
    QCoro::Task<QJsonObject> removeCv(QString uuid) { return m_resource.removeFile(std::move(uuid), QStringLiteral("cv")); }

private:
    RestResource m_resource;
};

} // namespace dersova
