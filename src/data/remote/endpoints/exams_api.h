#pragma once
// "/exams" and "/grades/bulk". Every call, the two reads included, applies the shared status
// check, so a refusal reaches the repository as a transport error instead of an empty answer.
#include "data/remote/rest_resource.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <optional>

namespace dersova {

class ExamsApi {
public:
    explicit ExamsApi(HttpClient &client)
        : m_exams(client, QStringLiteral("/exams")), m_grades(client, QStringLiteral("/grades"))
    {
    }

    // GET /exams?per_page=..[&group_id=..][&type=..]: the page under "data"; an answer without
    // "data" (missing or null) is an empty page.
    QCoro::Task<ListPage<QJsonObject>> list(int perPage, std::optional<qint64> groupId, std::optional<QString> type);
    // POST /exams, PUT /exams/<uuid>: the answers are not read.
    QCoro::Task<void> create(QJsonObject body);
    QCoro::Task<void> update(QString uuid, QJsonObject body);
    // DELETE /exams/<uuid>, with "force=1" when forced.
    QCoro::Task<void> remove(QString uuid, bool force);
    // GET /exams/<uuid>/students: the "data" object.
    QCoro::Task<QJsonObject> students(QString uuid);
    // POST /grades/bulk: the answer's body.
    QCoro::Task<QJsonValue> saveGrades(QJsonObject body);

private:
    RestResource m_exams;
    RestResource m_grades;
};

} // namespace dersova
