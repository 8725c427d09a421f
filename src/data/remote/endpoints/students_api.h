#pragma once
// The "/students" resource. Every call applies the shared status check: a non-2xx answer
// throws TransportError(BadResponse) for the repository to map.
#include "domain/entities/student.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <optional>

namespace dersova {

class HttpClient;

class StudentsApi {
public:
    explicit StudentsApi(HttpClient &client) : m_client(client) {}

    // GET /students, always page 1, newest first. Answers the whole body.
    QCoro::Task<QJsonValue> list(int perPage, std::optional<QString> search, std::optional<StudentStatus> status);
    // Answer the "data" object.
    QCoro::Task<QJsonObject> create(QJsonObject body);
    QCoro::Task<QJsonObject> update(QString uuid, QJsonObject body);
    QCoro::Task<void> remove(QString uuid);

private:
    HttpClient &m_client;
};

} // namespace dersova
