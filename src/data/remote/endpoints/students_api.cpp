#include "data/remote/endpoints/students_api.h"

#include "data/remote/api_client.h"
#include "data/remote/dto/student_dto.h"

#include <QUrl>

namespace dersova {

static QString studentPath(const QString &uuid)
{
    return QStringLiteral("/students/") + QString::fromUtf8(QUrl::toPercentEncoding(uuid));
}

QCoro::Task<QJsonValue> StudentsApi::list(int perPage, std::optional<QString> search,
                                          std::optional<StudentStatus> status)
{
    QUrlQuery query;
    if (search && !search->isEmpty())
        query.addQueryItem(QStringLiteral("search"), QString::fromUtf8(QUrl::toPercentEncoding(*search)));
    if (status)
        query.addQueryItem(QStringLiteral("status"), studentStatusValue(*status));
    query.addQueryItem(QStringLiteral("sort_by"), QStringLiteral("created_at"));
    query.addQueryItem(QStringLiteral("sort_dir"), QStringLiteral("desc"));
    query.addQueryItem(QStringLiteral("page"), QStringLiteral("1"));
    query.addQueryItem(QStringLiteral("per_page"), QString::number(perPage));
    const QString path = QStringLiteral("/students");
    const HttpResponse response = co_await m_client.get(path, query);
    ensureSuccess(response);
    co_return response.body;
}

QCoro::Task<QJsonObject> StudentsApi::create(QJsonObject body)
{
    const QString path = QStringLiteral("/students");
    const HttpResponse response = co_await m_client.post(path, body);
    ensureSuccess(response);
    co_return *wire::dataObject(response.body);
}

QCoro::Task<QJsonObject> StudentsApi::update(QString uuid, QJsonObject body)
{
    const QString path = studentPath(uuid);
    const HttpResponse response = co_await m_client.put(path, body);
    ensureSuccess(response);
    co_return *wire::dataObject(response.body);
}

QCoro::Task<void> StudentsApi::remove(QString uuid)
{
    const QString path = studentPath(uuid);
    const HttpResponse response = co_await m_client.del(path);
    ensureSuccess(response);
}

} // namespace dersova
