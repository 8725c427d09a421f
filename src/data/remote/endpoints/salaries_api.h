#pragma once
// "/salaries". Every call, the list included, applies the shared status check, so a refusal
// reaches the repository as a transport error, never as an empty month. A record's uuid goes into
// a path only when it is a canonical UUID: any other text is refused (wire::malformed("uuid"))
// before anything is sent.
#include "data/remote/rest_resource.h"
#include "domain/entities/salary.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QJsonValue>

namespace dersova {

class SalariesApi {
public:
    explicit SalariesApi(HttpClient &client) : m_salaries(client, QStringLiteral("/salaries")) {}

    // The list's query, in this order: "period_year" and "period_month" (when set), "status" (when
    // set), "page", "per_page".
    static QUrlQuery listQuery(const SalariesQuery &query);

    // GET /salaries with listQuery(query): the answer's whole body.
    QCoro::Task<QJsonValue> list(SalariesQuery query);
    // POST /salaries/calculate {"teacher_id", "period_year", "period_month"}: the whole body.
    QCoro::Task<QJsonValue> calculate(qint64 teacherId, int year, int month);
    // POST /salaries/calculate-all {"period_year", "period_month"}: the whole body.
    QCoro::Task<QJsonValue> calculateAll(int year, int month);
    // PUT /salaries/<uuid>: the "data" object.
    QCoro::Task<QJsonObject> update(QString uuid, QJsonObject body);
    // POST /salaries/<uuid>/pay with no body: the "data" object.
    QCoro::Task<QJsonObject> pay(QString uuid);
    // DELETE /salaries/<uuid>.
    QCoro::Task<void> remove(QString uuid);

private:
    RestResource m_salaries;
};

} // namespace dersova
