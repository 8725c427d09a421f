/*
 * Sends the salary requests over one resource: listing, calculating for one teacher or for all,
 * and changing, paying or removing one record. The list and both calculations return the whole
 * body through the resource's own task. The three calls on a single record check its uuid first,
 * then await the answer.
 */
#include "data/remote/endpoints/salaries_api.h"

#include "core/utils/uuid.h"
#include "core/utils/wire.h"

namespace dersova {

namespace {

// A server-supplied identity that is about to become part of a request path.
void requireUuid(const QString &uuid)
{
    // The text is joined into a path, where a slash or "?" would point the request elsewhere; a
    // canonical UUID can hold neither.
    if (!isCanonicalUuid(uuid))
        throw wire::malformed(QStringLiteral("uuid"));
}

} // namespace

QUrlQuery SalariesApi::listQuery(const SalariesQuery &query)
{
    QUrlQuery out;
    // Filters that are not set are left out, while page and per_page are sent each time. Year 2024
    // with no month or status gives period_year, page and per_page.
    if (query.periodYear)
        out.addQueryItem(QStringLiteral("period_year"), QString::number(*query.periodYear));
    if (query.periodMonth)
        out.addQueryItem(QStringLiteral("period_month"), QString::number(*query.periodMonth));
    if (query.status)
        out.addQueryItem(QStringLiteral("status"), salaryStatusValue(*query.status));
    out.addQueryItem(QStringLiteral("page"), QString::number(query.page));
    out.addQueryItem(QStringLiteral("per_page"), QString::number(query.perPage));
    return out;
}

QCoro::Task<QJsonValue> SalariesApi::list(SalariesQuery query)
{
    return m_salaries.send("GET", m_salaries.path(), QJsonValue(), listQuery(query));
}

QCoro::Task<QJsonValue> SalariesApi::calculate(qint64 teacherId, int year, int month)
{
    // The teacher goes by numeric id in the body, not by uuid in the path, so no uuid check
    // applies.
    const QJsonObject body{{QStringLiteral("teacher_id"), teacherId},
                           {QStringLiteral("period_year"), year},
                           {QStringLiteral("period_month"), month}};
    return m_salaries.send("POST", m_salaries.pathOf(QStringLiteral("calculate")), body);
}

QCoro::Task<QJsonValue> SalariesApi::calculateAll(int year, int month)
{
    // The same period keys as the single calculation, but no teacher; the separate path selects
    // the run for all.
    const QJsonObject body{{QStringLiteral("period_year"), year}, {QStringLiteral("period_month"), month}};
    return m_salaries.send("POST", m_salaries.pathOf(QStringLiteral("calculate-all")), body);
}

QCoro::Task<QJsonObject> SalariesApi::update(QString uuid, QJsonObject body)
{
    // Has to stay above the call: the uuid is moved from there and could not be checked
    // afterwards.
    requireUuid(uuid);
    QCoro::Task<QJsonObject> call = m_salaries.update(std::move(uuid), std::move(body));
    co_return co_await std::move(call);
}

QCoro::Task<QJsonObject> SalariesApi::pay(QString uuid)
{
    requireUuid(uuid);
    // The request carries no body; the record is named by the path alone, as the uuid followed by
    // "pay".
    QCoro::Task<QJsonValue> call = m_salaries.send("POST", m_salaries.pathOf(uuid, QStringLiteral("pay")));
    const QJsonValue body = co_await std::move(call);
    co_return *wire::dataObject(body);
}

QCoro::Task<void> SalariesApi::remove(QString uuid)
{
    requireUuid(uuid);
    QCoro::Task<void> call = m_salaries.remove(std::move(uuid));
    // Nothing is returned, yet the await is needed for the caller to learn of a refused removal.
    co_await std::move(call);
}

} // namespace dersova
