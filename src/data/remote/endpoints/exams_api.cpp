/*
 * Sends exam and grade requests over two resources, since grades live under their own path. Reads
 * are unwrapped here into a page or a "data" object, and the three exam writes await the answer
 * only for its errors. Saving grades hands back the whole body for the caller to read.
 */
#include "data/remote/endpoints/exams_api.h"

#include "core/utils/wire.h"

#include <QUrl>
#include <QUrlQuery>

namespace dersova {

QCoro::Task<ListPage<QJsonObject>> ExamsApi::list(int perPage, std::optional<qint64> groupId, std::optional<QString> type)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("per_page"), QString::number(perPage));
    if (groupId)
        query.addQueryItem(QStringLiteral("group_id"), QString::number(*groupId));
    // Percent-encoded before it enters the query, so that a "+" or "&" in the value cannot be
    // taken for a separator or a space.
    if (type)
        query.addQueryItem(QStringLiteral("type"), QString::fromUtf8(QUrl::toPercentEncoding(*type)));
    QCoro::Task<QJsonValue> call = m_exams.send("GET", m_exams.path(), QJsonValue(), query);
    const QJsonValue body = co_await std::move(call);
    // MissingData::empty is what turns an answer without "data" into an empty page instead of an
    // error.
    co_return wire::page(body, wire::MissingData::empty);
}

QCoro::Task<void> ExamsApi::create(QJsonObject body)
{
    QCoro::Task<QJsonValue> call = m_exams.send("POST", m_exams.path(), body);
    co_await std::move(call);
}

QCoro::Task<void> ExamsApi::update(QString uuid, QJsonObject body)
{
    QCoro::Task<QJsonValue> call = m_exams.send("PUT", m_exams.pathOf(uuid), body);
    co_await std::move(call);
}

QCoro::Task<void> ExamsApi::remove(QString uuid, bool force)
{
    QUrlQuery query;
    // An unforced removal leaves the key out altogether; "force=0" is never sent.
    if (force)
        query.addQueryItem(QStringLiteral("force"), QStringLiteral("1"));
    QCoro::Task<QJsonValue> call = m_exams.send("DELETE", m_exams.pathOf(uuid), QJsonValue(), query);
    co_await std::move(call);
}

QCoro::Task<QJsonObject> ExamsApi::students(QString uuid)
{
    QCoro::Task<QJsonValue> call = m_exams.send("GET", m_exams.pathOf(uuid, QStringLiteral("students")));
    const QJsonValue body = co_await std::move(call);
    co_return *wire::dataObject(body);
}

QCoro::Task<QJsonValue> ExamsApi::saveGrades(QJsonObject body)
{
    // Not a coroutine: the task of send goes straight to the caller, who awaits it.
    return m_grades.send("POST", m_grades.pathOf(QStringLiteral("bulk")), body);
}

} // namespace dersova
